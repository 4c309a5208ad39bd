// The maintenance planner with a clock of its own: the due rule with the
// planner's own hour and minute, the notice and its countdown, running,
// cancelling, the power-off countdown and failing tasks.
#include "data/maintenance_planner.h"

#include "platform/worker_call.h"
#include "shell/app.h"
#include "shell/daycount.h"
#include "shell/language.h"
#include "shell/shutdown.h"
#include "tests/support/fake_power_off.h"
#include "tests/support/fake_shutdown.h"

#include <QStringListModel>
#include <gtest/gtest.h>

#include <stdexcept>

namespace corvane {
namespace CORVANE_TU {

// Checks the due rule as a plain function of settings and a time, then steps a whole planner by
// hand. The fixture tests switch tasks on in the settings and call the timer and button handlers
// themselves, so no real second has to pass. A tick finds due tasks and shows the notice, later
// ticks count down, and the last one runs the tasks and may start the power-off countdown. What
// happened is read from the fakes, the settings and the two logs. Times are day numbers with a
// fraction, hence a second of 1/86400.
constexpr double kSecond = 1.0 / 86400.0;

// The seconds are added apart from EncodeTime because they may be fractional; the result is whole
// days plus the part of the day gone by.
double at(int y, int mo, int d, int h, int mi, double s = 0)
{
    return EncodeDate(y, mo, d) + EncodeTime(h, mi, 0, 0) + s * kSecond;
}

// Due means that strictly more than the period has passed. The hourly and minute kinds use a limit
// just under the period: 3600 s * 0.99999 = 3599.964 s and 600 s * 0.99999 = 599.994 s. The rows
// sit on both sides of those limits, while the weekly and monthly rows stay well away from theirs.
TEST(PlannerDueRule, PeriodsAndTheStrictComparison)
{
    struct Case {
        const char* what;
        int kind;
        qint32 minutes;
        double lastRun;
        double now;
        bool due;
    };
    // Both times of the first daily row have the same time of day, so they differ by exactly 1.0
    // and a >= comparison would fail there.
    const double last = at(2026, 3, 9, 10, 0);
    const Case cases[] = {
        {"daily, exactly one day later", 1, 60, last, at(2026, 3, 10, 10, 0), false},
        {"daily, one second later", 1, 60, last, at(2026, 3, 10, 10, 0, 1), true},
        {"hourly, before 3599.964 s", 0, 60, last, last + 3599.96 * kSecond, false},
        {"hourly, after 3599.964 s (before 3600)", 0, 60, last, last + 3599.97 * kSecond, true},
        {"other 10 min, before 599.994 s", 4, 10, last, last + 599.99 * kSecond, false},
        {"other 10 min, after 599.994 s (before 600)", 4, 10, last, last + 599.999 * kSecond, true},
        {"weekly, six days later", 2, 60, last, last + 6.5, false},
        {"weekly, eight days later", 2, 60, last, last + 8, true},
        {"monthly, 29 days later", 3, 60, last, last + 29.5, false},
        {"monthly, 31 days later", 3, 60, last, last + 31, true},
        {"never run", 1, 60, 0.0, last, true},
    };
    for (const Case& c : cases) {
        Settings s;
        s.optimizeTaskOn = true;
        s.optimizeTaskPeriod = quint8(c.kind);
        s.optimizeTaskMinutes = c.minutes;
        s.optimizeTaskLastRun = c.lastRun;
        EXPECT_EQ(plannerTaskDue(s, PlannerTask::Optimize, c.now), c.due) << c.what;
        // The same overdue times must give false once the task is switched off, so the switch
        // outranks the period.
        s.optimizeTaskOn = false;
        EXPECT_FALSE(plannerTaskDue(s, PlannerTask::Optimize, c.now)) << c.what << " (disabled)";
    }
}

// The flags hold what is on screen now, while the text lists keep every text in order, so a test
// can check each step of a countdown.
struct FakeView : PlannerView {
    bool notice = false;
    QStringList tasks;
    QStringList noticeTexts;
    bool shut = false;
    QStringList shutTexts;
    void showNotice(const QStringList& due) override
    {
        notice = true;
        tasks = due;
    }
    void hideNotice() override { notice = false; }
    void setNoticeText(const QString& text) override { noticeTexts << text; }
    void showShutdown(bool shown) override { shut = shown; }
    void setShutdownText(const QString& text) override { shutTexts << text; }
};

// Each task notes its name before it fails or gives up, so ran tells which tasks were started, not
// which succeeded.
struct FakeTasks : PlannerTasks {
    QStringList ran;
    bool stopPoints = false;
    bool throwOptimize = false;
    bool optimizeGivesUp = false;  // its wait gives up: the program is ending
    bool backupTask(QString*) override
    {
        ran << "backup";
        return true;
    }
    bool cleanupTask(QString*) override
    {
        ran << "cleanup";
        return true;
    }
    bool optimizeTask(QString*) override
    {
        ran << "optimize";
        if (throwOptimize)
            throw std::runtime_error("table locked");
        if (optimizeGivesUp) {
            // Giving up is a state outside this object, and it outlives the call. The planner has
            // to look at it to tell this false from an ordinary failure.
            NestedWaits::giveUp();
            return false;
        }
        return true;
    }
    bool controlPointsTask(bool* stopped, QString*) override
    {
        // A stop is told through the flag alone: the task still returns true, so the return value
        // does not show that the work is incomplete.
        ran << "points";
        *stopped = stopPoints;
        return true;
    }
    bool mileageTask(QString*) override
    {
        ran << "mileage";
        return true;
    }
};

// Every task starts with the same last run and the clock stands one day and one second later, just
// past a daily period. Enabling a task is therefore enough to make it due at the first tick.
class PlannerTest : public ::testing::Test {
protected:
    PlannerTest() : shutdown(app, &power)
    {
        fakeShutdown.attach(shutdown);
        fakeShutdown.calls.endProcess = [this] { ++ended; };
        app.seams.shell.save_params.set([this] { ++saves; });
        planner.setClock([this] { return now; });
        planner.setView(&view);
        const double last = at(2026, 3, 9, 10, 0);
        for (int t = 0; t < kPlannerTaskCount; ++t)
            *plannerTaskRows(app.settings, PlannerTask(t)).lastRun = last;
        now = at(2026, 3, 10, 10, 0, 1);
    }

