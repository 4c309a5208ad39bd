// Schedule runs in the whole program as its entry wires them, on a real
// database: the runs page in the schedule panel puts an object on a
// schedule (once), lists the run with its planned points for the status
// board too, acknowledges a point, takes the run off again, and a list of
// dates gives closed runs with the completion message; start-up's rebuild
// reaches the page.
#include "app/alarms_wiring.h"
#include "app/map_wiring_monitor.h"
#include "app/schedule_runs_wiring.h"
#include "app/schedules_wiring.h"
#include "app/startup.h"
#include "app/wired_program.h"
#include "data/data_module.h"
#include "data/objects.h"
#include "data/sql_names.h"
#include "monitor/schedule_run_plan.h"
#include "monitor/windows/tfmgraph.h"
#include "platform/appdir.h"
#include "shell/app.h"
#include "shell/daycount.h"
#include "shell/params_file.h"
#include "shell/windows/tform1.h"
#include "tests/app/fake_program_process.h"
#include "tests/support/fake_power_off.h"
#include "tests/support/fake_startup.h"
#include "tests/support/private_server_fixture.h"
#include "tests/support/run_events.h"
#include "tests/support/table_lock.h"
#include "tests/support/test_caps.h"
#include "tests/support/write_wait_told.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QColor>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace corvane {
namespace CORVANE_TU {

// Runs the whole program against a private database, with the page's dialogs replaced by a fake
// that answers from fields a test sets beforehand and records what it was offered. The fixture
// starts the program, waits until start-up is over, stores one schedule of three points and fills
// the fake's put-on choice with it. A test then presses the page's buttons or calls the program's
// seams, calls settle(), and compares three views of the result: the page's lists, the runs shared
// with the status board, and the database rows. Checking before settle() would read old state,
// because commands return before their writes land.
struct FakeRunsAsk : RunsAsk {
    PutOnChoice choice;
    bool putOnOk = true;
    QStringList objects;
    int groups = 0;
    // Starts at -1, which no day number from today() can equal, so a dialog that was never asked
    // cannot pass the check of the base.
    double takeOffBase = -1;
    double stop = 0;
    bool takeOffOk = true;
    // The quotes, the backslash and the Cyrillic letters have to survive the way into the database
    // and back: tests compare the stored comment and the shown text with this exact string.
    QString note = QStringLiteral("Борт \"7\" \\ пробка");
    double passTime = 0;
    // Replaces the page's whole proposal with the prepared choice, so nothing the page filled in
    // survives. The offered objects and the number of groups are kept for the test to look at.
    bool askPutOn(PutOnChoice& c, const QStringList& o, const QVector<ScheduleGroupChoice>& g, bool, double) override
    {
        objects = o;
        groups = int(g.size());
        c = choice;
        return putOnOk;
    }
    bool askTakeOff(double base, bool, double* s) override
    {
        takeOffBase = base;
        *s = stop;
        return takeOffOk;
    }
    bool askComment(QString* text) override
    {
        *text = note;
        return true;
    }
    bool askPassTime(double* when) override
    {
        *when = passTime;
        return true;
    }
};

// A moment of the current day as a day number whose fraction is the time: 12:04 gives (12 * 60 +
// 4) / 1440 = 724 / 1440, about 0.5028 past midnight. Some tests compare such values for exact
// equality, so the form of the sum matters down to the last bit.
double today(int h, int m)
{
    return std::floor(Now()) + (h * 60 + m) / 1440.0;
}

class RunsWholeProgram : public ::testing::Test {
protected:
    // The order counts: the application folder is redirected and the connection file written there
    // before the windows and the wiring are created, so that start-up connects to this test's
    // database. A fatal failure here skips the test body, but TearDown() still runs.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        before = appDir();
        setAppDir(home.path());
        QString error;
        server = test::privateServer(&error);
        ASSERT_NE(server, nullptr) << error.toStdString();
        // The process id keeps test programs running side by side on one server out of each
        // other's database.
        dbName = QStringLiteral("runs%1").arg(QCoreApplication::applicationPid());
        ConnectionValues v = defaultConnectionValues(false);
        v.name = dbName;
        ASSERT_TRUE(writeParamsFile(appDir() + QStringLiteral("params.cip"), v, &error)) << error.toStdString();

