/*
 * Turns a plan item, an odometer reading and the present moment into a status, reminder counts and
 * display texts. odometerPart and datePart each classify one half as due, overdue or planned, and
 * the status, the counting and both text builders combine the halves by the item's condition.
 * Texts are assembled from runs of consecutive restr ids, so the order of those ids is part of the
 * logic. Only the timer decision keeps state between calls, in a struct the caller owns and passes
 * in on each tick.
 */
#include "monitor/service_plan.h"

#include "shell/daycount.h"
#include "shell/language.h"
#include "shell/numtext.h"

#include <QDateTime>

#include <cmath>

namespace corvane {
namespace {

// The odometer part's state and the date part's state of an item.
enum class Part { Due, Overdue, Planned };

// Due is a band on both sides of the target and is tested first, so a target passed by a little is
// still due. With distances 10000, readings between 9900 and 10100 are due; 10100 itself is
// overdue and 9900 itself is planned.
Part odometerPart(const PlanItem& item, double c)
{
    const double d = std::fabs(c - double(item.distances));
    if (d < 100)
        return Part::Due;
    return c >= double(item.distances) ? Part::Overdue : Part::Planned;
}

Part datePart(const PlanItem& item, double today)
{
    const double t = std::floor(today);
    const double a = std::floor(item.dates);
    if (t == a)
        return Part::Due;
    return t >= a ? Part::Overdue : Part::Planned;
}

QString num(double x)
{
    return NumText(x);
}

// D truncated towards zero to one decimal.
QString distanceText(const PlanItem& item, double c)
{
    // The 1e-9 keeps binary rounding from losing a tenth: 1000.3 against 1000 differs by
    // 0.29999999999995, which would be cut to 0.2 without it and comes out as 0.3 with it.
    return NumText(std::trunc(std::fabs(c - double(item.distances)) * 10 + 1e-9) / 10);
}

QString dayCountText(const PlanItem& item, double today)
{
    // Floors before subtracting: today 100.9 against date 103 gives 3 days, not 2. The sign is
    // dropped because the surrounding wording tells past from future.
    return QString::number(qint64(std::fabs(std::floor(item.dates) - std::floor(today))));
}

// The odometer piece with the constants from `base` (due, due-close,
// planned x3, planned-close, overdue x3, overdue-close: ten in a row).
QString odometerPiece(Part p, const PlanItem& item, double c, int base, const QString& dueClose)
{
    // Due takes two ids, planned and overdue four each: base 1214 means 1214-1215 for due,
    // 1216-1219 for planned and 1220-1223 for overdue. The due text ends with dueClose instead of
    // an id, which lets the HTML line and the print share this function.
    const QString cText = num(c);
    const QString rText = QString::number(item.distances);
    switch (p) {
    case Part::Due: return restr(base) + cText + restr(base + 1) + rText + dueClose;
    case Part::Planned:
        return restr(base + 2) + cText + restr(base + 3) + rText + restr(base + 4) + distanceText(item, c)
            + restr(base + 5);
    default:
        return restr(base + 6) + cText + restr(base + 7) + rText + restr(base + 8) + distanceText(item, c)
            + restr(base + 9);
    }
}

// Uses the same ten-id layout as odometerPiece, but the due closing is fixed HTML, so the print
// cannot use it and builds its own date piece.
QString dateHtmlPiece(Part p, const PlanItem& item, double today, int base)
{
    const QString tText = planDateText(today);
    const QString aText = planDateText(item.dates);
    switch (p) {
    case Part::Due: return restr(base) + tText + restr(base + 1) + aText + QStringLiteral(")</b></font>");
    case Part::Planned:
        return restr(base + 2) + tText + restr(base + 3) + aText + restr(base + 4) + dayCountText(item, today)
            + restr(base + 5);
    default:
        return restr(base + 6) + tText + restr(base + 7) + aText + restr(base + 8) + dayCountText(item, today)
            + restr(base + 9);
    }
}

QString completedText(const PlanItem& item, int base)
{
    QString s = restr(base) + planDateTimeText(item.complete);
    // A zero probeg drops the whole distance part, leaving just the completion moment.
    if (item.probeg > 0)
        s += restr(base + 1) + NumText(std::trunc(double(item.probeg) * 10) / 10) + restr(base + 2);
    return s;
}

}  // namespace

QString planDateText(double day)
{
    return fromDayCount(std::floor(day)).date().toString(QStringLiteral("dd-MM-yyyy"));
}

QString planDateTimeText(double t)
{
    const QDateTime dt = fromDayCount(t);
    QString text = dt.date().toString(QStringLiteral("dd-MM-yyyy"));
    if (dt.time() != QTime(0, 0))
        text += u' ' + dt.time().toString(QStringLiteral("HH:mm:ss"));
    return text;
}

int planStatus(const PlanItem& item, double c, double today)
{
    // Completion is tested before the conditions, so a finished item is not reported overdue
    // however old its date is.
    if (item.stats == 1)
        return PlanCompleted;
    switch (item.conditions) {
    case 1:
        switch (odometerPart(item, c)) {
        case Part::Due: return PlanDue;
        case Part::Overdue: return PlanOverdue;
        default: return PlanPlanned;
        }
    case 2:
        switch (datePart(item, today)) {
        case Part::Due: return PlanDue;
        case Part::Overdue: return PlanOverdue;
        default: return PlanPlanned;
        }
    case 3: {
        const Part date = datePart(item, today);
        // One overdue half is enough to make the whole item overdue.
        if (odometerPart(item, c) == Part::Overdue || date == Part::Overdue)
            return PlanOverdue;
        return date == Part::Due ? PlanDue : PlanPlanned;
    }
    default:
        // Written by neither dialog: shown as planned.
        return PlanPlanned;
    }
}

void countPlan(PlanCounts& n, const PlanItem& item, std::optional<double> odometer, double today)
{
    bool overdueByOdometer = false;
    bool dueByOdometer = false;
    if (odometer && (item.conditions == 1 || item.conditions == 3)) {
        const Part p = odometerPart(item, *odometer);
        dueByOdometer = p == Part::Due;
        overdueByOdometer = p == Part::Overdue;
    }
    if (item.conditions == 1) {
        n.dueToday += dueByOdometer;
        n.overdue += overdueByOdometer;
        return;
    }
    if (item.conditions != 2 && item.conditions != 3)
        return;
    const Part date = datePart(item, today);
    // An item with a date adds at most one to the counts, and overdue wins: with the date due
    // today and the odometer overdue, only overdue grows.
    if (overdueByOdometer || date == Part::Overdue)
        ++n.overdue;
    else if (dueByOdometer || date == Part::Due)
        ++n.dueToday;
}

QString plan_condition_text(const PlanItem& item, double c, double today)
{
    const QString odometer = QString::number(item.distances) + QStringLiteral(" (") + num(c) + u')';
    const QString date = planDateText(item.dates) + QStringLiteral(" (") + planDateText(today) + u')';
    switch (item.conditions) {
    case 1: return restr(1208) + odometer;
    case 2: return restr(1209) + date;
    case 3: return restr(1210) + date + QStringLiteral(" / ") + odometer;
    default: return QString();
    }
}

QString plan_item_html(const PlanItem& item, double c, double today)
{
    QString line;
    if (item.stats == 1) {
        line = completedText(item, 1211) + QStringLiteral("</font></b>");
    } else if (item.conditions == 1) {
        line = odometerPiece(odometerPart(item, c), item, c, 1214, QStringLiteral(")</b></font>"));
    } else if (item.conditions == 2) {
        line = dateHtmlPiece(datePart(item, today), item, today, 1224);
    } else if (item.conditions == 3) {
        const Part odo = odometerPart(item, c);
        line = odometerPiece(odo, item, c, 1234, QStringLiteral(")</b></font>"));
        const Part date = datePart(item, today);
        // An overdue half is shown alone when the other half is not overdue; otherwise both are
        // shown. So an overdue date discards the odometer piece built above unless that is overdue
        // too, and an overdue odometer leaves out a date that is not.
        if (date == Part::Overdue) {
            if (odo != Part::Overdue)
                line.clear();
            line += QStringLiteral("<br>") + dateHtmlPiece(date, item, today, 1244);
        } else if (odo != Part::Overdue) {
            line += QStringLiteral("<br>") + dateHtmlPiece(date, item, today, 1244);
        }
    }
    // Appended whatever the branch above did, so an open item with a condition other than 1, 2 or
    // 3 yields just this ending.
    return line + restr(1254) + planDateTimeText(item.times) + QStringLiteral(")</font>");
}

QString plan_item_print_text(const PlanItem& item, double c, double today)
{
    const QString aText = planDateText(item.dates);
    // Unlike dateHtmlPiece, the print's wording leaves out today's date. `both` selects ids
    // 1288-1293, for the item that has both conditions, instead of 1272-1277.
    auto datePiece = [&](Part p, bool both) {
        if (!both) {
            switch (p) {
            case Part::Due: return restr(1272) + aText + u')';
            case Part::Planned: return restr(1273) + aText + restr(1274) + dayCountText(item, today) + restr(1275);
            default: return restr(1276) + aText + QStringLiteral(") ") + dayCountText(item, today) + restr(1277);
            }
        }
        switch (p) {
        case Part::Due: return restr(1288) + aText + QStringLiteral("). ");
        case Part::Planned: return restr(1289) + aText + restr(1290) + dayCountText(item, today) + restr(1291);
        default: return restr(1292) + aText + QStringLiteral(") ") + dayCountText(item, today) + restr(1293);
        }
    };
    if (item.stats == 1)
        return completedText(item, 1259);
    if (item.conditions == 1)
        return odometerPiece(odometerPart(item, c), item, c, 1262, QStringLiteral(")"));
    if (item.conditions == 2)
        return datePiece(datePart(item, today), false);
    if (item.conditions != 3)
        return QString();
    const Part odo = odometerPart(item, c);
    QString text = odometerPiece(odo, item, c, 1278, QStringLiteral(")"));
    const Part date = datePart(item, today);
    // Same choice of halves as in plan_item_html; change the two together, or the calendar line
    // and its print will disagree.
    if (date == Part::Overdue) {
        if (odo != Part::Overdue)
            text.clear();
        text += datePiece(date, true);
    } else if (odo != Part::Overdue) {
        text += datePiece(date, true);
    }
    return text;
}

QColor planPrintColour(int status)
{
    switch (status) {
    case PlanCompleted: return QColor(132, 211, 189);
    case PlanOverdue: return QColor(247, 120, 120);
    case PlanDue: return QColor(237, 169, 118);
    default: return QColor(120, 167, 248);
    }
}

QVector<PlanPrintLine> planPrintLines(const QVector<PlanPrintRow>& rows)
{
    int w1 = 0, w2 = 0, w3 = 0, ws = 0;
    for (const PlanPrintRow& r : rows) {
        w1 = std::max(w1, int(r.object.trimmed().size()));
        w2 = std::max(w2, int(r.condition.trimmed().size()));
        w3 = std::max(w3, int(r.description.trimmed().size()));
        ws = std::max(ws, int(r.statusText.trimmed().size()));
    }
    // The extra character keeps at least one blank between columns even after the widest text.
    ++w1;
    ++w2;
    ++w3;
    // With padded columns of 6, 11 and 9 the row takes 26 characters; a status text of 30 is
    // longer, so every line becomes 31. The widths are character counts, so the columns line up
    // only in a fixed-pitch font.
    const int line = std::max(w1 + w2 + w3, ws) + 1;
    QVector<PlanPrintLine> out;
    for (const PlanPrintRow& r : rows) {
        const QColor colour = planPrintColour(r.status);
        const QString columns = r.object.trimmed().leftJustified(w1, u' ') + r.condition.trimmed().leftJustified(w2, u' ')
            + r.description.trimmed().leftJustified(w3, u' ');
        out.append({columns.leftJustified(line, u' '), colour});
        out.append({r.statusText.trimmed().leftJustified(line, u' '), colour});
    }
    return out;
}

QString planReminderText(const PlanCounts& c)
{
    if (c.overdue == 0 && c.dueToday == 0)
        return QString();
    QString text;
    if (c.overdue > 0)
        text = restr(937) + QString::number(c.overdue) + QStringLiteral(") ");
    if (c.dueToday > 0) {
        if (!text.isEmpty())
            text += restr(938);
        text += restr(939) + QString::number(c.dueToday) + QStringLiteral(") ");
    }
    return restr(940) + text + restr(941);
}

bool planTimerTick(PlanTimerState& s, const PlanCounts& counts, double now)
{
    s.today = std::floor(now);
    // checkDay starts at 0, so the first tick of a fresh state counts as a new day. This branch
    // returns without touching reminderTime.
    if (s.today > s.checkDay) {
        s.checkDay = s.today;
        return true;
    }
    // The limit is just under 300 s. Taking the absolute difference lets the reminder fire after
    // the clock is set back, instead of staying silent until the old moment is reached again.
    if ((counts.overdue > 0 || counts.dueToday > 0) && std::fabs(now - s.reminderTime) > kPlanReminderDays) {
        s.reminderTime = now;
        return true;
    }
    return false;
}

}  // namespace corvane
