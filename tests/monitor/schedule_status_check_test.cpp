// The status check of the open runs on the private server: the worker reads
// the fixture positions on its own connection and judges them (on time,
// early, late, exactly interval2 off, acknowledged then on time, outside
// the radius, still ahead), the schedule alarm after a missed point, the
// positions query of mode 6, a rebuild during a check, and a worker that
// cannot connect.
#include "monitor/schedule_runs_control.h"
#include "monitor/schedule_status_worker.h"
#include "shell/daycount.h"
#include "shell/database_connection.h"
#include "tests/support/run_events.h"
#include "tests/support/schema_fixture.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace corvane {
namespace CORVANE_TU {

constexpr double kLon = 37.6;
constexpr double kLat = 55.7;

double at(int h, int m, int s = 0)
{
    return EncodeDate(2024, 3, 5) + (h * 3600 + m * 60 + s) / 86400.0;
}

// Point i stands 0.02 degrees (about 2 km) east of the one before.
double lonOf(int i)
{
    return kLon + 0.02 * i;
}

class StatusCheckTest : public test::SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        conn = std::make_unique<NamedConnection>(db());
        control = std::make_unique<ScheduleRunsControl>(runs, *conn);
        QObject::connect(control.get(), &ScheduleRunsControl::statusLine, [this](const QString& l) { lines << l; });
        control->setCheckSettings(&checkSettings);
        connection = params();
        connections = std::make_unique<FixedConnection>(connection);
        control->setConnections(connections.get());
        QObject::connect(control.get(), &ScheduleRunsControl::checkEnded, [this](bool) { ++ended; });

        mas_sched r;
        r.id_obj = 7;
        r.interval1 = 300;
        r.interval2 = 900;
        const int hours[] = {10, 11, 12, 13, 14, 15, 20};
        for (int i = 0; i < 7; ++i) {
            sched p;
            p.lon = lonOf(i);
            p.lat = kLat;
            p.planned = at(hours[i], 0);
            p.name = QString::number(i);
            r.points << p;
        }
        r.points[4].status = SchedAckedNotPassed;  // acknowledged
        r.points[4].actual = at(13, 50);
        runs.activeRuns = {r};
        runs.statusWindowStart = at(10, 0);
    }

    void position(int point, double when, double metresNorth = 0, qint32 obj = 7)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, lon, message) VALUES (?, ?, ?, ?, ?, 255)"));
        const QDateTime dt = fromDayCount(when);
        q.addBindValue(obj);
        q.addBindValue(dt.date().toString(Qt::ISODate));
        q.addBindValue(dt.time().toString(QStringLiteral("HH:mm:ss")));
        q.addBindValue(kLat + metresNorth / 111195.0);
        q.addBindValue(lonOf(point));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }

    // The check's settings: the fixture's server, UTC, 100 m, `now`.
    struct CheckSettings : StatusCheckSettings {
        explicit CheckSettings(StatusCheckTest& t) : test(t) {}
        void fill(StatusCheckInput& in) override
        {
            in.connection = test.connection;
            in.tzOffset = 0;
            in.seasonalTime = false;
            in.radiusMetres = 100;
            in.now = test.now;
        }
        StatusCheckTest& test;
    };

    ScheduleRuns runs;
    CheckSettings checkSettings{*this};
    std::unique_ptr<NamedConnection> conn;  // outlives the stores that keep it
    std::unique_ptr<ScheduleRunsControl> control;
    ConnectionParams connection;
    std::unique_ptr<FixedConnection> connections;  // where the rebuild reads
    double now = at(18, 0);
    QStringList lines;
    int ended = 0;
};

