// Schedule runs on the private server: putting on once, a list of dates as
// closed runs, taking off (and a run taken off elsewhere), the rebuild of
// the open runs with their planned times, stops, group and the newest
// acknowledgement counted from the first kept point, and a run whose
// schedule is gone; the graph's previous place of an object.
#include "data/schema.h"
#include "monitor/schedule_run_store.h"
#include "shell/daycount.h"
#include "shell/database_connection.h"
#include "tests/support/schema_fixture.h"

#include <QSqlError>
#include <QSqlQuery>

namespace corvane {
namespace CORVANE_TU {

// Runs the schedule run store against a real database and checks both what it returns and the rows
// it leaves behind. A run is put on for an object and a schedule, read back with its planned
// points, acknowledged point by point and finally taken off; the tests follow that path and its
// refusals. The last test covers the lookup of an object's earlier position in both table layouts.
// Texts with quotes, a backslash and a semicolon go through the statements to show that they come
// back unchanged.
const QString kOdd = QStringLiteral("Борт \"7\" 'a'\\b;c");

// Year and month are fixed, so tests name only the day: 5 and 6 are enough for a run that crosses
// midnight.
double at(int d, int h, int mi)
{
    return toDayCount(QDateTime(QDate(2024, 3, d), QTime(h, mi), Qt::UTC));
}

// A bare fraction of a day, for the start and stop values that are combined with each date of a
// list.
double tod(int h, int mi)
{
    return (h * 60 + mi) / 1440.0;
}

// Gives each test one group, one schedule with four points and a stop, and a filled RunStart. No
// run is put on yet, so a test picks its own start moment and with it the points that are kept.
class ScheduleRunStoreTest : public test::SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function. Without this check
        // the code below would go on to use a database that may not be there.
        if (HasFatalFailure())
            return;
        // Made before both stores, which are constructed on it.
        conn = std::make_unique<NamedConnection>(db());
        store = std::make_unique<ScheduleRunStore>(*conn);
        schedules = std::make_unique<ScheduleStore>(*conn);
        group = schedules->addGroup(QStringLiteral("Город"));
        ScheduleRow row;
        row.name = QStringLiteral("Маршрут 1");
        row.idGroup = group;
        row.interval1 = 120;
        row.interval2 = 600;
        sched1 = schedules->addSchedule(row);
        ASSERT_GT(sched1, 0);
        // The order of appending is the order of the points. D at 01:15 has to come last, after
        // 23:30, to be planned on the next day.
        for (auto [name, h, m] : {std::tuple{"A", 8, 0}, {"B", 12, 0}, {"C", 23, 30}, {"D", 1, 15}}) {
            SchedulePoint p;
            p.name = QString::fromLatin1(name);
            p.lat = 55.7;
            p.lon = 37.6;
            p.time = QTime(h, m);
            ASSERT_TRUE(schedules->appendPoint(sched1, p));
        }
        ScheduleStop s;
        s.name = QStringLiteral("Остановка");
        s.lon = 37.5;
        s.lat = 55.6;
        ASSERT_TRUE(schedules->appendStop(sched1, s));
        run.idObj = 7;
        // The caption and the login below carry quotes and backslashes, so each run written in
        // these tests also checks how such texts are stored.
        run.objectCaption = QStringLiteral("7: ") + kOdd;
        run.idSchedule = sched1;
        run.scheduleName = QStringLiteral("Маршрут 1");
        run.login = QStringLiteral("дисп\"етчер\\");
    }

    // Uses EXPECT because a fatal assertion can't be used in a function that returns a value. If
    // the query fails, the failure is recorded and the result is 0.
    qint64 count(const QString& sql)
    {
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(sql) && q.next()) << sql.toStdString();
        return q.value(0).toLongLong();
    }
    // The fatal assertion leaves only this helper; the calling test is marked failed but runs on.
    void exec(const QString& sql)
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }

    std::unique_ptr<NamedConnection> conn;  // outlives the stores that keep it
    std::unique_ptr<ScheduleRunStore> store;
    std::unique_ptr<ScheduleStore> schedules;
    qint32 group = 0;
    qint64 sched1 = 0;
    RunStart run;
};

