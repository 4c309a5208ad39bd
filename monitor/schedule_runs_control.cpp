#include "monitor/schedule_runs_control.h"

#include "monitor/schedule_run_plan.h"
#include "shell/daycount.h"

#include <QMap>
#include <QSqlQuery>

#include <cmath>

namespace corvane {
namespace {

QString timeOfDay(double t)
{
    return fromDayCount(t).time().toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace

ScheduleRunsControl::ScheduleRunsControl(ScheduleRuns& runs, std::function<QSqlDatabase()> db, QObject* parent)
    : QObject(parent), runs_(runs), store_(db), schedules_(db)
{
}

ScheduleRunsControl::~ScheduleRunsControl() = default;

void ScheduleRunsControl::line(const QString& text)
{
    if (statusLine)
        statusLine(text);
}

void ScheduleRunsControl::refresh_mas_schedule()
{
    QStringList problems;
    double windowStart = 0;
    QVector<mas_sched> runs = store_.loadActiveRuns(&windowStart, &problems);
    runs_.activeRuns = std::move(runs);
    runs_.statusWindowStart = windowStart;
    ++runs_.generation;
    for (const QString& p : problems)
        line(p);
    emit runsRebuilt();
}

QVector<ScheduleGroupChoice> ScheduleRunsControl::scheduleChoices()
{
    QMap<qint32, QString> groupNames;
    for (const ScheduleGroup& g : schedules_.groups())
        groupNames.insert(g.id, g.name);
    QMap<qint32, ScheduleGroupChoice> byGroup;
    for (const ScheduleRow& row : schedules_.schedules()) {
        ScheduleGroupChoice& g = byGroup[row.idGroup];
        g.name = groupNames.value(row.idGroup);
        ScheduleChoice c;
        c.id = row.id;
        c.name = row.name;
        const QVector<SchedulePoint> points = schedules_.points(row.id);
        c.hasPoints = !points.isEmpty();
        if (c.hasPoints) {
            c.first = points.first().time.msecsSinceStartOfDay() / 86400000.0;
            c.last = points.last().time.msecsSinceStartOfDay() / 86400000.0;
        }
        g.schedules.append(c);
    }
    return byGroup.values().toVector();
}

QString pointTimeText(const sched& p)
{
    return timeOfDay(p.planned);
}

QString pointPassedText(const sched& p)
{
    switch (p.status) {
    case SchedOnTime:
    case SchedEarly:
    case SchedLate:
        return timeOfDay(p.actual);
    case SchedAckedNotPassed:
    case SchedAckedPassed:
        return QStringLiteral("! ") + timeOfDay(p.actual) + u' ' + (p.status == SchedAckedPassed ? p.comment : QString());
    default:
        return QStringLiteral("---");
    }
}

std::pair<QColor, QColor> statusColours(int status)
{
    switch (status) {
    case SchedOnTime: return {QColor(0, 255, 0), Qt::black};
    case SchedEarly: return {QColor(0, 0, 255), Qt::white};
    case SchedLate: return {QColor(255, 255, 0), Qt::black};
    case SchedMissed: return {QColor(255, 0, 0), Qt::white};
    case SchedAckedNotPassed: return {QColor(196, 63, 4), Qt::white};
    case SchedAckedPassed: return {QColor(158, 13, 189), Qt::white};
    default: return {Qt::white, Qt::black};
    }
}

QString runStartText(double start)
{
    const QDateTime dt = fromDayCount(start);
    QString text = dt.date().toString(QStringLiteral("dd-MM-yyyy"));
    if (dt.time() != QTime(0, 0))
        text += u' ' + dt.time().toString(QStringLiteral("HH:mm:ss"));
    return text;
}

}  // namespace corvane
