/*
 * Decides when the maintenance tasks are due, announces them and runs them one after another. A
 * calendar tick finds due tasks and starts the notice countdown; at zero the due tasks run, and
 * each attempt moves its last run on and saves the settings. Once every enabled task has its done
 * flag, the optional power-off countdown takes over from the calendar timer. The two timers, their
 * countdowns and the done flags are the shared state, and both buttons act by changing it between
 * ticks.
 */
#include "data/maintenance_planner.h"

#include "platform/worker_call.h"
#include "shell/app.h"
#include "shell/daycount.h"
#include "shell/language.h"
#include "shell/settings.h"
#include "shell/shutdown.h"

#include <exception>

namespace corvane {
namespace {

// Texts of the planner.
constexpr int kDueFirst = 783, kCancelledFirst = 954;
// Text numbers 783 to 787 belong to the five due lines, which are addressed by offset, so the
// notice texts start at 788.
constexpr int kNoticeFull = 788, kNoticeHead = 789, kSeconds = 790;
constexpr int kCleanupStart = 791, kCleanupEnd = 792;
constexpr int kPointsStart = 793, kPointsStopped = 794, kPointsDone = 795;
constexpr int kMileageStart = 796, kMileageDone = 797;
constexpr int kShutHead = 846, kShutSeconds = 847;

// Indexed by the task's number, so the order must follow PlannerTask. Used when a task throws
// something that carries no message.
const char* const kTaskNames[kPlannerTaskCount] = {"backup", "cleanup", "optimize", "control points",
                                                    "mileage"};

}  // namespace

// The result is in days: kind 3 is a fixed 30 days, not a calendar month, and kind 4 with 90
// minutes gives 90 * 0.0006944375 = 0.062499375. An unknown kind counts as daily.
double plannerPeriod(int kind, qint32 minutes)
{
    switch (kind) {
    case 0:
        return kPlannerHour;
    case 1:
        return 1.0;
    case 2:
        return 7.0;
    case 3:
        return 30.0;
    case 4:
        return minutes * kPlannerMinute;
    default:
        return 1.0;
    }
}

// The pointers lead into the given settings, so writing through them changes the live values and
// they must not outlive that object.
PlannerTaskRows plannerTaskRows(Settings& s, PlannerTask task)
{
    switch (task) {
    case PlannerTask::Backup:
        return {&s.backupTaskOn, &s.backupTaskLastRun, &s.backupTaskPeriod, &s.backupTaskMinutes};
    case PlannerTask::Cleanup:
        return {&s.cleanupTaskOn, &s.cleanupTaskLastRun, &s.cleanupTaskPeriod, &s.cleanupTaskMinutes};
    case PlannerTask::Optimize:
        return {&s.optimizeTaskOn, &s.optimizeTaskLastRun, &s.optimizeTaskPeriod, &s.optimizeTaskMinutes};
    case PlannerTask::ControlPoints:
        return {&s.ctrlPointsTaskOn, &s.ctrlPointsTaskLastRun, &s.ctrlPointsTaskPeriod,
                &s.ctrlPointsTaskMinutes};
    case PlannerTask::Mileage:
        break;
    }
    return {&s.mileageTaskOn, &s.mileageTaskLastRun, &s.mileageTaskPeriod, &s.mileageTaskMinutes};
}

bool plannerTaskOn(const Settings& settings, PlannerTask task)
{
    return *plannerTaskRows(const_cast<Settings&>(settings), task).on;
}

bool plannerTaskDue(const Settings& settings, PlannerTask task, double now)
{
    // The cast only serves to reuse the row lookup; nothing is written. A daily task last run at
    // 100.5 is not yet due at 101.5, since 100.5 > 100.5 is false, but is due just after.
    const PlannerTaskRows rows = plannerTaskRows(const_cast<Settings&>(settings), task);
    return *rows.on && now - plannerPeriod(*rows.period, *rows.minutes) > *rows.lastRun;
}

QString plannerDueText(PlannerTask task)
{
    return restr(kDueFirst + int(task));
}

QString plannerCancelledText(PlannerTask task)
{
    return restr(kCancelledFirst + int(task));
}

// Both timers are only configured here; ticks begin with startCalendar().
MaintenancePlanner::MaintenancePlanner(App& app, PlannerTasks& tasks, Shutdown& shutdown, QObject* parent)
    : QObject(parent), app_(app), tasks_(tasks), shutdown_(shutdown), now_([] { return Now(); })
{
    tmCalendar_.setObjectName(QStringLiteral("tmCalendar"));
    tmCalendar_.setInterval(1000);
    tmShut_.setObjectName(QStringLiteral("tmShut"));
    tmShut_.setInterval(1000);
    connect(&tmCalendar_, &QTimer::timeout, this, &MaintenancePlanner::tmCalendarTimer);
    connect(&tmShut_, &QTimer::timeout, this, &MaintenancePlanner::tmShutTimer);
}

double MaintenancePlanner::now() const
{
    return now_();
}

bool MaintenancePlanner::anyOn() const
{
    for (int t = 0; t < kPlannerTaskCount; ++t)
        if (plannerTaskOn(app_.settings, PlannerTask(t)))
            return true;
    return false;
}

bool MaintenancePlanner::anyDue(double at) const
{
    for (int t = 0; t < kPlannerTaskCount; ++t)
        if (plannerTaskDue(app_.settings, PlannerTask(t), at))
            return true;
    return false;
}

void MaintenancePlanner::startCalendar()
{
    if (anyOn())
        tmCalendar_.start();
    else
        tmCalendar_.stop();
}

void MaintenancePlanner::clearDone()
{
    done_.fill(false);
}

void MaintenancePlanner::tmCalendarTimer()
{
    // startCalendar() can restart the timer while tasks run, so this flag, not the stopped timer,
    // is what keeps a second run from starting inside the first.
    if (running_ || app_.session.closing)
        return;
    if (noticeShown_) {
        --plannerCountdown_;
        if (view_)
            view_->setNoticeText(restr(kNoticeHead) + QLatin1Char(' ') + QString::number(plannerCountdown_)
                                 + QLatin1Char(' ') + restr(kSeconds));
    } else {
        // One clock reading serves both the check and the list, so the notice cannot come up
        // empty.
        const double at = now();
        if (!anyDue(at))
            return;
        QStringList due;
        for (int t = 0; t < kPlannerTaskCount; ++t)
            if (plannerTaskDue(app_.settings, PlannerTask(t), at))
                due << plannerDueText(PlannerTask(t));
        noticeShown_ = true;
        plannerCountdown_ = kNoticeSeconds;
        if (view_) {
            view_->showNotice(due);
            view_->setNoticeText(restr(kNoticeFull));
        }
    }
    // A notice opened in this tick stands at 30 and passes by; the thirtieth tick after it brings
    // the count to 0 and starts the run.
    if (noticeShown_ && plannerCountdown_ <= 0)
        runDueTasks();
}

void MaintenancePlanner::runDueTasks()
{
    noticeShown_ = false;
    if (view_)
        view_->hideNotice();
    tmCalendar_.stop();
    running_ = true;
    // A task that waits may have given up because the program is ending:
    // the run stops there like it does on closing.
    const auto ending = [this] { return app_.session.closing || NestedWaits::givingUp(); };
    // Due is checked again with a fresh time for each task, so one that became due during the
    // countdown or an earlier task runs too, although the notice did not list it.
    for (int t = 0; t < kPlannerTaskCount && !ending(); ++t)
        if (plannerTaskDue(app_.settings, PlannerTask(t), now()))
            runTask(PlannerTask(t));
    running_ = false;
    // The calendar timer stays stopped when the program is ending.
    if (ending())
        return;
    // Done flags outlast a single run: a task finished in an earlier run still counts, while an
    // enabled one that has not run yet holds the power-off back.
    bool allDone = true;
    for (int t = 0; t < kPlannerTaskCount; ++t)
        if (plannerTaskOn(app_.settings, PlannerTask(t)) && !done_[size_t(t)])
            allDone = false;
    // With no task enabled allDone stays true, hence the separate anyOn() test.
    if (anyOn() && app_.settings.shutdownAfterTasks && allDone) {
        shutdownShown_ = true;
        shutdownCountdown_ = kShutdownSeconds;
        if (view_) {
            view_->setShutdownText(restr(kShutHead) + QLatin1Char(' ') + QString::number(shutdownCountdown_)
                                   + QLatin1Char(' ') + restr(kShutSeconds));
            view_->showShutdown(true);
        }
        tmShut_.start();
    } else {
        tmCalendar_.start();
    }
}

void MaintenancePlanner::stampedLog(const QString& text)
{
    // Date and time come from one reading, so a line written at midnight cannot mix two days.
    const double at = now();
    int h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(at, h, m, s, ms);
    app_.Memo_Lines_Add(dec_date(at) + QLatin1Char(' ')
                        + QStringLiteral("%1:%2:%3")
                              .arg(h, 2, 10, QLatin1Char('0'))
                              .arg(m, 2, 10, QLatin1Char('0'))
                              .arg(s, 2, 10, QLatin1Char('0'))
                        + QLatin1Char(' ') + text);
}

// Takes the time after the task has ended, so the next period counts from its end, not its start.
void MaintenancePlanner::finish(PlannerTask task)
{
    *plannerTaskRows(app_.settings, task).lastRun = now();
    app_.seams.shell.save_params();
}

void MaintenancePlanner::failed(PlannerTask task, const QString& why)
{
    const QString line = QStringLiteral("Запланированное задание \"%1\" не выполнено: %2")
                             .arg(plannerDueText(task), why.isEmpty() ? QStringLiteral("ошибка") : why);
    stampedLog(line);
    app_.errors_Lines_Add(line);
    done_[size_t(task)] = false;
}

void MaintenancePlanner::runTask(PlannerTask task)
{
    QString why;
    bool ok = false;
    bool stopped = false;
    try {
        switch (task) {
        case PlannerTask::Backup:
            ok = tasks_.backupTask(&why);
            break;
        case PlannerTask::Cleanup:
            stampedLog(restr(kCleanupStart));
            ok = tasks_.cleanupTask(&why);
            if (ok)
                stampedLog(restr(kCleanupEnd));
            break;
        case PlannerTask::Optimize:
            ok = tasks_.optimizeTask(&why);
            break;
        case PlannerTask::ControlPoints:
            stampedLog(restr(kPointsStart));
            ok = tasks_.controlPointsTask(&stopped, &why);
            if (ok)
                stampedLog(restr(stopped ? kPointsStopped : kPointsDone));
            break;
        case PlannerTask::Mileage:
            stampedLog(restr(kMileageStart));
            ok = tasks_.mileageTask(&why);
            if (ok)
                stampedLog(restr(kMileageDone));
            break;
        }
    } catch (const std::exception& e) {
        ok = false;
        why = QString::fromUtf8(e.what());
    } catch (...) {
        ok = false;
        why = QStringLiteral("ошибка задания %1").arg(QLatin1String(kTaskNames[int(task)]));
    }
    // The task's wait gave up: the program is ending, and the task neither
    // failed nor ran to its end.
    if (NestedWaits::givingUp())
        return;
    // The last run moves on whatever happened, so a failing task comes
    // again one period later instead of at every tick.
    finish(task);
    // A control points run the user stopped is no failure, yet it stays not done and so blocks the
    // power-off.
    if (!ok)
        failed(task, why);
    else
        done_[size_t(task)] = !stopped;
}

void MaintenancePlanner::btShedStartClick()
{
    // The next tick lowers 1 to 0 and starts the run, which keeps the start in the timer's path.
    if (noticeShown_)
        plannerCountdown_ = 1;
}

// Cancelling counts as a run for the schedule only: the last run moves to now, but the done flag
// is left as it was.
void MaintenancePlanner::btShedClick()
{
    const double at = now();
    for (int t = 0; t < kPlannerTaskCount; ++t) {
        if (!plannerTaskDue(app_.settings, PlannerTask(t), at))
            continue;
        *plannerTaskRows(app_.settings, PlannerTask(t)).lastRun = at;
        app_.seams.shell.save_params();
        app_.Memo_Lines_Add(plannerCancelledText(PlannerTask(t)));
    }
    noticeShown_ = false;
    if (view_)
        view_->hideNotice();
}

void MaintenancePlanner::tmShutTimer()
{
    if (view_)
        view_->setShutdownText(restr(kShutHead) + QLatin1Char(' ') + QString::number(shutdownCountdown_)
                               + QLatin1Char(' ') + restr(kShutSeconds));
    // Compares the value before the decrement: the ticks show 60 down to 0, and the one showing 0
    // closes the program.
    const int before = shutdownCountdown_--;
    if (before == 0) {
        tmShut_.stop();
        shutdown_.close_tarvisk(true, true);
    }
}

void MaintenancePlanner::btShutClick()
{
    tmShut_.stop();
    shutdownShown_ = false;
    if (view_)
        view_->showShutdown(false);
    // With the flags cleared, every enabled task must be done anew before the power-off is offered
    // again.
    clearDone();
    tmCalendar_.start();
}

}  // namespace corvane