// A run counts as already open for the same object and schedule together. The second call must
// leave the first row alone, so start_time stays 10:00 and doesn't become 11:00, while the same
// object on another schedule gets its own row.
TEST_F(ScheduleRunStoreTest, PuttingOnTwiceGivesOneOpenRunWithTheNamesAsTheyAre)
{
    EXPECT_EQ(store->putOn(run, at(5, 10, 0)), PutOnResult::Inserted);
    EXPECT_EQ(store->putOn(run, at(5, 11, 0)), PutOnResult::AlreadyOpen);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM schedule_objects")), 1);
    EXPECT_TRUE(store->isOpen(7, sched1));
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT name_obj, user_start, start_time, active FROM schedule_objects")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), run.objectCaption);
    EXPECT_EQ(q.value(1).toString(), run.login);
    EXPECT_EQ(q.value(2).toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")), "2024-03-05 10:00");
    EXPECT_EQ(q.value(3).toInt(), 1);
    // Another schedule is another run.
    RunStart other = run;
    other.idSchedule = sched1 + 1000;
    EXPECT_EQ(store->putOn(other, at(5, 10, 0)), PutOnResult::Inserted);
}

// The result is the number of rows written, one per date. Each row is closed from the start:
// active is 0 and user_stop holds the login of the one who put it on.
TEST_F(ScheduleRunStoreTest, ThreeDatesGiveThreeClosedRunsAndALateStopFallsOnTheNextDay)
{
    const QVector<QDate> dates{QDate(2024, 3, 5), QDate(2024, 3, 6), QDate(2024, 3, 8)};
    EXPECT_EQ(store->putOnDates(run, dates, tod(7, 45), tod(18, 15)), 3);
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT DATE_FORMAT(start_time, '%d %H:%i'), DATE_FORMAT(stop_time, '%d %H:%i'), "
                                      "active, user_stop FROM schedule_objects ORDER BY id")));
    QStringList rows;
    while (q.next()) {
        rows << q.value(0).toString() + u'-' + q.value(1).toString();
        EXPECT_EQ(q.value(2).toInt(), 0);
        EXPECT_EQ(q.value(3).toString(), run.login);
    }
    EXPECT_EQ(rows, (QStringList{"05 07:45-05 18:15", "06 07:45-06 18:15", "08 07:45-08 18:15"}));
    // Empties the table so that the next count can only find the run with the late stop.
    exec(QStringLiteral("DELETE FROM schedule_objects"));
    // 00:30 is below 07:45, so the stop for 5 March is written as 6 March.
    EXPECT_EQ(store->putOnDates(run, {QDate(2024, 3, 5)}, tod(7, 45), tod(0, 30)), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM schedule_objects WHERE stop_time='2024-03-06 00:30:00'")), 1);
    // Open runs are not made from dates.
    EXPECT_FALSE(store->isOpen(7, sched1));
}

TEST_F(ScheduleRunStoreTest, AFailingDateListReportsWhatWasWritten)
{
    // Makes the very first insert fail, so the count has to be 0 and the reason has to be in
    // lastError().
    exec(QStringLiteral("DROP TABLE schedule_objects"));
    EXPECT_EQ(store->putOnDates(run, {QDate(2024, 3, 5), QDate(2024, 3, 6)}, tod(7, 0), tod(8, 0)), 0);
    EXPECT_FALSE(store->lastError().isEmpty());
}

TEST_F(ScheduleRunStoreTest, TakingOffClosesTheRunOnceAndARunTakenOffElsewhereStaysAsItIs)
{
    ASSERT_EQ(store->putOn(run, at(5, 7, 0)), PutOnResult::Inserted);
    double start = 0;
    QVector<mas_sched> runs = store->loadActiveRuns(&start);
    ASSERT_EQ(runs.size(), 1);
    // putOn() returns only a result code, so the tests get the run's id by loading the open runs.
    const qint64 id = runs[0].id_run;
    EXPECT_TRUE(store->takeOff(id, at(6, 1, 30), QStringLiteral("снял")));
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT stop_time, active, user_stop FROM schedule_objects")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")), "2024-03-06 01:30");
    EXPECT_EQ(q.value(1).toInt(), 0);
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("снял"));
    // Again (taken off elsewhere meanwhile): nothing changes.
    EXPECT_FALSE(store->takeOff(id, at(7, 9, 0), QStringLiteral("другой")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM schedule_objects WHERE user_stop='снял' "
                                   "AND stop_time='2024-03-06 01:30:00'")),
              1);
    EXPECT_TRUE(store->loadActiveRuns(&start).isEmpty());
    // The first load had set this to 08:00 of 5 March, so the zero shows that the window start is
    // written even when no run is open.
    EXPECT_EQ(start, 0);
}