        app.settings.autoLoadTiles = false;
        app.settings.mapRasterCache = false;
        // Records each balloon and answers it at once, Ok where that is the sole button and Yes
        // otherwise, so no test stops to wait for a user.
        app.balloon.setTestHook([this](const BalloonMessage& m) {
            balloons.append(m);
            return int(m.buttons == BalloonButtons::Ok ? MessageBalloon::Ok : MessageBalloon::Yes);
        });
        createAllWindows(app, {});
        form1 = app.window<TForm1>(u"Form1");
        ProgramOptions o;
        o.externalServer = server;
        o.powerOff = &power;
        o.process = &process;
        wired = std::make_unique<WiredProgram>(app, *form1, o);
        login = std::make_unique<test::FrameOverride>(wired->program().startup());
        login->onServiceLogin = [](bool, bool, QString*, QString*) { return false; };
        app.session.commandLine = {QString::fromUtf8("-uАдминистратор"), QStringLiteral("-p")};
        app.session.formsCreated = true;
        app.mainWindow()->show();
        QElapsedTimer t;
        t.start();
        // Start-up advances inside the event loop, so the loop is turned by hand until start-up is
        // done, the program closes or the time cap is reached. The assertion after it turns a
        // start-up that never finished into a failure.
        while (app.session.startupPending && !app.session.closing && t.elapsed() < testCapMs(kHangCapMs))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_FALSE(app.session.startupPending);
        app.session.busy = false;
        // Messages from start-up are dropped, so a test that expects no balloon, or exactly one,
        // counts just its own.
        balloons.clear();

        ScheduleStore& store = wired->schedules().store;
        const qint32 group = store.addGroup(QStringLiteral("Город"));
        ScheduleRow row;
        row.name = QStringLiteral("Маршрут \"1\"");
        row.idGroup = group;
        schedule = store.addSchedule(row);
        ASSERT_GT(schedule, 0);
        // Points 0, 1 and 2 are named Т8, Т12 and Т23. Tests rely on this order: point 1 is the
        // 12:00 one, and 23:30 is the last planned time, which becomes the base when a run is
        // taken off.
        for (auto [h, m] : {std::pair{8, 0}, {12, 0}, {23, 30}}) {
            SchedulePoint p;
            p.name = QStringLiteral("Т%1").arg(h);
            p.time = QTime(h, m);
            ASSERT_TRUE(store.appendPoint(schedule, p));
        }
        page = wired->runs().page();
        ASSERT_NE(page, nullptr);
        // The page is given the address of a fixture member. TearDown() destroys the program
        // before the members go, so the fake outlives its user.
        page->setAsk(&ask);
        ask.choice.objectId = 7;
        ask.choice.objectCaption = QStringLiteral("7: Газель");
        ask.choice.scheduleId = schedule;
        ask.choice.scheduleName = row.name;
        // An hour before the first point, so all three points of the run fall on the same day.
        ask.choice.startValue = today(7, 0);
    }
    void TearDown() override
    {
        // Both this pointer and the server can still be null when SetUp() stopped early.
        if (wired) {
            if (!wired->program().shutdown().hasRun())
                wired->program().shutdown().close_tarvisk(true, false);
            // The override was built on the start-up object inside the program, so it has to go
            // before the program does.
            login.reset();
            wired.reset();
        }
        // Dropped after the program is gone, so its own connections no longer use the database.
        if (server)
            test::execOnServer(QStringLiteral("DROP DATABASE IF EXISTS ") + quoteIdentifier(dbName));
        setAppDir(before);
    }
    QSqlDatabase db() { return wired->program().data().db(); }
    // The runs and the put-on dialog's schedules are read on a worker, the
    // commands write on another: waits until the writes have landed and
    // both reads have answered.
    void settle()
    {
        // All three must be idle in the same pass, because a write that lands can be followed by a
        // fresh read. A timeout is fatal just for this helper: the calling test carries on and
        // meets its own checks.
        ScheduleRunsControl& control = wired->runs().control();
        ASSERT_TRUE(test::runEventsUntil([&] {
            return control.writes().pending() == 0 && !control.rebuildRead().isReading()
                && !control.choicesRead().isReading();
        }));
    }
    // Gives the first column of the first row. A failing query is reported with its SQL and yields
    // 0.
    qint64 count(const QString& sql)
    {
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(sql) && q.next()) << sql.toStdString();
        return q.value(0).toLongLong();
    }

    QTemporaryDir home;
    QString before;
    PrivateDbServer* server = nullptr;
    QString dbName;
    // This, the app and the power-off fake are handed to the program by pointer or reference, so
    // they are declared before it and destroyed after it.
    test::FakeProgramProcess process;
    App app;
    test::FakePowerOff power;
    TForm1* form1 = nullptr;
    std::unique_ptr<WiredProgram> wired;
    std::unique_ptr<test::FrameOverride> login;
    QList<BalloonMessage> balloons;
    qint64 schedule = 0;
    ScheduleRunsPage* page = nullptr;
    FakeRunsAsk ask;
};