TEST_F(StatusCheckTest, TheWorkerJudgesTheFixturePositions)
{
    position(0, at(10, 2));          // on time
    position(1, at(10, 50));         // early by 10 minutes
    position(2, at(12, 10));         // late by 10 minutes
    position(3, at(13, 15));         // exactly interval2 off
    position(4, at(14, 1));          // acknowledged, then on time
    position(5, at(15, 0), 150);     // outside the radius
    position(6, at(17, 59));         // at the point before its time
    position(0, at(9, 0), 0, 8);     // another object
    position(0, EncodeDate(2024, 3, 1) + 0.5);  // before the window

    ASSERT_TRUE(control->startCheck(true));
    EXPECT_TRUE(runs.statusBusy);
    ASSERT_TRUE(control->waitCheck());
    EXPECT_FALSE(runs.statusBusy);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(lines.isEmpty()) << lines.join(u'\n').toStdString();
    const QVector<sched>& p = runs.activeRuns[0].points;
    const quint8 expected[] = {SchedOnTime, SchedEarly, SchedLate, SchedMissed, SchedOnTime, SchedMissed, SchedNotJudged};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(p[i].status, expected[i]) << "point " << i;
    EXPECT_EQ(p[0].actual, at(10, 2));
    EXPECT_EQ(p[1].actual, at(10, 50));
    EXPECT_EQ(p[4].actual, at(14, 1));
    // Points 3 and 5 went missed only in the final step: no position saw
    // them missed yet.
    EXPECT_FALSE(runs.scheduleAlarm);

    // The next check sees the missed points at the object's positions.
    ASSERT_TRUE(control->startCheck(false));
    ASSERT_TRUE(control->waitCheck());
    EXPECT_TRUE(runs.scheduleAlarm);
}

TEST_F(StatusCheckTest, ThePeriodicStartCountsFortyTicksAndNeedsPlannedPoints)
{
    for (int i = 0; i < 39; ++i)
        control->refresh_schedule_status();
    EXPECT_FALSE(control->checkRunning());
    control->refresh_schedule_status();
    EXPECT_TRUE(control->checkRunning());
    // While it runs the ticks are not counted.
    for (int i = 0; i < 50; ++i)
        control->refresh_schedule_status();
    ASSERT_TRUE(control->waitCheck());
    EXPECT_EQ(runs.statusTickCount, 0);

    runs.activeRuns.clear();
    runs.scheduleAlarm = true;
    for (int i = 0; i < 40; ++i)
        control->refresh_schedule_status();
    EXPECT_FALSE(control->checkRunning());
    EXPECT_FALSE(runs.scheduleAlarm);
}

TEST_F(StatusCheckTest, ARebuildDuringACheckStopsAndJoinsItAndDropsItsResult)
{
    for (int i = 0; i < 50; ++i)
        position(i % 7, at(10, 0) + i / 86400.0);
    ASSERT_TRUE(control->startCheck(true));
    control->refresh_mas_schedule();  // no open runs on the server
    EXPECT_FALSE(control->checkRunning());
    EXPECT_FALSE(runs.statusBusy);
    EXPECT_GE(ended, 1);
    ASSERT_TRUE(test::runEventsUntil([&] { return !control->rebuildRead().isReading(); }));
    EXPECT_TRUE(runs.activeRuns.isEmpty());
}

TEST_F(StatusCheckTest, AWorkerThatCannotConnectClearsTheBusyFlagAndSaysSo)
{
    connection.socketPath = QStringLiteral("/nonexistent/corvane.sock");
    connection.host = QStringLiteral("localhost");
    connection.privateServer = true;
    connection.connectTimeoutSeconds = 2;
    ASSERT_TRUE(control->startCheck(true));
    ASSERT_TRUE(control->waitCheck());
    EXPECT_FALSE(runs.statusBusy);
    EXPECT_EQ(ended, 1);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("не выполнена")));
    EXPECT_EQ(runs.activeRuns[0].points[0].status, SchedNotJudged);
    // The next periodic start is not blocked.
    EXPECT_TRUE(control->startCheck(false));
    ASSERT_TRUE(control->waitCheck());
}

TEST(StatusCheckSql, ModeSixReadsOneTablePerObjectJoinedByUnionAll)
{
    const QString sql = statusPositionsSql({3, 7, 12}, true);
    EXPECT_EQ(sql.count(QStringLiteral(" UNION ALL ")), 2);
    for (const char* t : {"sgps_coords3 ", "sgps_coords7 ", "sgps_coords12 "})
        EXPECT_TRUE(sql.contains(QLatin1String(t))) << t;
    const QString plain = statusPositionsSql({3, 7}, false);
    EXPECT_TRUE(plain.contains(QStringLiteral("(date>? OR (date=? AND time>?))")));
    EXPECT_TRUE(plain.contains(QStringLiteral("id_obj IN (3,7)")));
    EXPECT_FALSE(plain.contains(QStringLiteral("FROM_UNIXTIME")));
}

}  // namespace
}  // namespace corvane