// Put on at 10:00, the run keeps B, C and D as numbers 0, 1 and 2. Acknowledgements are stored by
// these numbers, not by the place in the schedule, so number 2 below is D, planned for 01:15 on 6
// March. The rebuild must skip the same points again for the numbers to fit.
TEST_F(ScheduleRunStoreTest, TheRebuildPlansThePointsAndTakesTheNewestAcknowledgement)
{
    ASSERT_EQ(store->putOn(run, at(5, 10, 0)), PutOnResult::Inserted);
    double windowStart = 0;
    QVector<mas_sched> runs = store->loadActiveRuns(&windowStart);
    ASSERT_EQ(runs.size(), 1);
    const qint64 id = runs[0].id_run;
    // Point B (12:00) is number 0, since A (08:00) was skipped.
    ASSERT_TRUE(store->acknowledgePoint(id, 0, at(5, 12, 3), QStringLiteral("a"), 1, QStringLiteral("first")));
    // A second acknowledgement of the same point adds to the first without an error; the rebuild
    // has to choose between them.
    ASSERT_TRUE(store->acknowledgePoint(id, 0, at(5, 12, 9), QStringLiteral("b"), 0, kOdd));
    ASSERT_TRUE(store->acknowledgePoint(id, 2, at(6, 1, 20), QStringLiteral("c"), 1, kOdd));

    QStringList problems;
    runs = store->loadActiveRuns(&windowStart, &problems);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    ASSERT_EQ(runs.size(), 1);
    const mas_sched& r = runs[0];
    EXPECT_EQ(r.id_obj, 7);
    EXPECT_EQ(r.id_schedule, sched1);
    EXPECT_EQ(r.name_obj, run.objectCaption);
    EXPECT_EQ(r.interval1, 120);
    EXPECT_EQ(r.interval2, 600);
    EXPECT_EQ(r.group_id, group);
    EXPECT_EQ(r.group_name, QStringLiteral("Город"));
    ASSERT_EQ(r.stops.size(), 1);
    EXPECT_EQ(r.stops[0].name, QStringLiteral("Остановка"));
    ASSERT_EQ(r.points.size(), 3);
    EXPECT_EQ(r.points[0].name, "B");
    // Compared without tolerance: planned times must come out as exactly the same double that at()
    // gives.
    EXPECT_EQ(r.points[0].planned, at(5, 12, 0));
    EXPECT_EQ(r.points[2].planned, at(6, 1, 15));
    // The window opens at the earliest planned point that was kept, not at the 10:00 start of the
    // run.
    EXPECT_EQ(windowStart, at(5, 12, 0));
    // The newer acknowledgement (not passed) wins over the older one.
    EXPECT_EQ(r.points[0].status, SchedAckedNotPassed);
    EXPECT_EQ(r.points[0].actual, at(5, 12, 9));
    // C was never acknowledged, so it keeps the initial status between two acknowledged
    // neighbours.
    EXPECT_EQ(r.points[1].status, SchedNotJudged);
    EXPECT_EQ(r.points[2].status, SchedAckedPassed);
    EXPECT_EQ(r.points[2].comment, kOdd);
}

// Runs are put on in the order 7, 9, 11 and must come back as 11, 7, 9, by group id. Putting on
// doesn't check that the schedule exists; only the rebuild notices, and it keeps the run without
// points and adds one line to the problems.
TEST_F(ScheduleRunStoreTest, RunsComeInGroupOrderAndARunWithoutItsScheduleIsKeptWithAProblemLine)
{
    const qint32 first = schedules->addGroup(QStringLiteral("Пригород"));
    ScheduleRow row;
    row.name = QStringLiteral("Маршрут 2");
    // This group was added after the fixture's one and has the greater id, so object 9 comes last.
    row.idGroup = first;
    const qint64 sched2 = schedules->addSchedule(row);
    ASSERT_GT(sched2, 0);
    ASSERT_EQ(store->putOn(run, at(5, 7, 0)), PutOnResult::Inserted);
    RunStart second = run;
    second.idObj = 9;
    second.idSchedule = sched2;
    ASSERT_EQ(store->putOn(second, at(5, 7, 0)), PutOnResult::Inserted);
    RunStart orphan = run;
    orphan.idObj = 11;
    orphan.idSchedule = 99999999;  // beyond 16 bits, and no such schedule
    ASSERT_EQ(store->putOn(orphan, at(5, 7, 0)), PutOnResult::Inserted);

    QStringList problems;
    double windowStart = 0;
    const QVector<mas_sched> runs = store->loadActiveRuns(&windowStart, &problems);
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs[0].id_obj, 11);  // group 0: its schedule is gone
    EXPECT_EQ(runs[0].id_schedule, 99999999);
    EXPECT_TRUE(runs[0].points.isEmpty());
    EXPECT_EQ(runs[1].id_obj, 7);
    EXPECT_EQ(runs[2].id_obj, 9);
    EXPECT_LT(runs[1].group_id, runs[2].group_id);
    // The schedule of object 9 has no points either, but it exists, so it adds no problem line.
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains(QStringLiteral("99999999")));
    // Only object 7 has points. Put on at 07:00 it keeps the one at 08:00, and the two runs
    // without points must not turn the window start into 0.
    EXPECT_EQ(windowStart, at(5, 8, 0));
}