// One run is carried through its whole life, and each stage starts from what the previous one
// left: put on, put on again, a point acknowledged, taken off.
TEST_F(RunsWholeProgram, PuttingOnListsTheRunOnceAcknowledgingAPointAndTakingOff)
{
    EXPECT_TRUE(wired->schedules().panel()->pageRuns->isAncestorOf(page));
    page->AdvGlowButton3->click();
    settle();
    // Checked after settle() because the dialog's schedules are read on a worker before it can be
    // asked. At least one group is required, the one SetUp() added.
    EXPECT_GE(ask.groups, 1);
    ASSERT_EQ(page->lvSchedule->topLevelItemCount(), 1);
    EXPECT_EQ(page->lvSchedule->topLevelItem(0)->text(0), QStringLiteral("7: Газель"));
    EXPECT_EQ(page->lvSchedule->topLevelItem(0)->text(1), QStringLiteral("Маршрут \"1\""));
    EXPECT_TRUE(page->lvSchedule->topLevelItem(0)->text(2).endsWith(QStringLiteral(" 07:00:00")));
    // The status board reads the same runs.
    const ScheduleRuns& runs = wired->alarms().scheduleRuns();
    ASSERT_EQ(runs.activeRuns.size(), 1);
    EXPECT_EQ(runs.activeRuns[0].points.size(), 3);
    // The window begins at the first planned point, 08:00, not at the run's start at 07:00.
    EXPECT_EQ(runs.statusWindowStart, today(8, 0));

    page->AdvGlowButton3->click();  // again: nothing more
    settle();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM schedule_objects")), 1);
    EXPECT_TRUE(balloons.isEmpty());

    // Selecting the run fills the list of points directly, which is why no settle() comes between
    // this and the checks.
    page->lvSchedule->setCurrentItem(page->lvSchedule->topLevelItem(0));
    ASSERT_EQ(page->lvPoints->topLevelItemCount(), 3);
    EXPECT_EQ(page->lvPoints->topLevelItem(1)->text(1), QStringLiteral("12:00:00"));
    EXPECT_EQ(page->lvPoints->topLevelItem(1)->text(2), QStringLiteral("---"));

    // Point 1 acknowledged as passed at 12:04 with a note.
    page->lvPoints->setCurrentItem(page->lvPoints->topLevelItem(1));
    ask.passTime = today(12, 4);
    page->kvit_point(1);
    settle();
    // The run is not selected again after the write, so three rows here also show that refreshing
    // the page kept the selection.
    ASSERT_EQ(page->lvPoints->topLevelItemCount(), 3);
    EXPECT_EQ(page->lvPoints->topLevelItem(1)->text(2), QStringLiteral("! 12:04:00 ") + ask.note);
    EXPECT_EQ(page->lvPoints->topLevelItem(1)->background(0).color(), QColor(158, 13, 189));
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT id_point, status, comment, user_kvit FROM schedule_kvit")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(q.value(1).toInt(), 1);
    EXPECT_EQ(q.value(2).toString(), ask.note);
    // The row names the acknowledging user by login.
    EXPECT_EQ(q.value(3).toString(), app.users.user(app.session.curUserIndex).login);

    // Taken off: the base is the last planned point.
    ask.stop = today(23, 45);
    page->AdvGlowButton4->click();
    settle();
    EXPECT_EQ(ask.takeOffBase, today(23, 30));
    EXPECT_EQ(page->lvSchedule->topLevelItemCount(), 0);
    // This is the reference taken before the run was taken off: the runs are refreshed in place,
    // so whoever holds them sees the change.
    EXPECT_TRUE(runs.activeRuns.isEmpty());
    // Taking off keeps the row and closes it with a stop time.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM schedule_objects WHERE active=0 AND stop_time IS NOT NULL")),
              1);
}

