// The figures of one window and the shift rows of `races` against the
// private server: a shift's figures in the table's column order, the fuel
// levels and the counter's duplicate rule, a shift without positions, and
// the recompute that keeps the rows of earlier days.
#include "analysis/races.h"
#include "analysis/window_figures.h"
#include "shell/daycount.h"
#include "shell/geo_math.h"
#include "tests/support/schema_fixture.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

// Checks how positions and messages stored in a database turn into the figures of one time window,
// and how those figures become shift rows. A test fills `gps_coords`, then either asks
// `computeWindow` for one window or lets `RacesComputation` run: `start` first, then one `step`
// per day. The rows written are read back from `races`. Times are day counts whose fraction is the
// time of day, so durations are fractions of a day too. The last two tests check the window and
// rounding rules without a database.
constexpr double kMinute = 1.0 / 1440;

class ShiftsTest : public SchemaDatabaseTest {
protected:
    // ASSERT_TRUE in a helper returns from the helper alone: after a failed statement the calling
    // test runs on, so its later failures may merely follow from this one.
    void exec(const QString& sql)
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString() << "\n" << sql.toStdString();
    }
    static double day() { return EncodeDate(2024, 3, 1); }

    // The shift II positions of day D, newest first in time.
    void shiftTwoPositions(const QString& date = QStringLiteral("2024-03-01"))
    {
        // `starter` 0 runs from 19:50 to 20:20, with a row of `starter` 1 on either side. That
        // stretch gives the begin, the end and the 30 minutes the tests expect. Changing a time, a
        // speed or a longitude here shifts the expected figures of several tests.
        exec(QStringLiteral(
                 "INSERT INTO gps_coords (id_obj, date, time, speed, message, starter, online, lon, lat, satellite) "
                 "VALUES "
                 "(12, '%1', '20:30:00', 0, 255, 1, 1, 37.2, 55.1, 9),"
                 "(12, '%1', '20:20:00', 0, 255, 0, 1, 37.2, 55.1, 9),"
                 "(12, '%1', '20:10:00', 30, 255, 0, 1, 37.2, 55.1, 9),"
                 "(12, '%1', '20:00:00', 30, 255, 0, 1, 37.1, 55.1, 9),"
                 "(12, '%1', '19:50:00', 0, 255, 0, 1, 37.1, 55.1, 9),"
                 "(12, '%1', '19:40:00', 0, 255, 1, 1, 37.1, 55.1, 9)")
                 .arg(date));
    }

    WindowRequest request(double start, double end) const
    {
        WindowRequest r;
        r.idObj = 12;
        r.bounds = {start, end};
        r.filter.gpsFilterOn = false;
        // A fixed clock, years after the dates used here, instead of the machine's own.
        r.filter.nowStored = EncodeDate(2030, 1, 1);
        r.fuelCoef = 1.0;
        r.chargeFuel = 30;  // l/100 km
        r.idleFuel = 2;     // l/h
        // Raw levels 0 to 1000 map onto 100 litres, which is where the factor 0.1 in the level
        // test comes from: raw 560 is 56 litres.
        r.tank1.minfuel = 0;
        r.tank1.maxfuel = 1000;
        r.tank1.capacity = 100;
        return r;
    }
    WindowRequest shiftTwo() const
    {
        // The shift ends on the following date, hence the added day before 01:59:59.
        return request(day() + EncodeTime(18, 0, 0, 0), day() + 1 + EncodeTime(1, 59, 59, 0));
    }

    // With the default `from` of 0 no row used here is too early to be read. A failed read is
    // reported but does not stop the test, which then goes on with whatever `rows` holds.
    std::vector<RaceRow> races(double from = 0)
    {
        std::vector<RaceRow> rows;
        QString error;
        EXPECT_TRUE(readRaces(db(), 12, from, true, rows, &error)) << error.toStdString();
        return rows;
    }

    static ShiftTimes shiftTwoOnly()
    {
        ShiftTimes s;
        // Shift number 2 sits at index 1. The other entries keep their defaults, and the tests
        // count on a single row per day from that.
        s[1] = {true, EncodeTime(18, 0, 0, 0), EncodeTime(1, 59, 59, 0), 2};
        return s;
    }
};

