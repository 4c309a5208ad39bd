#pragma once
// The period of a report page and what every report makes of it.
//
// A page holds four pickers: start date, start time, end date, end time,
// each read as a day count (a time picker may carry a date part, which is
// ignored). The period moment is the whole days of the date picker plus the
// time of day of the time picker; it is a local moment. The stored bound of
// a local moment goes through the one conversion pair of shell/local_time.h,
// and so does the displayed time of a stored row.
//
// Queries select the rows of a period by comparing the stored `date` and
// `time` columns (index obj_date_time) or `mtime` of a per-object table,
// with bound values and whole seconds inside the period; a row read back is
// kept only when B(start) <= T <= B(end) (PeriodBounds::contains).
//
// The popup menus of the period buttons (pmBegin_, pmEnd_, pmBegin_2,
// pmEnd_2) act through applyPeriodItem by the Tag the button gave them.
#include "shell/data_source.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace corvane {

// "Конец суток": 0.99999 of a day (23:59:59.136), not 24:00.
inline constexpr double kEndOfDay = 0.99999;

// The four pickers of a page as day counts.
struct ReportPeriod {
    double date1 = 0;
    double time1 = 0;
    double date2 = 0;
    double time2 = 0;
};

// Whole days of `date` plus the time of day of `time`.
double periodMoment(double date, double time);
double startMoment(const ReportPeriod& p);
double endMoment(const ReportPeriod& p);

// What the stored/local conversion needs: the program's tzOffset (days),
// the seasonal-time switch and the local now for the daylight correction.
struct TimeRule {
    double tzOffset = 0;
    bool seasonalTime = false;
    double now = 0;
};

// Stored bound of a local moment (localToStored).
double storedBound(double local, const TimeRule& rule);
// Displayed (local) time of a stored time (storedToLocal).
double displayTime(double stored, const TimeRule& rule);

// The stored bounds of a period, both ends included.
struct PeriodBounds {
    double b1 = 0;
    double b2 = 0;
    // B(start) <= T <= B(end), compared on the millisecond.
    bool contains(double stored) const;
};
PeriodBounds periodBounds(const ReportPeriod& p, const TimeRule& rule);

// The text of a moment: the date in the fixed short date format, a blank
// and the time, the time left out at exactly midnight.
QString momentText(double t);
// prefix + start moment + " - " + end moment (the period line).
QString periodLine(const QString& prefix, double start, double end);

// The FROM and WHERE of an object's messages in a period, with '?'
// placeholders; bind the values in order (bind()). Modes 0-5 read the
// common table gps_coords, mode 6 the object's own table.
struct PeriodCondition {
    QString fromWhere;
    QVariantList values;
    void bind(QSqlQuery& query) const;
};
PeriodCondition periodCondition(DataSource source, qint32 idObj, const PeriodBounds& bounds);

// The menu items of the period buttons.
enum class PeriodItem {
    it1,   // "Начало суток": start time 00:00:00
    it2,   // "Текущее время": start time now
    it_3,  // "С календаря выборки": start time of dtpB_time
    it3,   // "Конец суток": end time 0.99999
    it4,   // "Текущее время": end time now
    it_5,  // "С календаря выборки": end time of dtpE_time
    itt1,  // "Текущая дата": start date today
    itt2,  // "С календаря выборки": start date of dtpB_date
    itt3,  // "Текущая дата": end date today
    itt4,  // "С календаря выборки": end date of dtpE_date
};

// Where the menu items take their values: the local now and the four
// pickers of the track selection (day counts).
struct PeriodSources {
    double now = 0;
    double selBeginDate = 0;
    double selBeginTime = 0;
    double selEndDate = 0;
    double selEndTime = 0;
};

// Applies a menu item carrying `tag`: tags 2-5 change `page` (the page of
// that tag); tag 1 is the shifts panel's single date picker `dt1_1`, which
// only itt1 and itt2 set. A date item sets whole days only, a time item the
// time of day only (the date part of the picker stays). Returns whether
// anything was set; any other tag does nothing.
bool applyPeriodItem(PeriodItem item, int tag, const PeriodSources& from, ReportPeriod& page,
                     double& shiftDate);

// A period from today 00:00 to now (the reset at start-up).
ReportPeriod todayPeriod(double now);

}  // namespace corvane