TEST_F(RunsWholeProgram, ADateListGivesClosedRunsAndTheCompletionMessage)
{
    ask.choice.byPeriod = true;
    ask.choice.dates = {QDate(2024, 3, 5), QDate(2024, 3, 6), QDate(2024, 3, 7)};
    // With a list of dates, start and stop are bare times of day: 07:45 is 465 / 1440, about
    // 0.323, and 18:15 is 1095 / 1440, about 0.760. The days come from the list, so three dates
    // give three rows.
    ask.choice.startValue = (7 * 60 + 45) / 1440.0;
    ask.choice.stopValue = (18 * 60 + 15) / 1440.0;
    page->AdvGlowButton3->click();
    settle();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM schedule_objects WHERE active=0")), 3);
    EXPECT_EQ(page->lvSchedule->topLevelItemCount(), 0);
    // One message for the whole batch, not one per date.
    ASSERT_EQ(balloons.size(), 1);
    EXPECT_TRUE(balloons[0].text.startsWith(QString::fromUtf8("постановка объекта на расписание за выбранный период")))
        << balloons[0].text.toStdString();

    // A failing batch says so instead of the completion.
    QSqlQuery q(db());
    // With the table under another name no insert can succeed, so the message has to count 0 of
    // the 3 dates.
    ASSERT_TRUE(q.exec(QStringLiteral("RENAME TABLE schedule_objects TO schedule_objects_away")));
    balloons.clear();
    page->AdvGlowButton3->click();
    settle();
    ASSERT_EQ(balloons.size(), 1);
    EXPECT_EQ(balloons[0].kind, BalloonKind::Error);
    EXPECT_TRUE(balloons[0].text.contains(QStringLiteral("0 из 3"))) << balloons[0].text.toStdString();
    ASSERT_TRUE(q.exec(QStringLiteral("RENAME TABLE schedule_objects_away TO schedule_objects")));
}

