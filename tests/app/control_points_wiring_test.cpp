// The control points in the program's wiring: the worker started from the
// settings, its progress in panel 4, alarm 241 through the alarm list, the
// names given back to the tracked objects by id, and the settlements
// computation with the processing box.
#include "app/control_points_wiring.h"
#include "data/data_module.h"
#include "data/objects.h"
#include "monitor/alarm_codes.h"
#include "shell/app.h"
#include "tests/support/run_events.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/table_lock.h"
#include "tests/support/test_caps.h"
#include "tests/support/trace_frame.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

// The caller of the settlements computation: told of its end.
struct Asker final : SettlementPointsAsker {
    explicit Asker(std::function<void()> f) : told(std::move(f)) {}
    void settlementPointsEnded() override { told(); }
    std::function<void()> told;
};


constexpr double kLon = 37.6, kLat = 55.75;

struct Alarms : MonitorAlarms {
    std::vector<std::pair<int, int>> raised;
    int refreshed = 0;
    void reset_alarm() override {}
    void refresh_alarm() override { ++refreshed; }
    void generate_alarm(int code, int objectIndex) override { raised.emplace_back(code, objectIndex); }
    void kvit_obj() override {}
};

all_obj object(qint32 id, double lon, double lat, const QString& contr = QStringLiteral("NOP"))
{
    all_obj o;
    o.obj.id_obj = id;
    o.last.id_obj = id;
    o.last.lon = lon;
    o.last.lat = lat;
    o.last.contr = contr;
    return o;
}

class ControlPointsWiringTest : public SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        app.settings.useEmbeddedServer = true;
        app.settings.dbName = dbName();
        app.settings.useAlarms = true;
        data = std::make_unique<DataModule>(app.settings, app.session);
        data->setPrivateSocketPath(socketPath());
        QString error;
        ASSERT_TRUE(data->openLocal(&error)) << error.toStdString();
        app.setFrame(&frame);
        app.seams.monitor.alarms = &alarms;
        wiring = std::make_unique<ControlPointsWiring>(app, objects, *data, nullptr);
        QObject::connect(&wiring->worker, &ControlPointsWorker::finished, [this] { ++finished; });
    }
    void TearDown() override
    {
        wiring.reset();
        app.seams.monitor.alarms = nullptr;
        app.setFrame(nullptr);
        data.reset();
        SchemaDatabaseTest::TearDown();
    }
    void exec(const QString& sql)
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    bool waitForRuns(int runs)
    {
        QElapsedTimer t;
        t.start();
        while (finished < runs && t.elapsed() < testCapMs(kHangCapMs)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(5);
        }
        return finished >= runs;
    }
    QString contrOf(qint64 id)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT contr FROM gps_coords WHERE id=?"));
        q.addBindValue(id);
        return q.exec() && q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }
    qint64 position(qint32 idObj, double lon, double lat)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("INSERT INTO gps_coords (id_obj, `date`, `time`, lat, lon, message, contr) "
                                 "VALUES (?, '2026-12-13', '10:00:00', ?, ?, 255, 'NOP')"));
        q.addBindValue(idObj);
        q.addBindValue(lat);
        q.addBindValue(lon);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        return q.lastInsertId().toLongLong();
    }

    App app;
    Objects objects;
    TraceFrame frame;
    Alarms alarms;
    std::unique_ptr<DataModule> data;
    std::unique_ptr<ControlPointsWiring> wiring;
    int finished = 0;
};