TEST_F(ShiftsTest, ShiftTwoFiguresAndItsRowInColumnOrder)
{
    shiftTwoPositions();
    const WindowRequest r = shiftTwo();
    WindowFigures f;
    QString error;
    ASSERT_TRUE(computeWindow(db(), r, f, &error)) << error.toStdString();
    // Idle and motion add up to the length: 20 + 10 = 30 minutes.
    EXPECT_NEAR(f.idle, 20 * kMinute, 1e-9);
    EXPECT_NEAR(f.beginr, day() + EncodeTime(19, 50, 0, 0), 1e-9);
    EXPECT_NEAR(f.endr, day() + EncodeTime(20, 20, 0, 0), 1e-9);
    EXPECT_NEAR(f.length, 30 * kMinute, 1e-9);
    EXPECT_DOUBLE_EQ(f.hours, 0.5);
    EXPECT_NEAR(f.motion, 10 * kMinute, 1e-9);
    EXPECT_EQ(f.maxSpeed, 30);
    EXPECT_EQ(f.meanSpeed, 30);
    // The place changes once, between 20:00 and 20:10, so the path is this single leg. The fuel
    // norm uses it too: 30 l per 100 km over the leg, plus 2 l/h for a third of an hour of idling,
    // about 0.67 l.
    const double km = length_coords(37.2, 55.1, 37.1, 55.1);
    EXPECT_NEAR(f.path, km, 1e-9);
    // No counter rows: the norms, driving and idle.
    EXPECT_NEAR(f.fuel(), km * 30 / 100 + 20 * kMinute * 24 * 2, 1e-9);
    EXPECT_NEAR(f.moto, 30 * kMinute, 1e-9);
    EXPECT_FALSE(f.signal);
    EXPECT_FALSE(f.battery);

    // One shift of the day loop writes the same figures as one row.
    RacesRequest req;
    req.window = r;
    req.shifts = shiftTwoOnly();
    // A run begins one day before `startDate`, so D + 1 makes D the first day computed.
    req.startDate = day() + 1;  // from the day before: D
    req.now = day() + 1 + EncodeTime(12, 0, 0, 0);
    RacesComputation run(req);
    ASSERT_TRUE(run.start(db(), &error)) << error.toStdString();
    EXPECT_EQ(run.dayCount(), 2);  // D and today (D + 1)
    // A failed step leaves the test through the ASSERT, so the loop cannot spin on an error.
    while (!run.finished())
        ASSERT_TRUE(run.step(db(), &error)) << error.toStdString();
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT * FROM races ORDER BY `begin`")));
    ASSERT_TRUE(q.next());
    const QStringList expected = {"12", "2024-03-01 18:00:00", "2024-03-02 01:59:59", "2024-03-01 19:50:00",
                                  "2024-03-01 20:20:00"};
    // Values are read by position and column 0 is skipped. A column added or moved in the table
    // therefore breaks these checks even when the figures are right.
    for (int c = 0; c < expected.size(); ++c) {
        const QVariant v = q.value(c + 1);
        const QString text = v.typeId() == QMetaType::QDateTime
            ? v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
            : v.toString();
        EXPECT_EQ(text, expected[c]) << "column " << c + 1;
    }
    // The same half hour appears in two units: 1/48 of a day here, 0.5 in the hours column.
    EXPECT_NEAR(q.value(6).toDouble(), 30 * kMinute, 1e-6);     // length
    EXPECT_NEAR(q.value(7).toDouble(), 10 * kMinute, 1e-6);     // length_r
    EXPECT_NEAR(q.value(8).toDouble(), 30, 1e-6);               // speed
    EXPECT_NEAR(q.value(9).toDouble(), 30, 1e-6);               // speed_sr
    EXPECT_NEAR(q.value(10).toDouble(), km, 1e-4);              // path
    EXPECT_NEAR(q.value(11).toDouble(), 0.5, 1e-6);             // hours
    EXPECT_NEAR(q.value(12).toDouble(), f.fuel(), 1e-4);        // fuel
    EXPECT_EQ(q.value(13).toInt(), 2);                          // smena
    EXPECT_EQ(q.value(14).toInt(), 0);                          // signal
    EXPECT_EQ(q.value(15).toInt(), 0);                          // battery
    EXPECT_NEAR(q.value(16).toDouble(), 30 * kMinute, 1e-6);    // moto
    // The day after has no positions: its planned window, length 0.
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(4).toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
              QStringLiteral("2024-03-02 18:00:00"));
    EXPECT_EQ(q.value(6).toDouble(), 0);
    EXPECT_EQ(q.value(10).toDouble(), 0);
    EXPECT_FALSE(q.next());
}

