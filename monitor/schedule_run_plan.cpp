/*
 * Works out planned moments, suggested starts, stops and periods, and keeps a sorted list of dates
 * as texts. Moments are day counts: the whole part is the date, the fraction the time of day. The
 * date list stores nothing but its texts, so dateOfItem must be able to read back what
 * dateItemText writes.
 */
#include "monitor/schedule_run_plan.h"

#include <algorithm>
#include <cmath>

namespace corvane {

QVector<PlannedTime> plannedTimes(double start, const QVector<double>& timesOfDay)
{
    QVector<PlannedTime> out;
    const double startDay = std::floor(start);
    double day = 0;
    double previous = 0;
    for (int i = 0; i < timesOfDay.size(); ++i) {
        double t = timesOfDay[i] + startDay + day;
        // A time not after the start is skipped until a point has been taken; later, a time below
        // the previous one means midnight was passed. Start 100.9 with times 0.95, 0.1 and 0.3
        // gives 100.95, 101.1 and 101.3.
        if (!(t > start || t < previous))
            continue;
        if (t < previous) {
            day += 1;
            t += 1;
        }
        out.append(PlannedTime{i, t});
        previous = t;
    }
    return out;
}

void applyAcknowledgement(sched& point, double timeKvit, int ackStatus, const QString& comment)
{
    // The comment is kept only for an ackStatus of 1, while timeKvit is stored either way.
    point.comment.clear();
    point.status = SchedAckedNotPassed;
    point.actual = timeKvit;
    if (ackStatus == 1) {
        point.status = SchedAckedPassed;
        point.comment = comment;
    }
}

double earliestPlanned(const QVector<mas_sched>& runs)
{
    // 0 means nothing found yet, so runs without points give 0.
    double out = 0;
    for (const mas_sched& r : runs)
        for (const sched& p : r.points)
            if (out == 0 || out > p.planned)
                out = p.planned;
    return out;
}

void sortByGroup(QVector<mas_sched>& runs)
{
    std::stable_sort(runs.begin(), runs.end(),
                     [](const mas_sched& a, const mas_sched& b) { return a.group_id < b.group_id; });
}

double suggestedStart(bool hasPoints, double firstTimeOfDay, int minutes, double now)
{
    if (hasPoints)
        return std::floor(now) + firstTimeOfDay - suggestMinutes(minutes);
    return now - suggestMinutes(minutes);
}

std::pair<double, double> periodValues(bool hasPoints, double firstTimeOfDay, double lastTimeOfDay,
                                       int minutesBefore, int minutesAfter, double now)
{
    if (!hasPoints)
        firstTimeOfDay = lastTimeOfDay = now - std::floor(now);
    return {firstTimeOfDay - suggestMinutes(minutesBefore), lastTimeOfDay + suggestMinutes(minutesAfter)};
}

double suggestedStop(double base, int minutes)
{
    return base + suggestMinutes(minutes);
}

QString dateItemText(const QDate& d)
{
    static const char* const names[] = {"понедельник", "вторник", "среда", "четверг",
                                        "пятница", "суббота", "воскресенье"};
    // dayOfWeek() is 1 for Monday to 7 for Sunday, but 0 for an invalid date, so the date must be
    // valid here; addDateItem checks that first.
    return d.toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral("  (")
           + QString::fromUtf8(names[d.dayOfWeek() - 1]) + u')';
}

QDate dateOfItem(const QString& text)
{
    const qsizetype bracket = text.indexOf(u'(');
    return QDate::fromString((bracket < 0 ? text : text.left(bracket)).trimmed(), QStringLiteral("dd-MM-yyyy"));
}

bool addDateItem(QStringList& texts, const QDate& d)
{
    if (!d.isValid())
        return false;
    for (const QString& t : texts)
        if (dateOfItem(t) == d)
            return false;
    texts.append(dateItemText(d));
    // Compares parsed dates, because the texts begin with the day and would not sort
    // chronologically.
    std::stable_sort(texts.begin(), texts.end(),
                     [](const QString& a, const QString& b) { return dateOfItem(a) < dateOfItem(b); });
    return true;
}

}  // namespace corvane
