// The completed runs and the service plans in the whole program on a real
// database: the page "Завершенные расписания" lists runs sharing a start as
// separate rows, a click evaluates the run of that row even after the
// filters changed, deleting removes exactly the checked runs (and nothing
// without the right), the window of positions is the run's in stored time,
// and the report over the checked runs fills its table. The plans: an item
// added through the calendar, the reminder panel and its text, completion.
#include "analysis/windows/completed_runs_page.h"
#include "app/completed_runs_wiring.h"
#include "app/service_plans_wiring.h"
#include "app/schedule_runs_wiring.h"
#include "app/schedules_wiring.h"
#include "monitor/windows/tfmaddplan.h"
#include "monitor/windows/tfmplancomplete.h"
#include "monitor/windows/schedule_panel.h"
#include "monitor/windows/tfmschedulegroup.h"
#include "shell/daycount.h"
#include "tests/app/wired_program_fixture.h"
#include "tests/support/run_events.h"
#include "tests/support/table_lock.h"
#include "tests/support/test_caps.h"
#include "tests/support/write_wait_told.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <functional>

namespace corvane {
namespace CORVANE_TU {

// The put-on dialog's and the schedule panel's questions: what they were
// shown, answered with "Cancel".
struct RecordingRunsAsk : RunsAsk {
    QStringList schedules;
    bool askPutOn(PutOnChoice&, const QStringList&, const QVector<ScheduleGroupChoice>& groups, bool, double) override
    {
        for (const ScheduleGroupChoice& g : groups)
            for (const ScheduleChoice& c : g.schedules)
                schedules << c.name;
        return false;
    }
    bool askTakeOff(double, bool, double*) override { return false; }
    bool askComment(QString*) override { return false; }
    bool askPassTime(double*) override { return false; }
};
struct RecordingScheduleAsk : ScheduleAsk {
    QStringList shown;
    bool askSchedule(ScheduleRow& row, const QVector<ScheduleGroup>&) override
    {
        shown << row.name;
        return false;
    }
    bool askPoint(SchedulePoint& p, bool, double, double) override
    {
        shown << p.name;
        return false;
    }
    bool askStop(ScheduleStop& s, double, double) override
    {
        shown << s.name;
        return false;
    }
    void showGroups() override {}
};

class CompletedRunsProgram : public test::WiredProgramTest {
protected:
    CompletedRunsProgram() : WiredProgramTest(QStringLiteral("cruns")) {}

    void SetUp() override
    {
        WiredProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        app().session.tzOffset = 0;
        app().settings.seasonalTime = false;
        shown.clear();
        ScheduleStore& store = wired()->schedules().store;
        ScheduleRow row;
        row.name = QStringLiteral("Маршрут 1");
        row.idGroup = store.addGroup(QStringLiteral("Город"));
        schedule = store.addSchedule(row);
        ASSERT_GT(schedule, 0);
        SchedulePoint a;
        a.name = QStringLiteral("Депо");
        a.time = QTime(8, 0);
        SchedulePoint b;
        b.name = QStringLiteral("Рынок");
        b.time = QTime(12, 0);
        b.lat = 0.01;
        b.race = true;
        ASSERT_TRUE(store.appendPoint(schedule, a));
        ASSERT_TRUE(store.appendPoint(schedule, b));
        page = wired()->completedRuns().page();
        ASSERT_NE(page, nullptr);
        page->dtDate1->setDate(QDate(2024, 3, 4));
        page->dtTime1->setTime(QTime(0, 0));
        page->dtDate2->setDate(QDate(2024, 3, 8));
        page->dtTime2->setTime(QTime(0, 0));
    }

    qint64 addRun(qint32 idObj, const QString& name, const QString& start, const QString& stop)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("INSERT INTO schedule_objects (id_obj, name_obj, start_time, stop_time, user_start, "
                                 "user_stop, active, id_schedule, name_schedule) VALUES (?, ?, ?, ?, 'u1', 'u2', "
                                 "FALSE, ?, 'Маршрут 1')"));
        q.addBindValue(idObj);
        q.addBindValue(name);
        q.addBindValue(start);
        q.addBindValue(stop);
        q.addBindValue(schedule);
        EXPECT_TRUE(q.exec());
        return q.lastInsertId().toLongLong();
    }
    void addPosition(qint32 idObj, const QString& date, const QString& time, double lat)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, lon, speed, message, starter) "
                                 "VALUES (?, ?, ?, ?, 0, 20, 255, 0)"));
        q.addBindValue(idObj);
        q.addBindValue(date);
        q.addBindValue(time);
        q.addBindValue(lat);
        ASSERT_TRUE(q.exec());
    }
    qint64 count(const QString& sql)
    {
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(sql) && q.next()) << sql.toStdString();
        return q.value(0).toLongLong();
    }
    // Lists the runs of the filters and waits for the list.
    void list()
    {
        page->tbSelSched->click();
        ASSERT_TRUE(test::runEventsUntil([&] { return !page->listRead().isReading(); }));
    }
    // Selects a listed run and waits for its evaluation.
    void select(int row)
    {
        page->lvRaces->setCurrentItem(page->lvRaces->topLevelItem(row));
        ASSERT_TRUE(test::runEventsUntil([&] { return !page->runRead().isReading(); }));
    }

    qint64 schedule = 0;
    CompletedRunsPage* page = nullptr;
};