TEST_F(ShiftsTest, LevelsNeedEightReadingsAndTheCounterCountsARepeatOnce)
{
    // Levels in litres (raw x 0.1): the four newest 50, 52, 54, 56 -> 53;
    // the four oldest 60, 62, 64, 66 -> 63.
    const int raws[] = {660, 640, 620, 600, 560, 540, 520, 500};
    QStringList rows;
    // The readings run from oldest to newest, 660 at 10:00 down to 500 at 17:00, so the newest
    // four are the last four of the array.
    for (int i = 0; i < 8; ++i)
        rows << QStringLiteral("(12, '2024-03-01', '%1:00:00', %2, 4, 1)").arg(10 + i).arg(raws[i]);
    // Leaves out the 10:00 reading, so seven are stored. Adding it later completes the eight.
    exec(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, speed, message, online) VALUES ")
         + rows.mid(1).join(QLatin1Char(',')));
    WindowRequest r = request(day(), day() + EncodeTime(23, 59, 59, 0));
    WindowFigures f;
    ASSERT_TRUE(computeWindow(db(), r, f));
    EXPECT_EQ(f.fuel1, 0);  // seven levels
    EXPECT_EQ(f.fuel2, 0);
    exec(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, speed, message, online) VALUES ") + rows[0]);
    ASSERT_TRUE(computeWindow(db(), r, f));
    EXPECT_EQ(f.fuel1, 53);  // the end of the window: the newest
    EXPECT_EQ(f.fuel2, 63);

    exec(QStringLiteral(
        "INSERT INTO gps_coords (id_obj, date, time, speed, message, online) VALUES "
        "(12, '2024-03-01', '11:00:00', 40, 5, 1),"
        "(12, '2024-03-01', '11:00:00', 40, 5, 1),"   // the same time and value: once
        "(12, '2024-03-01', '12:00:00', 40, 5, 0),"   // the same value later: again
        "(12, '2024-03-01', '12:30:00', 0, 5, 1)"));  // nothing counted
    r.fuelCoef = 2;
    ASSERT_TRUE(computeWindow(db(), r, f));
    EXPECT_EQ(f.counterSum, 80);
    // The repeated 11:00 row counts once and the 12:00 row again, 40 + 40 = 80. Times 0.1 and the
    // coefficient 2 this makes 16 litres, and the norms for driving and idling no longer enter.
    EXPECT_DOUBLE_EQ(f.fuel(), 80 * 0.1 * 2);
    EXPECT_EQ(f.fuelIdle, 0);
    EXPECT_TRUE(f.signal);  // a counter row received from memory
}

TEST_F(ShiftsTest, FlagsAndAShiftWithoutPositions)
{
    exec(QStringLiteral(
        "INSERT INTO gps_coords (id_obj, date, time, speed, message, online) VALUES "
        "(12, '2024-03-01', '03:00:00', 0, 114, 0),"   // power: the flag; its online does not count
        "(12, '2024-03-01', '04:00:00', 0, 121, 1)"));
    const WindowRequest r = request(day() + EncodeTime(2, 0, 0, 0), day() + EncodeTime(8, 59, 59, 0));
    WindowFigures f;
    ASSERT_TRUE(computeWindow(db(), r, f));
    EXPECT_TRUE(f.battery);
    EXPECT_FALSE(f.signal);
    // Without positions the begin and end fall back to the window's bounds, yet the length stays
    // 0. Here it is not the difference of the two.
    EXPECT_EQ(f.beginr, r.bounds.b1);
    EXPECT_EQ(f.endr, r.bounds.b2);
    EXPECT_EQ(f.length, 0);
    EXPECT_EQ(f.path, 0);
    EXPECT_EQ(f.fuel(), 0);
    exec(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, speed, message, online) VALUES "
                        "(12, '2024-03-01', '05:00:00', 0, 122, 0)"));
    ASSERT_TRUE(computeWindow(db(), r, f));
    EXPECT_TRUE(f.signal);  // an ignition event from memory
}

TEST_F(ShiftsTest, IgnitionOffEverywhereTakesTheNewestAndOldestPositions)
{
    exec(QStringLiteral(
        "INSERT INTO gps_coords (id_obj, date, time, speed, message, starter, online, lon, lat) VALUES "
        "(12, '2024-03-01', '10:00:00', 0, 255, 1, 1, 37.1, 55.1),"
        "(12, '2024-03-01', '11:00:00', 0, 255, 1, 1, 37.1, 55.1)"));
    WindowFigures f;
    ASSERT_TRUE(computeWindow(db(), request(day(), day() + 0.9), f));
    // Begin is the newer position and end the older one, so end minus begin would be negative. The
    // length is still a positive hour.
    EXPECT_NEAR(f.beginr, day() + EncodeTime(11, 0, 0, 0), 1e-9);
    EXPECT_NEAR(f.endr, day() + EncodeTime(10, 0, 0, 0), 1e-9);
    EXPECT_NEAR(f.length, 1.0 / 24, 1e-9);
}

