#pragma once
// The planned times of a run: each planned point's time of day put on the
// run's start day, the days counted on whenever the times go back past
// midnight. Points earlier in the day than the start, before the first
// point kept, are skipped; the kept points are numbered from 0, and the
// acknowledgements refer to those numbers.
#include "monitor/schedule_runs.h"

#include <QDate>
#include <QStringList>
#include <QVector>

#include <utility>

namespace corvane {

struct PlannedTime {
    int source = 0;       // index in the schedule's points
    double planned = 0;   // local date and time
};

// timesOfDay: the points' times of day as fractions of a day, in order.
QVector<PlannedTime> plannedTimes(double start, const QVector<double>& timesOfDay);

// An acknowledgement of a point (the newest row of schedule_kvit): status 5
// for "not passed", 6 with its comment for "passed".
void applyAcknowledgement(sched& point, double timeKvit, int ackStatus, const QString& comment);

// The earliest planned time over all runs; 0 when no run has a point.
double earliestPlanned(const QVector<mas_sched>& runs);

// The runs by group id, runs of one group in their order.
void sortByGroup(QVector<mas_sched>& runs);

// One minute as the time suggestions count it (60 of the program's second
// constant, slightly less than 1/1440 day).
inline constexpr double kSuggestSecond = 0.0000115739583333;
inline double suggestMinutes(int minutes) { return minutes * 60 * kSuggestSecond; }

// The suggested start of putting on: today at the schedule's first point
// time less `minutes`, or now less `minutes` for a schedule without points.
double suggestedStart(bool hasPoints, double firstTimeOfDay, int minutes, double now);
// The start and stop values (times of day) of putting on for a list of
// dates: the first point less minutesBefore, the last plus minutesAfter.
// A schedule without points counts the time of day of now for both.
std::pair<double, double> periodValues(bool hasPoints, double firstTimeOfDay, double lastTimeOfDay,
                                       int minutesBefore, int minutesAfter, double now);
// The suggested stop of taking off: the last planned point plus `minutes`.
double suggestedStop(double base, int minutes);

// The date list of putting on for a period: its item text
// ("dd-MM-yyyy  (long day name)") and the date an item text stands for.
QString dateItemText(const QDate& d);
QDate dateOfItem(const QString& text);
// Adds d to the texts unless listed; the list stays sorted by date.
bool addDateItem(QStringList& texts, const QDate& d);

}  // namespace corvane
