// The control points in the program's wiring: the worker started from the
// settings, its progress in panel 4, alarm 241 through the alarm list, the
// names given back to the tracked objects by id, and the settlements
// computation with the processing box.
#include "app/control_points_wiring.h"
#include "data/data_module.h"
#include "data/objects.h"
#include "monitor/alarm_codes.h"
#include "shell/app.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/trace_frame.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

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
        while (finished < runs && t.elapsed() < 60000) {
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

TEST_F(ControlPointsWiringTest, TheSettlementsComputationRunsWithTheProcessingBox)
{
    exec(QStringLiteral("INSERT INTO sdir_settlements (region, city, lon, lat) VALUES ('Область', 'Город', 37.6, 55.75)"));
    const qint64 at = position(1, kLon, kLat);
    app.session.ctrlCalcBreak = false;
    app.seams.analysis.calc_control_points();
    EXPECT_EQ(contrOf(at), QStringLiteral("Область\\Город"));
    EXPECT_FALSE(app.session.processingShown);
    EXPECT_EQ(app.session.processingCaption, QStringLiteral("1/1"));
    EXPECT_FALSE(app.session.ctrlCalcBreak);
    EXPECT_NE(frame.trace.find("lock "), std::string::npos);
    EXPECT_NE(frame.trace.find("unlock "), std::string::npos);
}

TEST_F(ControlPointsWiringTest, AStopAskedBeforeTheStartWritesNothing)
{
    exec(QStringLiteral("INSERT INTO sdir_settlements (region, city, lon, lat) VALUES ('Область', 'Город', 37.6, 55.75)"));
    const qint64 at = position(1, kLon, kLat);
    app.session.ctrlCalcBreak = true;
    wiring->calc_control_points();
    EXPECT_EQ(contrOf(at), QStringLiteral("NOP"));
    EXPECT_TRUE(app.session.ctrlCalcBreak);
}

}  // namespace
}  // namespace corvane::test