TEST_F(CompletedRunsProgram, RunsSharingAStartAreRowsOfTheirOwnAndAClickEvaluatesTheClickedRun)
{
    EXPECT_TRUE(wired()->schedules().panel()->pageCompleted->isAncestorOf(page));
    const qint64 r1 = addRun(8, QStringLiteral("8: ЗИЛ"), "2024-03-05 07:00:00", "2024-03-05 13:00:00");
    const qint64 r2 = addRun(7, QStringLiteral("7: Газель"), "2024-03-05 07:00:00", "2024-03-05 13:00:00");
    addPosition(7, "2024-03-05", "08:01:00", 0);
    addPosition(7, "2024-03-05", "12:10:00", 0.01);

    list();
    ASSERT_EQ(page->lvRaces->topLevelItemCount(), 2);
    EXPECT_EQ(page->listed()[0].id, r1);
    EXPECT_EQ(page->lvRaces->topLevelItem(0)->text(2), QStringLiteral("05-03-2024 07:00:00: u1"));
    EXPECT_EQ(page->lvRaces->topLevelItem(0)->text(3), QStringLiteral("05-03-2024 13:00:00: u2"));

    // The grouping changes after the listing: row 1 is still run r2.
    page->rbRaces->button(1)->setChecked(true);
    select(1);
    EXPECT_EQ(page->reportRun().run.id_run, r2);
    ASSERT_EQ(page->lvRacPoints->topLevelItemCount(), 2);
    EXPECT_EQ(page->lvRacPoints->topLevelItem(0)->text(2), QStringLiteral("08:01:00"));
    EXPECT_EQ(page->lvRacPoints->topLevelItem(1)->text(2), QStringLiteral("12:10:00"));
    EXPECT_EQ(page->valueLabels[1]->text(), QStringLiteral("Маршрут 1"));
    EXPECT_EQ(page->valueLabels[6]->text(), QStringLiteral("1 / 1"));
    EXPECT_EQ(page->reportHeaderLines().value(0), QStringLiteral("Гос.номер авто: "));

    // The other run has no positions: both points not passed.
    select(0);
    EXPECT_EQ(page->lvRacPoints->topLevelItem(0)->text(2), QStringLiteral("---"));
    EXPECT_EQ(page->valueLabels[3]->text(), QStringLiteral("00:00:00"));

    // The report over the checked runs: rows in list order, numbered.
    page->AdvGlowButton44Click(0);
    page->TeItem16Click(-1);  // the table only
    ASSERT_TRUE(test::runEventsUntil([&] { return !page->readingCheckedRuns(); }));
    ASSERT_EQ(page->checkedRunsGrid().rowCount(), 3);
    EXPECT_EQ(page->checkedRunsGrid().cell(1, 0), QStringLiteral("1"));
    EXPECT_EQ(page->checkedRunsGrid().cell(1, 3), QStringLiteral("00:00:00"));
    EXPECT_EQ(page->checkedRunsGrid().cell(2, 0), QStringLiteral("2"));
    EXPECT_EQ(page->checkedRunsGrid().cell(2, 3), QStringLiteral("05-03-2024 08:01:00"));
    EXPECT_EQ(page->checkedRunsGrid().cell(2, 6), QStringLiteral("1/1"));
    EXPECT_FALSE(page->paRep->isVisible());
}