// The commands' writes with their table held by another workstation (a read
// lock: the runs are still read, writes wait): the command comes back at
// once and the window keeps turning, the status bar's notice names the
// table while the write waits and goes when it lands; then the row is
// stored and the page shows it, with nothing said to have failed.
TEST_F(RunsWholeProgram, AWriteOnAHeldTableWaitsOffTheWindowIsToldAndLandsWhenTheTableIsFree)
{
    // The program's notice in the status bar.
    auto* notice = form1->findChild<QLabel*>(QStringLiteral("statusWriteWait"));
    ASSERT_NE(notice, nullptr);
    // Counts turns of the event loop every 20 ms: the count stands still if a command blocks the
    // window while its write waits.
    QTimer tick;
    int ticks = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(20);
    const ScheduleRuns& runs = wired->alarms().scheduleRuns();
    // One command with the table to hold: run presses it, stored looks in the database, and shown
    // looks at the page and, where it matters, the shared runs.
    struct Case {
        const char* command;
        const char* table;
        std::function<void()> run;
        std::function<bool()> stored;
        std::function<bool()> shown;
    };
    // The order is fixed: the point acknowledged and the run taken off both belong to the run the
    // first case puts on.
    const Case cases[] = {
        {"put on", "schedule_objects", [&] { page->AdvGlowButton3->click(); },
         [&] { return count(QStringLiteral("SELECT COUNT(*) FROM schedule_objects WHERE active=1")) == 1; },
         [&] { return page->lvSchedule->topLevelItemCount() == 1 && runs.activeRuns.size() == 1; }},
        {"point acknowledged", "schedule_kvit",
         [&] {
             page->lvSchedule->setCurrentItem(page->lvSchedule->topLevelItem(0));
             page->lvPoints->setCurrentItem(page->lvPoints->topLevelItem(1));
             ask.passTime = today(12, 4);
             page->kvit_point(1);
         },
         [&] { return count(QStringLiteral("SELECT COUNT(*) FROM schedule_kvit WHERE id_point=1")) == 1; },
         [&] {
             return page->lvPoints->topLevelItemCount() == 3
                 && page->lvPoints->topLevelItem(1)->text(2) == QStringLiteral("! 12:04:00 ") + ask.note;
         }},
        {"taken off", "schedule_objects",
         [&] {
             page->lvSchedule->setCurrentItem(page->lvSchedule->topLevelItem(0));
             ask.stop = today(23, 45);
             page->AdvGlowButton4->click();
         },
         [&] {
             return count(QStringLiteral("SELECT COUNT(*) FROM schedule_objects WHERE active=0 AND stop_time IS NOT "
                                         "NULL")) == 1;
         },
         [&] { return page->lvSchedule->topLevelItemCount() == 0 && runs.activeRuns.isEmpty(); }},
    };
    // Gathers what the control sends to the status line, and must stay empty: a write that had to
    // wait is not reported there.
    QStringList lines;
    QObject::connect(&wired->runs().control(), &ScheduleRunsControl::statusLine,
                     [&](const QString& line) { lines << line; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        test::TableLock lock(wired->program().data().connection(),
                             QStringLiteral("LOCK TABLES %1 READ").arg(QLatin1String(c.table)), testCapMs(kHangCapMs));
        ASSERT_TRUE(lock.locked());
        ticks = 0;
        c.run();
        ASSERT_NO_FATAL_FAILURE(test::expectWriteWaitTold(notice, QLatin1String(c.table), lock, ticks));
        // Not landed (the table is not read meanwhile: a read queues behind
        // the waiting write).
        EXPECT_EQ(wired->runs().control().writes().pending(), 1);

        // Released before settle(), which waits for the pending write and could not finish while
        // the table is held.
        lock.release();
        settle();
        // The notice is waited for separately, since it may go a little later than the write
        // lands.
        ASSERT_TRUE(test::runEventsUntil([&] { return notice->isHidden(); }));
        EXPECT_TRUE(c.stored());
        EXPECT_TRUE(c.shown());
    }
    EXPECT_TRUE(balloons.isEmpty());
    EXPECT_EQ(lines, QStringList());
}

// "Обновить список точек" starts the check on a worker with the button
// disabled; its end enables it again and paints the judged points; the
// lamps ask the runs for the periodic check and the schedule alarm.
TEST_F(RunsWholeProgram, TheOnDemandCheckJudgesThePointsAndTheLampsAskTheRuns)
{
    ask.choice.startValue = today(7, 0) - 1;  // yesterday: every point is past
    page->AdvGlowButton3->click();
    settle();
    ASSERT_EQ(page->lvSchedule->topLevelItemCount(), 1);
    page->lvSchedule->setCurrentItem(page->lvSchedule->topLevelItem(0));
    page->AdvGlowButton42->click();
    settle();
    ScheduleRunsControl& control = wired->runs().control();
    // settle() does not wait for the check, so it is still expected to be running here, with its
    // button disabled, until waitCheck() sees it through.
    EXPECT_TRUE(control.checkRunning());
    EXPECT_FALSE(page->AdvGlowButton42->isEnabled());
    ASSERT_TRUE(control.waitCheck());
    EXPECT_TRUE(page->AdvGlowButton42->isEnabled());
    ASSERT_EQ(page->lvPoints->topLevelItemCount(), 3);
    // This test gives object 7 no positions and the planned times are past, so the three points
    // are all judged red, unlike the violet of an acknowledged one.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(page->lvPoints->topLevelItem(i)->background(0).color(), QColor(255, 0, 0)) << i;
    EXPECT_EQ(wired->monitor().lamps.lamps.parts.schedules, &wired->runs());
    LampSchedules& lamps = wired->runs();
    EXPECT_FALSE(lamps.scheduleAlarm());  // no position saw a missed point yet
    // Set by hand on the runs shared with the status board: the lamps see it at once, without a
    // refresh, because they ask the same runs.
    wired->alarms().scheduleRuns().scheduleAlarm = true;
    EXPECT_TRUE(lamps.scheduleAlarm());
}

// The graph opens from the runs page and shows the run's object on its
// line; the tracking timer's refresh_scr redraws it.
TEST_F(RunsWholeProgram, TheGraphShowsTheObjectOnItsLine)
{
    ScheduleStore& store = wired->schedules().store;
    // The stops share one latitude and run eastwards, so the line is straight and the position
    // along it depends on longitude alone.
    for (auto [name, lon] : {std::pair{"Депо", 37.60}, {"Рынок", 37.65}, {"Вокзал", 37.70}}) {
        ScheduleStop st;
        st.name = QString::fromUtf8(name);
        st.lon = lon;
        st.lat = 55.70;
        ASSERT_TRUE(store.appendStop(schedule, st));
    }
    all_obj o;
    // The same id as in the prepared choice, which is what ties the run to this object on the
    // graph.
    o.obj.id_obj = 7;
    o.obj.name = QStringLiteral("Газель");
    o.last.lon = 37.62;
    o.last.lat = 55.70;
    o.last.message = 255;
    wired->program().objects().allObjects.clear();
    wired->program().objects().insert(o);
    page->AdvGlowButton3->click();
    settle();
    auto* graph = app.window<TfmGraph>(u"fmGraph");
    ASSERT_NE(graph, nullptr);
    page->btGraph->click();
    EXPECT_TRUE(graph->isVisible());
    // Called directly in place of the timer, so the layout below is current without waiting for a
    // tick.
    app.seams.monitor.refresh_scr();
    ASSERT_EQ(graph->layout().bands.size(), 1);
    const GraphBandLayout& b = graph->layout().bands[0];
    EXPECT_EQ(b.stops.size(), 3);
    EXPECT_TRUE(b.hasObject);
    EXPECT_TRUE(b.onRoute);
    // Longitude 37.62 lies between stops 0 (37.60) and 1 (37.65), 0.02 / 0.05 = 40% of the way,
    // hence segment 0. The drawn position is compared with the neighbouring stops and not with a
    // pixel value, which would depend on the window's size.
    EXPECT_EQ(b.segment, 0);
    EXPECT_GT(b.objectX, b.stops[0].x);
    EXPECT_LT(b.objectX, b.stops[1].x);
    graph->close();
}

TEST_F(RunsWholeProgram, StartUpsRebuildReachesThePage)
{
    QSqlQuery q(db());
    // Written straight into the table, past the page's commands, so the run can reach the list
    // just through the rebuild.
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO schedule_objects (id_obj, name_obj, start_time, active, id_schedule, "
                                      "name_schedule) VALUES (9, '9: Камаз', '%1', TRUE, %2, 'x')")
                           .arg(ScheduleRunStore::dateTimeText(today(7, 30)))
                           .arg(schedule)))
        << q.lastError().text().toStdString();
    // This starts the read on a worker. settle() has to come before refresh_active_schedule(),
    // which would otherwise work from the runs as they were before the new row.
    app.seams.monitor.refresh_mas_schedule();
    settle();
    app.seams.monitor.refresh_active_schedule();
    ASSERT_EQ(page->lvSchedule->topLevelItemCount(), 1);
    EXPECT_EQ(page->lvSchedule->topLevelItem(0)->text(0), QStringLiteral("9: Камаз"));
}

}  // namespace
}  // namespace corvane