    void enable(PlannerTask task) { *plannerTaskRows(app.settings, task).on = true; }
    // The clock moves after the handler, so everything done in one tick sees the same time. Tests
    // that check a last run must save now before they call this.
    void tick()
    {
        planner.tmCalendarTimer();
        now += kSecond;
    }
    QStringList log() const { return app.statusLog.model()->stringList(); }

    // The order of the members matters: shutdown takes app and power, and the planner takes app,
    // tasks and shutdown, so each is built after what it refers to and destroyed before it.
    App app;
    test::FakePowerOff power;
    test::FakeShutdown fakeShutdown;
    Shutdown shutdown;
    FakeTasks tasks;
    FakeView view;
    MaintenancePlanner planner{app, tasks, shutdown};
    double now = 0;
    int saves = 0;
    int ended = 0;
};

// The tasks are enabled in the opposite order to show that the list and the run follow the
// planner's order, not the order of enabling.
TEST_F(PlannerTest, TwoDueTasksAreListedInOrderCountedDownAndRunInOrder)
{
    enable(PlannerTask::Optimize);
    enable(PlannerTask::Backup);
    planner.startCalendar();
    EXPECT_TRUE(planner.calendarTimer().isActive());
    tick();
    ASSERT_TRUE(view.notice);
    EXPECT_EQ(view.tasks, (QStringList{restr(783), restr(785)}));
    EXPECT_EQ(view.noticeTexts.last(), restr(788));
    EXPECT_EQ(planner.plannerCountdown(), 30);
    // The first tick showed the notice with 30 left. These 29 ticks show 29 down to 1 and the next
    // shows 0, so an untouched notice runs its tasks at the 31st tick.
    for (int left = 29; left >= 1; --left) {
        tick();
        EXPECT_EQ(view.noticeTexts.last(), restr(789) + " " + QString::number(left) + " " + restr(790));
        EXPECT_TRUE(tasks.ran.isEmpty()) << left;
    }
    const double runAt = now;
    tick();  // shows 0 and runs
    EXPECT_EQ(view.noticeTexts.last(), restr(789) + " 0 " + restr(790));
    EXPECT_FALSE(view.notice);
    EXPECT_EQ(tasks.ran, (QStringList{"backup", "optimize"}));
    // Both tasks get the same stamp, because the clock stands still during the tick that runs
    // them.
    EXPECT_DOUBLE_EQ(app.settings.backupTaskLastRun, runAt);
    EXPECT_DOUBLE_EQ(app.settings.optimizeTaskLastRun, runAt);
    EXPECT_TRUE(planner.done(PlannerTask::Backup));
    EXPECT_GE(saves, 2);
    EXPECT_TRUE(planner.calendarTimer().isActive());
    // Nothing is due any more.
    tick();
    EXPECT_FALSE(view.notice);
    EXPECT_EQ(tasks.ran.size(), 2);
}

// The button only shortens the wait; the run itself belongs to the timer handler, so nothing has
// started when the click returns.
TEST_F(PlannerTest, RunNowStartsTheTasksAtTheNextTick)
{
    enable(PlannerTask::Cleanup);
    tick();
    ASSERT_TRUE(view.notice);
    planner.btShedStartClick();
    EXPECT_TRUE(tasks.ran.isEmpty());
    tick();
    EXPECT_EQ(tasks.ran, QStringList{"cleanup"});
    // The cleanup's start and end go to the status log with date and time.
    const QStringList lines = log();
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[lines.size() - 2].startsWith("2026-03-10 10:00:")) << lines[lines.size() - 2].toStdString();
    EXPECT_TRUE(lines[lines.size() - 2].endsWith(restr(791)));
    EXPECT_TRUE(lines.last().endsWith(restr(792)));
}

TEST_F(PlannerTest, CancelMovesTheDueTasksOnAndLogsOneLineEach)
{
    enable(PlannerTask::Backup);
    enable(PlannerTask::Mileage);
    enable(PlannerTask::Optimize);
    // No time has passed since this last run, so the task is enabled but not due. Cancelling must
    // neither move it nor log a line for it.
    app.settings.optimizeTaskLastRun = now;  // not due
    planner.startCalendar();
    tick();
    ASSERT_TRUE(view.notice);
    const double cancelAt = now;
    planner.btShedClick();
    EXPECT_FALSE(view.notice);
    EXPECT_DOUBLE_EQ(app.settings.backupTaskLastRun, cancelAt);
    EXPECT_DOUBLE_EQ(app.settings.mileageTaskLastRun, cancelAt);
    EXPECT_EQ(log(), (QStringList{restr(954), restr(958)}));
    EXPECT_TRUE(planner.calendarTimer().isActive());
    // Forty ticks are more than the 31 from a notice to its run, so a countdown that survived the
    // cancel would show up here.
    for (int i = 0; i < 40; ++i)
        tick();
    EXPECT_TRUE(tasks.ran.isEmpty());
    EXPECT_FALSE(view.notice);
}

TEST_F(PlannerTest, PowerOffAtTheTickThatShowsZero)
{
    enable(PlannerTask::Backup);
    app.settings.shutdownAfterTasks = true;
    tick();
    planner.btShedStartClick();
    tick();
    ASSERT_EQ(tasks.ran, QStringList{"backup"});
    EXPECT_TRUE(view.shut);
    EXPECT_TRUE(planner.shutTimer().isActive());
    EXPECT_FALSE(planner.calendarTimer().isActive());
    // The first call shows 60, not 59, so zero comes at the 61st call, and the power must stay on
    // until then.
    for (int shown = 60; shown >= 1; --shown) {
        planner.tmShutTimer();
        EXPECT_EQ(view.shutTexts.last(), restr(846) + " " + QString::number(shown) + " " + restr(847));
        EXPECT_EQ(power.calls(), 0) << shown;
    }
    planner.tmShutTimer();
    EXPECT_EQ(view.shutTexts.last(), restr(846) + " 0 " + restr(847));
    EXPECT_EQ(power.calls(), 1);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(planner.shutTimer().isActive());
    // A late timer call after zero must not switch the power off a second time.
    planner.tmShutTimer();
    EXPECT_EQ(power.calls(), 1);
}

TEST_F(PlannerTest, CancellingThePowerOffGoesBackToWatching)
{
    enable(PlannerTask::Backup);
    app.settings.shutdownAfterTasks = true;
    tick();
    planner.btShedStartClick();
    tick();
    ASSERT_TRUE(view.shut);
    planner.btShutClick();
    EXPECT_FALSE(view.shut);
    EXPECT_FALSE(planner.shutTimer().isActive());
    EXPECT_TRUE(planner.calendarTimer().isActive());
    // Cancelling also clears the done marks, so this finished run cannot count towards a later
    // power-off.
    EXPECT_FALSE(planner.done(PlannerTask::Backup));
    EXPECT_EQ(power.calls(), 0);
}

// Power-off needs every task of the run to be done. Backup is, but the stopped task is not, so the
// planner goes back to watching.
TEST_F(PlannerTest, AStoppedControlPointsTaskIsNotDoneSoNoPowerOff)
{
    enable(PlannerTask::Backup);
    enable(PlannerTask::ControlPoints);
    app.settings.shutdownAfterTasks = true;
    tasks.stopPoints = true;
    tick();
    planner.btShedStartClick();
    tick();
    EXPECT_EQ(tasks.ran, (QStringList{"backup", "points"}));
    EXPECT_FALSE(planner.done(PlannerTask::ControlPoints));
    EXPECT_TRUE(log().last().endsWith(restr(794)));
    EXPECT_FALSE(view.shut);
    EXPECT_FALSE(planner.shutTimer().isActive());
    EXPECT_TRUE(planner.calendarTimer().isActive());
    EXPECT_EQ(power.calls(), 0);
}

// An exception stays inside its own task: its text goes to the error log and the next task still
// starts. The last run is stamped all the same, otherwise the failing task would be due again at
// the very next tick.
TEST_F(PlannerTest, AThrowingTaskIsLoggedComesAgainLaterAndTheRestStillRun)
{
    enable(PlannerTask::Optimize);
    enable(PlannerTask::Mileage);
    tasks.throwOptimize = true;
    planner.startCalendar();
    tick();
    planner.btShedStartClick();
    const double runAt = now;
    tick();
    EXPECT_EQ(tasks.ran, (QStringList{"optimize", "mileage"}));
    EXPECT_TRUE(planner.calendarTimer().isActive());
    EXPECT_DOUBLE_EQ(app.settings.optimizeTaskLastRun, runAt);
    ASSERT_EQ(app.errorLog.entryCount(), 1);
    EXPECT_TRUE(app.errorLog.entry(0).contains("table locked")) << app.errorLog.entry(0).toStdString();
    EXPECT_FALSE(planner.done(PlannerTask::Optimize));
    // Not again at the next ticks: one period later.
    for (int i = 0; i < 5; ++i)
        tick();
    EXPECT_FALSE(view.notice);
    // One day alone would not be enough, as the comparison is strict; the extra second makes the
    // task due.
    now = runAt + 1 + kSecond;
    tick();
    EXPECT_TRUE(view.notice);
}

TEST_F(PlannerTest, ATaskWhoseWaitGaveUpEndsTheRunWithoutAFailure)
{
    enable(PlannerTask::Optimize);
    enable(PlannerTask::Mileage);
    tasks.optimizeGivesUp = true;
    const double lastRun = app.settings.optimizeTaskLastRun;
    tick();
    planner.btShedStartClick();
    // Taken after the click, so the comparisons below cover only what the run itself writes.
    const int savesBefore = saves;
    const QStringList logBefore = log();
    tick();
    const bool gaveUp = NestedWaits::givingUp();
    // The state is shared by the whole process, so it is cleared before the first check that could
    // leave the test and pass it on to later ones.
    NestedWaits::resume();
    ASSERT_TRUE(gaveUp);
    // The next task is not started, nothing is logged as failed and
    // nothing more is written while the program is ending.
    EXPECT_EQ(tasks.ran, QStringList{"optimize"});
    EXPECT_EQ(app.errorLog.entryCount(), 0);
    EXPECT_EQ(log(), logBefore);
    EXPECT_EQ(saves, savesBefore);
    // The old last run stays, so the unfinished task is still due when the program next looks.
    EXPECT_DOUBLE_EQ(app.settings.optimizeTaskLastRun, lastRun);
    // A finished run switches this timer on by itself, even when startCalendar was not called, so
    // a timer that is off shows that this step was left out.
    EXPECT_FALSE(planner.calendarTimer().isActive());
}

// startCalendar works both ways: it also stops a timer already running when no task is enabled.
TEST_F(PlannerTest, NoTaskEnabledLeavesTheTimerOff)
{
    planner.calendarTimer().start();
    planner.startCalendar();
    EXPECT_FALSE(planner.calendarTimer().isActive());
    enable(PlannerTask::Mileage);
    planner.startCalendar();
    EXPECT_TRUE(planner.calendarTimer().isActive());
}

}  // namespace
}  // namespace corvane