// The checked runs are read in a worker: with a table they read held by
// another workstation the window's thread goes on, the progress shows and
// the report's controls are off; the grid, built on the answer, is the one
// the reading on the main connection gives.
TEST_F(CompletedRunsProgram, TheCheckedRunsAreReadWhileTheWindowGoesOn)
{
    addRun(8, QStringLiteral("8: ЗИЛ"), "2024-03-05 07:00:00", "2024-03-05 13:00:00");
    addRun(7, QStringLiteral("7: Газель"), "2024-03-05 07:00:00", "2024-03-05 13:00:00");
    addRun(7, QStringLiteral("7: Газель"), "2024-03-06 07:00:00", "2024-03-06 10:00:00");
    addPosition(7, "2024-03-05", "08:01:00", 0);
    addPosition(7, "2024-03-05", "12:10:00", 0.01);
    addPosition(7, "2024-03-06", "07:30:00", 0);
    list();
    ASSERT_EQ(page->lvRaces->topLevelItemCount(), 3);
    page->AdvGlowButton44Click(0);

    // What reading on the main connection gives (the page's former way).
    CompletedRunsWiring& host = wired()->completedRuns();
    ReportGrid expected;
    expected.columns = 11;
    expected.addRow(checkedRunsTitle());
    int number = 0;
    for (const CompletedRun& listed : page->listed()) {
        const std::optional<CompletedRun> run = host.store().run(listed.id);
        ASSERT_TRUE(run);
        RunEvaluationInput in = host.store().load(*run, host.readSettings());
        in.litres = &host;
        expected.addRow(checkedRunRow(++number, in, evaluateRun(in, RunCounting::CheckedRuns)));
    }

    auto lock = std::make_unique<test::TableLock>(wired()->completedRuns().runsConnection(), QStringLiteral("LOCK TABLES schedule_kvit WRITE"), 60000);
    ASSERT_TRUE(lock->locked());
    page->TeItem16Click(-1);
    EXPECT_TRUE(page->readingCheckedRuns());
    EXPECT_FALSE(page->paRep->isHidden());
    EXPECT_FALSE(page->btReport->isEnabled());
    EXPECT_FALSE(page->btDelSelSched->isEnabled());
    test::PostedEvents events;
    events.post();
    test::runEventsFor(300);
    EXPECT_EQ(events.ran, 1);
    EXPECT_TRUE(page->readingCheckedRuns());
    EXPECT_EQ(page->checkedRunsGrid().rowCount(), 0);
    lock->release();
    ASSERT_TRUE(test::runEventsUntil([&] { return !page->readingCheckedRuns(); }));
    EXPECT_EQ(page->checkedRunsGrid().rows, expected.rows);
    EXPECT_EQ(page->pbRep->value(), 3);
    EXPECT_TRUE(page->paRep->isHidden());
    EXPECT_TRUE(page->btReport->isEnabled());
    EXPECT_TRUE(page->btDelSelSched->isEnabled());
}

// The host going (the program's end) stops the reading; its answer is
// dropped.
TEST_F(CompletedRunsProgram, ACancelledReadingBuildsNothing)
{
    addRun(7, QStringLiteral("7: Газель"), "2024-03-05 07:00:00", "2024-03-05 13:00:00");
    list();
    page->AdvGlowButton44Click(0);
    auto lock = std::make_unique<test::TableLock>(wired()->completedRuns().runsConnection(), QStringLiteral("LOCK TABLES schedule_kvit WRITE"), 60000);
    ASSERT_TRUE(lock->locked());
    page->TeItem16Click(-1);
    ASSERT_TRUE(page->readingCheckedRuns());
    page->cancelCheckedRuns();
    EXPECT_FALSE(page->readingCheckedRuns());
    EXPECT_TRUE(page->btReport->isEnabled());
    lock->release();
    test::runEventsFor(500);
    EXPECT_EQ(page->checkedRunsGrid().rowCount(), 0);
    // A new report is taken after it.
    page->TeItem16Click(-1);
    ASSERT_TRUE(test::runEventsUntil([&] { return !page->readingCheckedRuns(); }));
    EXPECT_EQ(page->checkedRunsGrid().rowCount(), 2);
}

TEST_F(CompletedRunsProgram, DeletingRemovesExactlyTheCheckedRunsAndNothingWithoutTheRight)
{
    const qint64 r1 = addRun(7, QStringLiteral("7: Газель"), "2024-03-05 07:00:00", "2024-03-05 13:00:00");
    const qint64 r2 = addRun(8, QStringLiteral("8: ЗИЛ"), "2024-03-05 07:00:00", "2024-03-05 13:00:00");
    const qint64 r3 = addRun(7, QStringLiteral("7: Газель"), "2024-03-06 07:00:00", "2024-03-06 13:00:00");
    list();
    ASSERT_EQ(page->lvRaces->topLevelItemCount(), 3);
    page->AdvGlowButton44Click(0);
    page->lvRaces->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    page->AdvGlowButton44Click(2);  // inverted: only row 1 checked
    EXPECT_EQ(page->lvRaces->topLevelItem(1)->checkState(0), Qt::Checked);
    page->AdvGlowButton44Click(2);  // back: rows 0 and 2

    // A user without the right gets the refusal only.
    Rights none;
    none.fill(QStringLiteral("1"));
    none[RightDeleteSchedule - 1] = QStringLiteral("0");
    ASSERT_EQ(app().users.addUser(QStringLiteral("oper"), QStringLiteral("p"), none, {}), UserEdit::Done);
    const int admin = app().users.current();
    app().users.logIn(app().users.count() - 1);
    shown.clear();
    page->btDelSelSched->click();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("недоступна"))) << shown[0].text.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM schedule_objects")), 3);

    app().users.logIn(admin);
    shown.clear();
    page->btDelSelSched->click();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].title, QStringLiteral("Вы уверены?"));
    ASSERT_TRUE(test::runEventsUntil([&] { return page->writes().pending() == 0; }));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM schedule_objects")), 1);
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT id FROM schedule_objects")) && q.next());
    EXPECT_EQ(q.value(0).toLongLong(), r2);
    ASSERT_TRUE(test::runEventsUntil([&] { return !page->listRead().isReading(); }));
    EXPECT_EQ(page->lvRaces->topLevelItemCount(), 1);
    Q_UNUSED(r1);
    Q_UNUSED(r3);
}