TEST_F(ShiftsTest, RecomputeKeepsEarlierDaysAndDeletesNothingWithoutPositions)
{
    // Rows of days long gone (their messages archived) and of the days
    // computed again.
    RaceRow old;
    old.idObj = 12;
    old.begin = day() - 10 + 0.75;
    old.end = day() - 9 + 0.08;
    old.path = 5;
    ASSERT_TRUE(insertRace(db(), old));
    RaceRow stale = old;
    // Same object, but on a day the second run computes again. The copy for object 13 has the same
    // begin and shows that the recompute stays within one object.
    stale.begin = day() + 0.75;
    ASSERT_TRUE(insertRace(db(), stale));
    RaceRow other = stale;
    other.idObj = 13;
    ASSERT_TRUE(insertRace(db(), other));

    RacesRequest req;
    req.window = shiftTwo();
    req.shifts = shiftTwoOnly();
    req.startDate = day() + 5;  // no position at or after D + 4
    req.now = day() + 6;
    shiftTwoPositions();
    {
        RacesComputation run(req);
        EXPECT_FALSE(run.start(db()));
        // The old and the stale row are both still there after the refused start.
        EXPECT_EQ(races().size(), 2u);  // nothing deleted
    }
    req.startDate = day() + 1;
    RacesComputation run(req);
    ASSERT_TRUE(run.start(db()));
    // D up to and including D + 6, the day of `req.now`.
    ASSERT_EQ(run.dayCount(), 7);
    // A break after two days keeps them.
    ASSERT_TRUE(run.step(db()));
    ASSERT_TRUE(run.step(db()));
    const std::vector<RaceRow> rows = races();
    // The old row, D and D + 1. The stale row of D does not remain beside the new one.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_NEAR(rows[0].begin, old.begin, 1e-6);  // older than the first day: kept
    EXPECT_NEAR(rows[1].begin, day() + 0.75, 1e-6);
    EXPECT_GT(rows[1].path, 0);  // written again from the messages
    EXPECT_NEAR(rows[2].begin, day() + 1.75, 1e-6);
    std::vector<RaceRow> others;
    ASSERT_TRUE(readRaces(db(), 13, 0, true, others));
    EXPECT_EQ(others.size(), 1u);
}

TEST_F(ShiftsTest, AFailingQueryStopsTheRunAndKeepsTheDaysWritten)
{
    shiftTwoPositions();
    RacesRequest req;
    req.window = shiftTwo();
    req.shifts = shiftTwoOnly();
    req.startDate = day() + 1;
    req.now = day() + 3;
    RacesComputation run(req);
    ASSERT_TRUE(run.start(db()));
    ASSERT_TRUE(run.step(db()));
    // The second step fails because a step still queries the positions: `start` has not loaded
    // them all in advance.
    exec(QStringLiteral("DROP TABLE gps_coords"));
    QString error;
    EXPECT_FALSE(run.step(db(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(races().size(), 1u);
}

TEST(ShiftWindows, ShiftTwoRunsPastMidnightShiftThreeDoesNot)
{
    const double d = EncodeDate(2024, 3, 1);
    // The 0.3 is a time of day that must not move the window: the start is counted from midnight
    // of that date.
    const ShiftWindow two = shiftWindow(d + 0.3, {true, EncodeTime(18, 0, 0, 0), EncodeTime(1, 59, 59, 0), 2});
    EXPECT_DOUBLE_EQ(two.start, d + EncodeTime(18, 0, 0, 0));
    EXPECT_DOUBLE_EQ(two.end, d + 1 + EncodeTime(1, 59, 59, 0));
    const ShiftWindow three = shiftWindow(d, {true, EncodeTime(2, 0, 0, 0), EncodeTime(8, 59, 59, 0), 3});
    EXPECT_DOUBLE_EQ(three.end, d + EncodeTime(8, 59, 59, 0));
}

TEST(WindowFigureRules, HoursDropMillisecondsAndLevelMeansRoundToEven)
{
    // 1 day and 01:30:36.900 give 25.51 hours. The 900 ms would add 0.00025 and are dropped.
    EXPECT_DOUBLE_EQ(durationHours(1 + EncodeTime(1, 30, 36, 900)), 25 + 30 / 60.0 + 36 / 3600.0);
    // Seven readings are one too few and give zeros instead of a mean. Of the nine below, the
    // first four sum to 42 and the last four to 46, while the 0 in the middle belongs to neither
    // group.
    EXPECT_EQ(levelMeans({1, 1, 1, 1, 2, 2, 2}), (std::pair<double, double>{0, 0}));
    // 10.5 rounds to 10, 11.5 to 12.
    EXPECT_EQ(levelMeans({10, 11, 10, 11, 0, 12, 11, 12, 11}), (std::pair<double, double>{10, 12}));
}

}  // namespace
}  // namespace corvane::test