TEST_F(ControlPointsWiringTest, ARunNamesPositionsRaisesAlarmsAndGivesTheNamesBackById)
{
    exec(QStringLiteral("INSERT INTO bookmarks (b_group, b_name, b_lon, b_lat, b_level, radius) "
                        "VALUES ('g', 'Склад', 37.6, 55.75, 2, 100)"));
    app.settings.polygonExitControl = true;
    objects.allObjects = {object(1, kLon, kLat), object(2, kLon + 1, kLat)};
    const qint64 at = position(1, kLon, kLat);
    const qint64 away = position(2, kLon + 1, kLat);
    EXPECT_EQ(app.seams.analysis.controlPoints, wiring.get());
    app.seams.analysis.refresh_control_points(true);
    // An object that arrives during the run shifts the others.
    objects.insert(object(0, kLon, kLat, QStringLiteral("Своё")));
    ASSERT_TRUE(waitForRuns(1));
    EXPECT_EQ(contrOf(at), QStringLiteral("Склад"));
    EXPECT_EQ(contrOf(away), QStringLiteral("-"));
    ASSERT_EQ(objects.size(), 3);
    EXPECT_EQ(objects.allObjects[0].last.contr, QStringLiteral("Своё"));
    EXPECT_EQ(objects.allObjects[1].last.contr, QStringLiteral("Склад"));
    EXPECT_TRUE(objects.allObjects[1].last.contrFlag);
    EXPECT_EQ(objects.allObjects[2].last.contr, QStringLiteral("NOP"));
    // Alarm 241 for the object with the unnamed position, at its index then.
    ASSERT_EQ(alarms.raised.size(), 1u);
    EXPECT_EQ(alarms.raised[0], std::make_pair(kAlarmUncontrolled, 2));
    // The list is reloaded by the plan timer, which the run's end tells
    // through the control-point events flag.
    EXPECT_EQ(alarms.refreshed, 0);
    EXPECT_TRUE(app.session.ctrlEventsChanged);
    EXPECT_TRUE(frame.texts[size_t(StatusPanel::Activity)].isEmpty());  // cleared at the end
}

TEST_F(ControlPointsWiringTest, ARunWithoutAlarmsLeavesTheEventsFlagDown)
{
    exec(QStringLiteral("INSERT INTO bookmarks (b_group, b_name, b_lon, b_lat, b_level, radius) "
                        "VALUES ('g', 'Склад', 37.6, 55.75, 2, 100)"));
    app.settings.polygonExitControl = true;
    objects.allObjects = {object(1, kLon, kLat)};
    const qint64 at = position(1, kLon, kLat);
    wiring->refresh_control_points(true);
    ASSERT_TRUE(waitForRuns(1));
    EXPECT_EQ(contrOf(at), QStringLiteral("Склад"));
    EXPECT_TRUE(alarms.raised.empty());
    EXPECT_FALSE(app.session.ctrlEventsChanged);
}

TEST_F(ControlPointsWiringTest, NoSourceNoRun)
{
    app.settings.ctrlByBookmarks = false;
    app.settings.ctrlByUserMaps = false;
    wiring->refresh_control_points(false);
    EXPECT_FALSE(wiring->worker.running());
    EXPECT_EQ(wiring->worker.started(), 0);
}

// The computation waits for a table another workstation holds in its
// worker: the call returns at once with the processing box shown and the
// controls locked, a second call is answered with the first, and the
// answer comes once the table is free.
TEST_F(ControlPointsWiringTest, TheSettlementsComputationRunsInItsWorkerWithTheProcessingBox)
{
    exec(QStringLiteral("INSERT INTO sdir_settlements (region, city, lon, lat) VALUES ('Область', 'Город', 37.6, 55.75)"));
    const qint64 at = position(1, kLon, kLat);
    auto lock = std::make_unique<TableLock>(params(), QStringLiteral("LOCK TABLES gps_coords WRITE"), 60000);
    ASSERT_TRUE(lock->locked());
    app.session.ctrlCalcBreak = false;
    QObject caller;
    int answers = 0;
    bool lockedAtAnswer = false;
    const auto answered = [&] {
        ++answers;
        lockedAtAnswer = app.session.processingShown || frame.trace.rfind("unlock ") == std::string::npos;
    };
    Asker asker(answered);
    app.seams.analysis.calc_control_points(&caller, &asker);
    app.seams.analysis.calc_control_points(&caller, &asker);
    EXPECT_TRUE(wiring->settlements.running());
    runEventsFor(300);
    EXPECT_EQ(answers, 0);
    EXPECT_TRUE(app.session.processingShown);
    EXPECT_EQ(frame.trace, "lock 0 bar break ");
    lock->release();
    ASSERT_TRUE(runEventsUntil([&] { return answers > 0; }));
    runEventsFor(100);
    EXPECT_EQ(answers, 2);
    EXPECT_FALSE(lockedAtAnswer);  // the controls are back before a caller hears of the end
    EXPECT_EQ(contrOf(at), QStringLiteral("Область\\Город"));
    EXPECT_FALSE(app.session.processingShown);
    EXPECT_EQ(app.session.processingCaption, QStringLiteral("1/1"));
    EXPECT_FALSE(app.session.ctrlCalcBreak);
    EXPECT_EQ(frame.trace, "lock 0 bar break nobreak nobar unlock ");
}