// With the zone three hours west (tzOffset -3 h) the window is the run's
// stored time: a position two hours before the start is not judged, one a
// minute after it is.
TEST_F(CompletedRunsProgram, ThePositionWindowIsTheRunInStoredTime)
{
    const qint64 id = addRun(7, QStringLiteral("7: Газель"), "2024-03-05 07:59:00", "2024-03-05 13:00:00");
    // Local = stored - tzOffset: stored 04:59 is local 07:59.
    addPosition(7, "2024-03-05", "03:00:00", 0);   // local 06:00, two hours before S
    addPosition(7, "2024-03-05", "05:00:00", 0);   // local 08:00, one minute after S
    RunReadSettings s;
    s.tzOffset = -3.0 / 24;
    const std::optional<CompletedRun> run = wired()->completedRuns().store().run(id);
    ASSERT_TRUE(run.has_value());
    const RunEvaluationInput in = wired()->completedRuns().store().load(*run, s);
    ASSERT_EQ(in.positions.size(), 1);
    EXPECT_NEAR(in.positions[0].time, EncodeDate(2024, 3, 5) + 8.0 / 24, 1e-9);
    const RunEvaluation e = evaluateRun(in, RunCounting::SingleRun);
    EXPECT_EQ(e.run.points[0].status, SchedOnTime);
}

TEST_F(CompletedRunsProgram, PlansAddedThroughTheCalendarRemindAndComplete)
{
    ServicePlansWiring& plans = wired()->plans();
    ASSERT_NE(plans.panel(), nullptr);
    EXPECT_FALSE(plans.panel()->isVisible());
    // Nothing due: the reminder does nothing.
    plans.vplan();
    ASSERT_TRUE(test::runEventsUntil([&] { return !plans.reminderRead().isReading(); }));
    EXPECT_FALSE(plans.panel()->isVisible());

    auto* add = app().window<TfmAddPlan>(u"fmAddPlan");
    auto* complete = app().window<TfmPlanComplete>(u"fmPlanComplete");
    ASSERT_NE(add, nullptr);
    TfmPlan* window = app().window<TfmPlan>(u"fmPlan");
    ASSERT_NE(window, nullptr);
    int step = 0;
    window->execDialog = [&](QDialog& d) {
        if (&d == add) {
            // An object that is not loaded still gets its item.
            add->cbObjects->addItem(QStringLiteral("7: Газель"));
            add->cbObjects->setCurrentIndex(add->cbObjects->count() - 1);
            add->Memo->setPlainText(QStringLiteral("ТО-1 \"срочно\""));
            add->chDate->setChecked(true);
            add->dp->setDate(fromDayCount(Now()).date().addDays(-1));
            return add->TeButton151Click();
        }
        if (&d == complete) {
            complete->tmComplete->setTime(complete->tmComplete->time().addSecs(60));
            return complete->TeButton151Click();
        }
        return false;
    };
    plans.showCalendar = [&](TfmPlan& w) {
        w.FormShow();
        if (step++ == 0)
            w.TeButton26Click();
    };
    plans.btCalClick();
    ASSERT_TRUE(test::runEventsUntil([&] {
        return window->writes().pending() == 0 && !window->listRead().isReading()
            && !plans.reminderRead().isReading();
    }));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM s_plan WHERE conditions=2 AND stats=0")), 1);
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT descriptions FROM s_plan")) && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("ТО-1 \"срочно\""));
    // Overdue by a day: the panel with its text.
    EXPECT_TRUE(plans.panel()->isVisible());
    EXPECT_EQ(plans.counts().overdue, 1);
    EXPECT_TRUE(plans.mePlan->toPlainText().contains(QStringLiteral("просроченные (1)")));
    ASSERT_EQ(window->itemRows().size(), 1);
    EXPECT_TRUE(window->itemRows()[0]->text(5).contains(QStringLiteral("пропущено1дней")));

    plans.btCloPlanClick();
    EXPECT_FALSE(plans.panel()->isVisible());

    // Completed: nothing is due any more.
    window->lvItemClick(window->itemRows()[0]);
    window->AdvGlowButton2Click();
    ASSERT_TRUE(test::runEventsUntil([&] { return window->writes().pending() == 0; }));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM s_plan WHERE stats=1")), 1);
    plans.vplan();
    ASSERT_TRUE(test::runEventsUntil([&] { return !plans.reminderRead().isReading(); }));
    EXPECT_EQ(plans.counts().overdue, 0);
}

