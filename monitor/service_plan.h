#pragma once
// Service plans: the status of a plan item (completed, overdue, due today,
// planned) from the object's odometer and today's date, the reminder's
// counting, the condition text, the coloured status line of the calendar
// and the plain text of its print, the reminder text, and the plan timer's
// decision. All pure: "now" and the odometer readings are inputs.
#include <QColor>
#include <QString>
#include <QVector>

#include <optional>

namespace corvane {

// One row of s_plan (day counts local; dates: whole days).
struct PlanItem {
    qint64 id = 0;
    qint32 idObj = 0;
    QString descriptions;
    int conditions = 0;  // 1 by odometer, 2 by date, 3 both
    double dates = 0;
    qint64 distances = 0;
    int stats = 0;  // 0 open, 1 completed
    double times = 0;
    double complete = 0;
    qint64 probeg = 0;
};

enum PlanStatus { PlanCompleted = 0, PlanOverdue = 1, PlanDue = 2, PlanPlanned = 3 };

// The status of an item for the list, its icon, colour and print. C: the
// object's odometer (km); today: the present moment (its whole days count).
int planStatus(const PlanItem& item, double odometer, double today);

struct PlanCounts {
    int overdue = 0;
    int dueToday = 0;
};
// One open item's part of check_plan; `odometer` is none for an object
// that is not loaded, whose item then counts by date only (an odometer
// condition alone counts nothing).
void countPlan(PlanCounts& n, const PlanItem& item, std::optional<double> odometer, double today);

// check_plan over the open items: `odometer(idObj)` gives the
// std::optional<double> odometer of each item's object.
template <class Odometer>
PlanCounts countPlans(const QVector<PlanItem>& open, Odometer&& odometer, double today)
{
    PlanCounts n;
    for (const PlanItem& item : open)
        if (item.stats == 0)
            countPlan(n, item, odometer(item.idObj), today);
    return n;
}

// The condition text (item string 3), the HTML status line (the preview
// line) and the plain status text of the print.
QString plan_condition_text(const PlanItem& item, double odometer, double today);
QString plan_item_html(const PlanItem& item, double odometer, double today);
QString plan_item_print_text(const PlanItem& item, double odometer, double today);

// The background of an item's two print lines by status.
QColor planPrintColour(int status);

// The print of the ticked items: two lines per item (the object, condition
// and description columns, each trimmed and padded to its widest text + 1,
// the whole padded to the line width; then the status text padded to the
// line width), both in the item's status colour.
struct PlanPrintRow {
    QString object;
    QString condition;
    QString description;
    QString statusText;
    int status = PlanPlanned;
};
struct PlanPrintLine {
    QString text;
    QColor background;
};
QVector<PlanPrintLine> planPrintLines(const QVector<PlanPrintRow>& rows);

// The reminder's text; empty when nothing is due.
QString planReminderText(const PlanCounts& c);

// The plan timer's state and its decision each second: true when vplan is
// to run (the first tick of a new day, or about every 300 s while anything
// counted is due).
struct PlanTimerState {
    double checkDay = 0;      // planCheckDay
    double today = 0;         // planToday
    double reminderTime = 0;  // planReminderTime
};
inline constexpr double kPlanReminderDays = 0.0034722;
bool planTimerTick(PlanTimerState& s, const PlanCounts& counts, double now);

// "dd-mm-yyyy" and the date-time text ("dd-mm-yyyy hh:mm:ss", the time
// left out at midnight).
QString planDateText(double day);
QString planDateTimeText(double t);

}  // namespace corvane