// The status bar's break button and the program's close stop the run
// between its positions; what it collected is not written.
TEST_F(ControlPointsWiringTest, TheBreakAndTheCloseStopTheSettlementsComputation)
{
    exec(QStringLiteral("INSERT INTO sdir_settlements (region, city, lon, lat) VALUES ('Область', 'Город', 37.6, 55.75)"));
    const qint64 at = position(1, kLon, kLat);
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "close" : "break");
        auto lock = std::make_unique<TableLock>(params(), QStringLiteral("LOCK TABLES gps_coords WRITE"), 60000);
        ASSERT_TRUE(lock->locked());
        app.session.ctrlCalcBreak = false;
        app.session.closing = false;
        bool answered = false;
        QObject caller;
        Asker asker([&] { answered = true; });
        app.seams.analysis.calc_control_points(&caller, &asker);
        runEventsFor(100);
        if (closing)
            app.session.closing = true;
        else
            app.session.requestBreak();
        runEventsFor(3 * SettlementPointsWorker::kStopLookMs);
        lock->release();
        ASSERT_TRUE(runEventsUntil([&] { return answered; }));
        EXPECT_EQ(contrOf(at), QStringLiteral("NOP"));
        EXPECT_FALSE(app.session.processingShown);
    }
    app.session.closing = false;
}

// The planner's form: the call returns once the names are written.
TEST_F(ControlPointsWiringTest, TheSettlementsComputationToItsEndReturnsWithTheNamesWritten)
{
    exec(QStringLiteral("INSERT INTO sdir_settlements (region, city, lon, lat) VALUES ('Область', 'Город', 37.6, 55.75)"));
    const qint64 at = position(1, kLon, kLat);
    app.session.ctrlCalcBreak = false;
    EXPECT_TRUE(wiring->calc_control_points_to_end());
    EXPECT_FALSE(wiring->settlements.running());
    EXPECT_EQ(contrOf(at), QStringLiteral("Область\\Город"));
    EXPECT_FALSE(app.session.processingShown);
}

TEST_F(ControlPointsWiringTest, AStopAskedBeforeTheStartWritesNothing)
{
    exec(QStringLiteral("INSERT INTO sdir_settlements (region, city, lon, lat) VALUES ('Область', 'Город', 37.6, 55.75)"));
    const qint64 at = position(1, kLon, kLat);
    app.session.ctrlCalcBreak = true;
    bool answered = false;
    Asker asker([&] { answered = true; });
    wiring->calc_control_points(nullptr, &asker);
    EXPECT_TRUE(answered);  // at once
    EXPECT_FALSE(wiring->settlements.running());
    runEventsFor(100);
    EXPECT_EQ(contrOf(at), QStringLiteral("NOP"));
    EXPECT_TRUE(app.session.ctrlCalcBreak);
}

// The wiring goes (the program's end) while the run waits for a held
// table: it neither waits for the table nor answers the caller.
TEST_F(ControlPointsWiringTest, TheEndDoesNotWaitForTheSettlementsComputation)
{
    const qint64 at = position(1, kLon, kLat);
    TableLock lock(params(), QStringLiteral("LOCK TABLES sdir_settlements WRITE"), 60000);
    ASSERT_TRUE(lock.locked());
    app.session.ctrlCalcBreak = false;
    bool answered = false;
    QObject caller;
    Asker asker([&] { answered = true; });
    wiring->calc_control_points(&caller, &asker);
    runEventsFor(300);
    wiring.reset();
    EXPECT_TRUE(lock.held()) << "the end waited for the held table";
    runEventsFor(100);
    EXPECT_FALSE(answered);
    EXPECT_EQ(contrOf(at), QStringLiteral("NOP"));
}

}  // namespace
}  // namespace corvane::test
