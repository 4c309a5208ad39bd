/*
 * Keeps the open runs in runs_ current in two ways: a read on a worker that replaces them, and a
 * status check on its own thread that judges a copy of them. Both hand their answers back to this
 * object, where runs_ is changed. A rebuild ends the running check first, because its result would
 * belong to the old runs, and serial_ tells a late answer from the current one. The functions at
 * the end make the texts and colours of the point list.
 */
#include "monitor/schedule_runs_control.h"

#include "monitor/schedule_run_plan.h"
#include "platform/worker_call.h"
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

ScheduleRunsControl::ScheduleRunsControl(ScheduleRuns& runs, const DatabaseConnection& db, QObject* parent)
    : QObject(parent), runs_(runs), store_(db)
{
}

ScheduleRunsControl::~ScheduleRunsControl()
{
    stopCheck();
}

void ScheduleRunsControl::line(const QString& text)
{
    emit statusLine(text);
}

// Without connections the read is only stopped and done is not called. The handlers hold a
// reference to read, so it must live as long as this object, as rebuild_ and choices_ do.
// readEnded goes out before done has put the new rows in place.
template <class Body, class Done>
void ScheduleRunsControl::startRead(WindowRead& read, const QString& what, Body body, Done done)
{
    if (!connections_) {
        read.stop();
        return;
    }
    read.start(connections_->connection(), std::move(body),
               [this, &read, done = std::move(done)](auto answer) {
                   emit readEnded(&read);
                   done(std::move(answer));
               },
               [this, &read, what](const QString& error, bool busy) {
                   line(readFailureText(what, error, busy));
                   emit readFailed(&read, what, error, busy);
               });
    emit readStarted(&read);
}

// The body runs on a worker, so it makes its own store on the connection it is given and leaves
// store_ and runs_ alone. Until the answer arrives, the old runs stay.
void ScheduleRunsControl::refresh_mas_schedule(std::function<void()> then)
{
    stopCheck();
    struct Rebuilt {
        QVector<mas_sched> runs;
        double windowStart = 0;
        QStringList problems;
    };
    startRead(
        rebuild_, QStringLiteral("Постановки на расписания"),
        [](const DatabaseConnection& db, QString* error) {
            ScheduleRunStore store(db);
            Rebuilt r;
            r.runs = store.loadActiveRuns(&r.windowStart, &r.problems);
            *error = store.lastError();
            return r;
        },
        [this, then = std::move(then)](Rebuilt r) {
            stopCheck();  // one started meanwhile checked the runs that go
            runs_.activeRuns = std::move(r.runs);
            runs_.statusWindowStart = r.windowStart;
            ++runs_.generation;
            for (const QString& p : r.problems)
                line(p);
            emit runsRebuilt();
            if (then)
                then();
        });
}

void ScheduleRunsControl::readScheduleChoices(std::function<void(const QVector<ScheduleGroupChoice>&)> done)
{
    startRead(
        choices_, QStringLiteral("Расписания"),
        [](const DatabaseConnection& db, QString* error) {
            ScheduleStore store(db);
            return scheduleChoices(store, error);
        },
        [done = std::move(done)](const QVector<ScheduleGroupChoice>& choices) {
            if (done)
                done(choices);
        });
}

void ScheduleRunsControl::refresh_schedule_status()
{
    if (runs_.statusBusy)
        return;
    // Ticks during a running check return above and are not counted. From 0, 39 idle ticks only
    // count and the 40th starts a check.
    if (++runs_.statusTickCount < 40)
        return;
    runs_.statusTickCount = 0;
    startCheck(false);
}