// The calendar's, the schedule groups' and the completed runs' writes with
// their table held by another workstation (a read lock: the windows still
// read, writes wait): the command comes back at once and the window keeps
// turning, the status bar's notice names the table while the write waits
// and goes when it lands; then the row is stored, the window shows it and
// nothing was said to have failed.
TEST_F(CompletedRunsProgram, WritesOnAHeldTableWaitOffTheWindowAreToldAndLandWhenTheTableIsFree)
{
    auto* notice = form1()->findChild<QLabel*>(QStringLiteral("statusWriteWait"));
    ASSERT_NE(notice, nullptr);
    ServicePlansWiring& plans = wired()->plans();
    auto* calendar = app().window<TfmPlan>(u"fmPlan");
    auto* add = app().window<TfmAddPlan>(u"fmAddPlan");
    auto* complete = app().window<TfmPlanComplete>(u"fmPlanComplete");
    auto* groups = app().window<TfmScheduleGroup>(u"fmScheduleGroup");
    ASSERT_TRUE(calendar && add && complete && groups);
    calendar->execDialog = [&](QDialog& d) {
        if (&d == add) {
            add->cbObjects->addItem(QStringLiteral("7: Газель"));
            add->cbObjects->setCurrentIndex(add->cbObjects->count() - 1);
            add->Memo->setPlainText(QStringLiteral("ТО-3"));
            add->chDate->setChecked(true);
            add->dp->setDate(fromDayCount(Now()).date().addDays(5));
            return add->TeButton151Click();
        }
        return &d == complete && complete->TeButton151Click();
    };
    groups->askName = [](QString& name) {
        name = name.isEmpty() ? QStringLiteral("Пригород") : name + QStringLiteral(" 2");
        return true;
    };
    addRun(7, QStringLiteral("7: Газель"), "2024-03-05 07:00:00", "2024-03-05 13:00:00");
    QTimer tick;
    int ticks = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(20);
    const auto planRows = [&] { return calendar->itemRows().size(); };
    const auto groupNames = [&] {
        QStringList out;
        for (int i = 0; i < groups->lv->topLevelItemCount(); ++i)
            out << groups->lv->topLevelItem(i)->text(1);
        return out;
    };
    const auto selectGroup = [&](const QString& name) {
        for (int i = 0; i < groups->lv->topLevelItemCount(); ++i)
            if (groups->lv->topLevelItem(i)->text(1) == name)
                groups->lv->setCurrentItem(groups->lv->topLevelItem(i));
    };
    struct Case {
        const char* command;
        const char* table;
        std::function<void()> run;
        std::function<bool()> stored;
        std::function<bool()> shown;
        std::function<bool()> busy;  // a write of the window not landed, or a read under way
    };
    const auto calendarBusy = [&] { return calendar->writes().pending() > 0 || calendar->listRead().isReading(); };
    const auto groupsBusy = [&] { return groups->writes().pending() > 0 || groups->listRead().isReading(); };
    const Case cases[] = {
        {"plan added", "s_plan", [&] { calendar->TeButton26Click(); },
         [&] { return count(QStringLiteral("SELECT COUNT(*) FROM s_plan WHERE descriptions='ТО-3'")) == 1; },
         [&] { return planRows() == 1; }, calendarBusy},
        {"plan completed", "s_plan",
         [&] {
             calendar->lvItemClick(calendar->itemRows()[0]);
             calendar->AdvGlowButton2Click();
         },
         [&] { return count(QStringLiteral("SELECT COUNT(*) FROM s_plan WHERE stats=1")) == 1; },
         [&] { return planRows() == 1; }, calendarBusy},
        {"plans deleted", "s_plan",
         [&] {
             calendar->TeButton151Click(1);
             calendar->TeButton181Click();
         },
         [&] { return count(QStringLiteral("SELECT COUNT(*) FROM s_plan")) == 0; },
         [&] { return planRows() == 0 && calendar->pa->isHidden(); }, calendarBusy},
        {"group added", "schedule_groups", [&] { groups->addClick(); },
         [&] { return count(QStringLiteral("SELECT COUNT(*) FROM schedule_groups WHERE name='Пригород'")) == 1; },
         [&] { return groupNames().contains(QStringLiteral("Пригород")); }, groupsBusy},
        {"group renamed", "schedule_groups",
         [&] {
             selectGroup(QStringLiteral("Пригород"));
             groups->editClick();
         },
         [&] { return count(QStringLiteral("SELECT COUNT(*) FROM schedule_groups WHERE name='Пригород 2'")) == 1; },
         [&] { return groupNames().contains(QStringLiteral("Пригород 2")); }, groupsBusy},
        {"group deleted", "schedule_groups",
         [&] {
             selectGroup(QStringLiteral("Пригород 2"));
             groups->delClick();
         },
         [&] { return count(QStringLiteral("SELECT COUNT(*) FROM schedule_groups WHERE name LIKE 'Пригород%'")) == 0; },
         [&] { return !groupNames().isEmpty() && !groupNames().contains(QStringLiteral("Пригород 2")); }, groupsBusy},
        {"completed runs deleted", "schedule_objects",
         [&] {
             page->AdvGlowButton44Click(0);
             page->btDelSelSched->click();
         },
         [&] { return count(QStringLiteral("SELECT COUNT(*) FROM schedule_objects")) == 0; },
         [&] { return page->lvRaces->topLevelItemCount() == 0; },
         [&] { return page->writes().pending() > 0 || page->listRead().isReading(); }},
    };
    calendar->show();
    groups->show();
    list();
    ASSERT_EQ(page->lvRaces->topLevelItemCount(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(test::runEventsUntil([&] { return !calendarBusy() && !groupsBusy(); }));
        shown.clear();
        const int logged = int(logLines().size());
        test::TableLock lock(plans.planConnection(), QStringLiteral("LOCK TABLES %1 READ").arg(QLatin1String(c.table)),
                             testCapMs(kHangCapMs));
        ASSERT_TRUE(lock.locked());
        ticks = 0;
        c.run();
        ASSERT_NO_FATAL_FAILURE(test::expectWriteWaitTold(notice, QLatin1String(c.table), lock, ticks));
        // Not landed (the table is not read meanwhile: a read queues behind
        // the waiting write).
        EXPECT_TRUE(c.busy());

        lock.release();
        ASSERT_TRUE(test::runEventsUntil([&] { return !c.busy(); }));
        ASSERT_TRUE(test::runEventsUntil([&] { return notice->isHidden(); }));
        EXPECT_TRUE(c.stored());
        EXPECT_TRUE(c.shown());
        // Only the deletion's question was asked; nothing failed.
        for (const BalloonMessage& m : shown)
            EXPECT_EQ(m.kind, BalloonKind::Confirmation) << m.text.toStdString();
        const QStringList after = logLines().mid(logged);
        for (const QString& line : after)
            EXPECT_FALSE(line.contains(QStringLiteral("Группа не")) || line.contains(QStringLiteral("не удалены")))
                << line.toStdString();
    }
    calendar->hide();
    groups->hide();
}

// The windows read their lists, and the commands what they show, on a
// worker. With the table held by another workstation each is on the screen
// at once saying that it reads (the window's thread ran no statement that
// waited for the table), says in the window and once in the log why its
// list is empty when the read gives up, and fills (or the command goes on)
// by itself once the table is free.
TEST_F(CompletedRunsProgram, ListsBehindAHeldTableOpenAtOnceSayWhyAndFillWhenItIsFree)
{
    ServicePlansWiring& plans = wired()->plans();
    PlanItem item;
    item.idObj = 7;
    item.descriptions = QStringLiteral("ТО-2");
    item.conditions = 2;
    item.dates = std::floor(Now()) + 10;
    ASSERT_GT(plans.store.add(item, Now()), 0);
    PlanItem overdue = item;
    overdue.descriptions = QStringLiteral("ТО-1");
    overdue.dates = std::floor(Now()) - 1;
    ASSERT_GT(plans.store.add(overdue, Now()), 0);
    auto* calendar = app().window<TfmPlan>(u"fmPlan");
    auto* groups = app().window<TfmScheduleGroup>(u"fmScheduleGroup");
    ASSERT_NE(calendar, nullptr);
    ASSERT_NE(groups, nullptr);
    SchedulePanel* panel = wired()->schedules().panel();
    ASSERT_NE(panel, nullptr);
    addRun(7, QStringLiteral("7: Газель"), "2024-03-05 07:00:00", "2024-03-05 13:00:00");
    // An open run for the runs page.
    QSqlQuery open(db());
    ASSERT_TRUE(open.exec(QStringLiteral("INSERT INTO schedule_objects (id_obj, name_obj, start_time, active, "
                                         "id_schedule, name_schedule) VALUES (8, '8: ЗИЛ', NOW(), TRUE, %1, "
                                         "'Маршрут 1')")
                              .arg(schedule)));
    ScheduleRunsWiring& runs = wired()->runs();
    ScheduleRunsPage* runsPage = runs.page();
    ASSERT_NE(runsPage, nullptr);
    RecordingRunsAsk runsAsk;
    runsPage->setAsk(&runsAsk);
    RecordingScheduleAsk scheduleAsk;
    panel->setAsk(&scheduleAsk);
    const auto treeTexts = [](QTreeWidget* list, int column) {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(column);
        return out;
    };
    // Before a command: the schedule and its second point selected, the
    // map elsewhere.
    const auto pickPoint = [&] {
        panel->selectSchedule(schedule);
        ASSERT_TRUE(test::runEventsUntil([&] { return !panel->isReading(); }));
        ASSERT_EQ(panel->lvSchedPoints->topLevelItemCount(), 2);
        panel->lvSchedPoints->setCurrentItem(panel->lvSchedPoints->topLevelItem(1));
        wired()->schedules().showOnMap(0, 0);
        scheduleAsk.shown.clear();
    };

    struct Case {
        const char* name;
        QString table;
        std::function<void()> prepare;  // before the table is held; none: nothing
        std::function<void()> open;
        QLabel* label;  // none: the reader has no list (the reminder)
        WindowRead* read;
        std::function<bool()> reading;  // any read of the window under way
        std::function<QStringList()> rows;  // what the list shows
        QString what;
        QStringList filled;
    };
    const Case cases[] = {
        {"service plans", QStringLiteral("s_plan"), nullptr, [&] { calendar->show(); }, calendar->lbRead,
         &calendar->listRead(), [&] { return calendar->listRead().isReading(); },
         [&] {
             QStringList out;
             for (QTreeWidgetItem* row : calendar->itemRows())
                 out << row->text(4);
             std::sort(out.begin(), out.end());
             return out;
         },
         QStringLiteral("События"), {QStringLiteral("ТО-1"), QStringLiteral("ТО-2")}},
        {"service plan reminder", QStringLiteral("s_plan"), [&] { plans.btCloPlanClick(); }, [&] { plans.vplan(); },
         nullptr, &plans.reminderRead(), [&] { return plans.reminderRead().isReading(); },
         [&] {
             if (!plans.panel()->isVisible())
                 return QStringList();
             const QString text = plans.mePlan->toPlainText();
             return QStringList{text.contains(QStringLiteral("просроченные (1)")) ? QStringLiteral("просроченные (1)")
                                                                                  : text};
         },
         QStringLiteral("События"), {QStringLiteral("просроченные (1)")}},
        {"schedule groups", QStringLiteral("schedule_groups"), nullptr, [&] { groups->show(); }, groups->lbRead, &groups->listRead(),
         [&] { return groups->listRead().isReading(); },
         [&] {
             QStringList out;
             for (int i = 0; i < groups->lv->topLevelItemCount(); ++i)
                 out << groups->lv->topLevelItem(i)->text(1);
             return out;
         },
         QStringLiteral("Группы расписаний"), {QStringLiteral("Группа 1"), QStringLiteral("Город")}},
        {"completed runs", QStringLiteral("schedule_objects"), nullptr, [&] { page->tbSelSched->click(); },
         page->lbRead,
         &page->listRead(), [&] { return page->listRead().isReading(); },
         [&] {
             QStringList out;
             for (int i = 0; i < page->lvRaces->topLevelItemCount(); ++i)
                 out << page->lvRaces->topLevelItem(i)->text(0);
             return out;
         },
         QStringLiteral("Завершенные расписания"), {QStringLiteral("7: Газель")}},
        {"completed run's evaluation", QStringLiteral("schedule_kvit"), [&] { page->lvRaces->setCurrentItem(nullptr); },
         [&] { page->lvRaces->setCurrentItem(page->lvRaces->topLevelItem(0)); }, page->lbRead, &page->runRead(),
         [&] { return page->runRead().isReading(); }, [&] { return treeTexts(page->lvRacPoints, 0); },
         QStringLiteral("Точки завершенного расписания"), {QStringLiteral("Депо"), QStringLiteral("Рынок")}},
        {"schedules", QStringLiteral("schedule"), nullptr, [&] { panel->refresh_schedule(); }, panel->lbRead,
         &panel->schedulesRead(), [&] { return panel->isReading(); },
         [&] {
             QStringList out;
             for (int i = 0; i < panel->lvSched->topLevelItemCount(); ++i)
                 out << panel->lvSched->topLevelItem(i)->text(0);
             return out;
         },
         QStringLiteral("Расписания"), {QStringLiteral("Маршрут 1")}},
        {"schedule edit", QStringLiteral("schedule"), pickPoint, [&] { panel->btEditScheduleClick(); }, panel->lbRead,
         &panel->commandRead(), [&] { return panel->isReading(); }, [&] { return scheduleAsk.shown; },
         QStringLiteral("Расписания"), {QStringLiteral("Маршрут 1")}},
        {"schedule point edit", QStringLiteral("schedule_points"), pickPoint,
         [&] { panel->btEditPointScheduleClick(); }, panel->lbRead, &panel->commandRead(),
         [&] { return panel->isReading(); }, [&] { return scheduleAsk.shown; }, QStringLiteral("Точки"),
         {QStringLiteral("Рынок")}},
        {"schedule point view", QStringLiteral("schedule_points"), pickPoint, [&] { panel->btViewPointClick(); },
         panel->lbRead, &panel->commandRead(), [&] { return panel->isReading(); },
         [&] {
             const double lat = wired()->schedules().curLat();
             return lat == 0 ? QStringList() : QStringList{QString::number(lat)};
         },
         QStringLiteral("Точки"), {QStringLiteral("0.01")}},
        // The page keeps what the last read gave; a read of the runs started
        // by an earlier step (slow to come on a busy machine) may already have
        // shown the open run. The page starts empty here so that only the
        // read behind the held table could fill it.
        {"schedule runs", QStringLiteral("schedule_objects"),
         [&] {
             ASSERT_TRUE(test::runEventsUntil([&] { return !runs.control().rebuildRead().isReading(); }));
             runsPage->lvSchedule->clear();
         },
         [&] { runs.refresh_mas_schedule(); },
         runsPage->lbRead, &runs.control().rebuildRead(), [&] { return runs.control().rebuildRead().isReading(); },
         [&] { return treeTexts(runsPage->lvSchedule, 0); }, QStringLiteral("Постановки на расписания"),
         {QStringLiteral("8: ЗИЛ")}},
        {"put-on schedules", QStringLiteral("schedule"), nullptr, [&] { runsPage->AdvGlowButton3->click(); },
         runsPage->lbRead, &runs.control().choicesRead(), [&] { return runs.control().choicesRead().isReading(); },
         [&] { return runsAsk.schedules; }, QStringLiteral("Расписания"), {QStringLiteral("Маршрут 1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString said = c.what + QStringLiteral(" не прочитаны: таблица занята другим рабочим местом или "
                                                     "заданием обслуживания базы данных; список будет прочитан, "
                                                     "как только она освободится");
        const auto saidInLog = [&] {
            int n = 0;
            for (const QString& line : logLines())
                n += line.contains(said);
            return n;
        };
        if (c.prepare) {
            c.prepare();
            ASSERT_FALSE(HasFatalFailure());
        }
        // Reads the program started by itself (the reminder's at start-up, a
        // list's after an earlier step) end before the table is held: on a
        // busy machine one of them could otherwise meet the held table too and
        // say the same line as the read under test.
        ASSERT_TRUE(test::runEventsUntil([&] {
            for (const Case& other : cases)
                if (other.reading())
                    return false;
            return true;
        }));
        const int saidBefore = saidInLog();
        auto lock = std::make_unique<test::TableLock>(plans.planConnection(),
                                                      QStringLiteral("LOCK TABLES ") + c.table + QStringLiteral(" WRITE"),
                                                      testCapMs(120000));
        ASSERT_TRUE(lock->locked());
        c.open();
        EXPECT_TRUE(c.read->isReading());
        if (c.label) {
            EXPECT_FALSE(c.label->isHidden());
            EXPECT_EQ(c.label->text(), readingText());
        }
        EXPECT_TRUE(c.rows().isEmpty());

        ASSERT_TRUE(test::runEventsUntil([&] { return c.read->isWaitingForTable(); }));
        EXPECT_TRUE(c.rows().isEmpty());
        if (c.label) {
            EXPECT_FALSE(c.label->isHidden());
            EXPECT_EQ(c.label->text(), said);
        }
        EXPECT_EQ(saidInLog() - saidBefore, 1);

        lock->release();
        ASSERT_TRUE(test::runEventsUntil([&] { return !c.reading(); }));
        EXPECT_EQ(c.rows(), c.filled);
        if (c.label) {
            EXPECT_TRUE(c.label->isHidden());
        }
        // The retries while the table was held said nothing more.
        EXPECT_EQ(saidInLog() - saidBefore, 1);
    }
    calendar->hide();
    groups->hide();
}

}  // namespace
}  // namespace corvane