// An acknowledgement needs an open run: after takeOff() the call returns false and no row is
// written, though the id and the point number are valid.
TEST_F(ScheduleRunStoreTest, APointOfARunTakenOffIsNotAcknowledged)
{
    ASSERT_EQ(store->putOn(run, at(5, 7, 0)), PutOnResult::Inserted);
    double start = 0;
    const qint64 id = store->loadActiveRuns(&start)[0].id_run;
    ASSERT_TRUE(store->takeOff(id, at(5, 20, 0), QStringLiteral("x")));
    EXPECT_FALSE(store->acknowledgePoint(id, 0, at(5, 8, 0), QStringLiteral("x"), 1, QString()));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM schedule_kvit")), 0);
}

// The graph's previous place: the newest position (code 255) strictly before
// the moment, of that object only, in either table layout.
TEST_F(ScheduleRunStoreTest, ThePreviousPlaceIsTheNewestPositionStrictlyBeforeTheMoment)
{
    // One position described apart from the table layout, so the same data can be written in both.
    struct Row {
        qint32 idObj;
        double when;
        int message;
        double lon;
    };
    const QVector<Row> rows{
        {7, at(5, 9, 0), 255, 37.25},   {7, at(5, 10, 30), 255, 37.5},  // the one
        {7, at(5, 11, 0), 3, 38.0},     // an alarm row, not a position
        {7, at(5, 12, 0), 255, 39.0},   // at the moment itself
        {7, at(5, 13, 0), 255, 40.0},   // after it
        {8, at(5, 11, 30), 255, 41.0},  // another object
    };
    // Both layouts are tried in one database. The rows of the first pass stay in gps_coords, while
    // the second pass writes to tables of its own.
    for (const bool perObject : {false, true}) {
        SCOPED_TRACE(perObject ? "per-object tables" : "gps_coords");
        if (perObject) {
            // Tables are made for objects 7 and 8 only, so the later question about object 9 also
            // covers an object without a table here.
            exec(perObjectTableStatement(7));
            exec(perObjectTableStatement(8));
        }
        for (const Row& r : rows) {
            QSqlQuery q(db());
            if (perObject) {
                // A table name can't be a bound value, so the object id is put into the text of
                // the statement.
                q.prepare(QStringLiteral("INSERT INTO sgps_coords%1 (id_obj, mtime, lat, lon, message) "
                                         "VALUES (?, ?, 55.75, ?, ?)")
                              .arg(r.idObj));
                q.addBindValue(r.idObj);
                q.addBindValue(ScheduleRunStore::dateTimeText(r.when));
            } else {
                q.prepare(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, lon, message) "
                                         "VALUES (?, ?, ?, 55.75, ?, ?)"));
                q.addBindValue(r.idObj);
                // This layout keeps date and time in separate columns, so the moment is split into
                // two values.
                q.addBindValue(fromDayCount(r.when).date().toString(Qt::ISODate));
                q.addBindValue(fromDayCount(r.when).time().toString(QStringLiteral("HH:mm:ss")));
            }
            // Both statements end with lon and message, so these two are bound once, after the
            // values that differ.
            q.addBindValue(r.lon);
            q.addBindValue(r.message);
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
        // For 12:00 the row at 12:00 itself is too late, the one at 11:00 has code 3 and the one
        // at 11:30 belongs to object 8, which leaves 10:30 with 37.5. The pair holds longitude
        // first, then latitude.
        const auto before = store->previousPosition(perObject, 7, at(5, 12, 0));
        ASSERT_TRUE(before.has_value());
        EXPECT_EQ(before->first, 37.5);
        EXPECT_EQ(before->second, 55.75);
        // A moment on another day (the date compares before the time).
        const auto nextDay = store->previousPosition(perObject, 7, at(6, 8, 0));
        ASSERT_TRUE(nextDay.has_value());
        // The newest row is 13:00 of the day before. Comparing times alone would drop it, since
        // 13:00 is later than 08:00.
        EXPECT_EQ(nextDay->first, 40.0);
        // The oldest position lies exactly at this moment, so nothing comes before it and the
        // result is empty, not an error.
        EXPECT_FALSE(store->previousPosition(perObject, 7, at(5, 9, 0)).has_value());
        EXPECT_FALSE(store->previousPosition(perObject, 9, at(6, 0, 0)).has_value());
    }
}

}  // namespace
}  // namespace corvane