bool ScheduleRunsControl::startCheck(bool onDemand)
{
    if (runs_.statusWindowStart == 0)
        return false;
    if (runs_.activeRuns.isEmpty()) {
        runs_.scheduleAlarm = false;
        return false;
    }
    // An earlier check is ended here, so there is at most one worker at a time.
    stopCheck();
    StatusCheckInput input;
    input.runs = runs_.activeRuns;
    input.windowStart = runs_.statusWindowStart;
    input.onDemand = onDemand;
    if (checkSettings_)
        checkSettings_->fill(input);
    // This is the check's own number, not runs_.generation; applyCheck compares it with serial_.
    input.generation = ++serial_;
    runs_.statusBusy = true;
    worker_ = new ScheduleStatusWorker(std::move(input));
    connect(worker_, &ScheduleStatusWorker::checked, this, &ScheduleRunsControl::applyCheck, Qt::QueuedConnection);
    worker_->start(QThread::LowPriority);
    return true;
}

// Blocks until the thread has ended. An answer already queued can still arrive after the worker is
// deleted, which is why serial_ has to move on.
void ScheduleRunsControl::stopCheck()
{
    if (!worker_)
        return;
    ++serial_;  // whatever it still posts is dropped
    worker_->requestInterruption();
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    runs_.statusBusy = false;
    emit checkEnded(false);
}

bool ScheduleRunsControl::waitCheck(int timeoutMs)
{
    return waitForSignal(this, &ScheduleRunsControl::checkEnded, [this] { return !worker_; }, timeoutMs);
}

void ScheduleRunsControl::applyCheck(const StatusCheckResult& result)
{
    if (result.generation != serial_ || !worker_)
        return;  // a check that was stopped
    // The worker emits its result from inside run(), so the thread may still be finishing; it must
    // have ended before the object is deleted.
    worker_->wait();
    worker_->deleteLater();
    worker_ = nullptr;
    if (!result.error.isEmpty())
        line(QStringLiteral("Расписания: проверка точек не выполнена: ") + result.error);
    // Runs are matched by index and only their points are taken over. An interrupted or failed
    // check has completed false and leaves statuses and alarm as they were.
    if (result.completed && result.runs.size() == runs_.activeRuns.size()) {
        for (int i = 0; i < result.runs.size(); ++i)
            runs_.activeRuns[i].points = result.runs[i].points;
        runs_.scheduleAlarm = result.scheduleAlarm;
        runs_.statusBusy = false;
        emit statusesApplied(result.onDemand);
    }
    runs_.statusBusy = false;
    emit checkEnded(result.onDemand);
}

// Groups come out ordered by id, and only those with a schedule appear; an id missing from
// groups() gets an empty name. A failed read ends the loop, so the list may be short when *error
// is set.
QVector<ScheduleGroupChoice> ScheduleRunsControl::scheduleChoices(ScheduleStore& store, QString* error)
{
    QMap<qint32, QString> groupNames;
    for (const ScheduleGroup& g : store.groups())
        groupNames.insert(g.id, g.name);
    QMap<qint32, ScheduleGroupChoice> byGroup;
    const QVector<ScheduleRow> rows = store.lastError().isEmpty() ? store.schedules() : QVector<ScheduleRow>();
    for (const ScheduleRow& row : rows) {
        ScheduleGroupChoice& g = byGroup[row.idGroup];
        g.name = groupNames.value(row.idGroup);
        ScheduleChoice c;
        c.id = row.id;
        c.name = row.name;
        const QVector<SchedulePoint> points = store.points(row.id);
        if (!store.lastError().isEmpty())
            break;
        c.hasPoints = !points.isEmpty();
        if (c.hasPoints) {
            // First and last follow the order points() gives, as fractions of a day: 06:00 is
            // 21600000 ms and becomes 0.25.
            c.first = points.first().time.msecsSinceStartOfDay() / 86400000.0;
            c.last = points.last().time.msecsSinceStartOfDay() / 86400000.0;
        }
        g.schedules.append(c);
    }
    *error = store.lastError();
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
    // The comment is shown only for a point acknowledged as passed; for the other status nothing
    // follows the time.
    case SchedAckedNotPassed:
    case SchedAckedPassed:
        return QStringLiteral("! ") + timeOfDay(p.actual) + u' ' + (p.status == SchedAckedPassed ? p.comment : QString());
    default:
        return QStringLiteral("---");
    }
}

// Status 0 and unknown numbers take the default, black on white.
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
