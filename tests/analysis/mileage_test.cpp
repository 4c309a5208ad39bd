// The odometer: the distance over the stored positions (with and without a
// period, in date chunks), the snapshots stored, and the dialogs' rules.
#include "analysis/mileage.h"
#include "shell/daycount.h"
#include "shell/geo_math.h"
#include "shell/numtext.h"
#include "tests/support/schema_fixture.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

// Checks how counted distance is combined with an object's two odometer values, calculated from
// stored positions and written back. The first tests work on a bare obj without a database. The
// database tests start from the request query() builds for object 12, change its period or chunk
// size, and pass it to run(), which also demands that the calculation succeeds. Distances are
// compared with length_coords over the same points, so they rest on the program's own formula and
// not on fixed kilometres.
TEST(Mileage, RecalculationTable)
{
    struct Case {
        double prkm1, prkm2, km, time;
        double wantPrkm1, wantPrkm2;
    };
    // The new prkm2 is prkm1 + km, cut to one decimal: 100 + 60.37 = 160.37 gives 160.3. In the
    // second row 100 + 60 = 160 is below the 200 already shown, so 200 stays and prkm1 becomes 200
    // - 60 = 140.
    const Case cases[] = {
        {100, 150, 60.37, 45000, 100, 160.3},
        {100, 200, 60, 45000, 140, 200},       // never lowered: the base raised
        {100, 150, 0, 0, 150, 150},            // no positions: the larger kept
        {0, 0, 1234.59, 45000, 0, 1234.5},     // cut, not rounded
    };
    for (const Case& c : cases) {
        obj o;
        o.prkm1 = c.prkm1;
        o.prkm2 = c.prkm2;
        applyRecalculation(o, {c.km, c.time});
        EXPECT_DOUBLE_EQ(o.prkm1, c.wantPrkm1) << c.km;
        EXPECT_DOUBLE_EQ(o.prkm2, c.wantPrkm2) << c.km;
        EXPECT_DOUBLE_EQ(o.prtm2, c.time);
        // A time of 0 means no position was found, and the text is then "---" even though prkm2
        // holds a value, 150 in the third row.
        EXPECT_EQ(mileageText(o), c.time > 0 ? NumText(c.wantPrkm2) : QStringLiteral("---"));
    }
}

TEST(Mileage, TypingANewOdometerKeepsTheCountedDistance)
{
    obj o;
    o.prkm2 = 1000;
    o.prkm1 = 0;
    ASSERT_TRUE(typeOdometer(o, QStringLiteral("1234.56")));
    // The typed value is cut to 1234.5 and prkm1 moves by the difference from prkm2: 0 + (1234.5 -
    // 1000) = 234.5.
    EXPECT_DOUBLE_EQ(o.prkm1, 234.5);
    o.prkm1 = 100;
    ASSERT_TRUE(typeOdometer(o, QStringLiteral("1234.56")));
    // The counted distance is 1000 - 100 = 900, and 1234.5 - 900 = 334.5 keeps it. prkm2 itself is
    // not changed by the call, since the second one still starts from 1000.
    EXPECT_DOUBLE_EQ(o.prkm1, 334.5);
    EXPECT_FALSE(typeOdometer(o, QStringLiteral("12,3 km")));
    // Text that is not a number is refused and leaves the base as it was.
    EXPECT_DOUBLE_EQ(o.prkm1, 334.5);
}

TEST(Mileage, UpToDateWithinOneSecond)
{
    const double t = EncodeDate(2024, 3, 1) + 0.5;
    // Times are counted in days, so 1.0 / 86400 is one second; that much still counts as up to
    // date.
    EXPECT_TRUE(mileageUpToDate(t, t + 1.0 / 86400));
    EXPECT_FALSE(mileageUpToDate(t, t + 2.0 / 86400));
}

class MileageDbTest : public SchemaDatabaseTest {
protected:
    void exec(const QString& sql)
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }
    // The current moment is fixed at a date after all the test rows, so the result does not depend
    // on the day the test runs.
    MileageQuery query() const
    {
        MileageQuery m;
        m.idObj = 12;
        m.filter.gpsFilterOn = false;
        m.filter.nowStored = EncodeDate(2025, 1, 1);
        return m;
    }
    probeg_result run(const MileageQuery& m)
    {
        QSqlDatabase d = db();
        probeg_result r;
        QString error;
        EXPECT_TRUE(calc_probeg(d, m, r, &error)) << error.toStdString();
        return r;
    }
};

TEST_F(MileageDbTest, PositionsOnlyWithAndWithoutPeriodAndAcrossChunks)
{
    // Positions over three months; a sensor row at 255/255 between two.
    exec(QStringLiteral(
        "INSERT INTO gps_coords (id_obj, date, time, lat, lon, speed, message, satellite) VALUES "
        "(12, '2024-01-05', '10:00:00', 55.0, 37.00, 10, 255, 9),"
        "(12, '2024-01-05', '10:10:00', 55.0, 37.01, 10, 255, 9),"
        "(12, '2024-01-05', '10:15:00', 255, 255, 0, 4, 9),"
        "(12, '2024-01-05', '10:20:00', 55.0, 37.02, 10, 255, 9),"
        "(12, '2024-02-20', '08:00:00', 55.0, 37.03, 10, 255, 9),"
        "(12, '2024-03-30', '23:59:59', 55.0, 37.04, 10, 255, 9),"
        "(13, '2024-03-01', '10:00:00', 56.0, 38.00, 10, 255, 9)"));
    const double leg = length_coords(37.0, 55.0, 37.01, 55.0);
    MileageQuery m = query();
    m.tzOffset = -3.0 / 24;
    // The gap from 5 January to 20 February spans several empty chunks, so the last position must
    // be carried over them or that leg would be lost.
    m.chunkDays = 7;  // many chunks, some empty
    const probeg_result all = run(m);
    EXPECT_NEAR(all.km, length_coords(37.0, 55.0, 37.04, 55.0), 1e-6);
    // Five positions 0.01 degrees apart make four legs. The row at 255/255 and the position of
    // object 13 would add a large distance if they were counted.
    EXPECT_NEAR(all.km, 4 * leg, 1e-3);
    // The last time is returned in local time: 23:59:59 stored on 30 March is 02:59:59 on 31
    // March.
    EXPECT_DOUBLE_EQ(all.time_last, EncodeDate(2024, 3, 30) + EncodeTime(23, 59, 59, 0) + 3.0 / 24);
    m.chunkDays = 1000;
    EXPECT_NEAR(run(m).km, all.km, 1e-9);

    // The chunks are read through the (id_obj, date, time) index; a database
    // without it (an older one the upgrade could not alter) gives the same.
    const auto hasIndex = [this] {
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(QStringLiteral("SHOW INDEX FROM gps_coords WHERE Key_name='obj_date_time'")));
        return q.next();
    };
    // The index has to exist before the first comparison, and the DROP below would fail without
    // it.
    if (!hasIndex())
        exec(QStringLiteral("ALTER TABLE gps_coords ADD INDEX `obj_date_time` (`id_obj`,`date`,`time`)"));
    m.chunkDays = 7;
    EXPECT_NEAR(run(m).km, all.km, 1e-9);
    exec(QStringLiteral("ALTER TABLE gps_coords DROP INDEX `obj_date_time`"));
    EXPECT_NEAR(run(m).km, all.km, 1e-9);
    exec(QStringLiteral("ALTER TABLE gps_coords ADD INDEX `obj_date_time` (`id_obj`,`date`,`time`)"));

    // The waybill's period (local times, tzOffset 0): the sensor row adds nothing.
    MileageQuery w = query();
    w.applyTz = true;
    w.t1 = EncodeDate(2024, 1, 5) + EncodeTime(9, 0, 0, 0);
    w.t2 = EncodeDate(2024, 1, 5) + EncodeTime(11, 0, 0, 0);
    // Three positions lie between 09:00 and 11:00, which makes two legs; the sensor row at 10:15
    // between them neither adds distance nor breaks the track.
    EXPECT_NEAR(run(w).km, 2 * leg, 1e-6);

    // No positions.
    MileageQuery none = query();
    none.idObj = 99;
    // An object without positions is a success with zeros, not an error, because run() expects
    // calc_probeg to return true.
    const probeg_result empty = run(none);
    EXPECT_EQ(empty.km, 0);
    EXPECT_EQ(empty.time_last, 0);
}

TEST_F(MileageDbTest, SaveStoresTheFourSnapshots)
{
    exec(QStringLiteral("INSERT INTO gps_objects (id_obj, id_group, name) VALUES (12, 1, 'Камаз')"));
    obj o;
    o.id_obj = 12;
    o.prtm1 = EncodeDate(2024, 1, 5) + EncodeTime(10, 0, 0, 0);
    o.prkm1 = 100.5;
    o.prtm2 = EncodeDate(2024, 3, 30) + EncodeTime(23, 59, 59, 0);
    o.prkm2 = 1234.5;
    QSqlDatabase d = db();
    const ProbegSaveResult saved = save_probeg(d, o);
    ASSERT_TRUE(saved.ok) << saved.error.toStdString();
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT prtm1, prkm1, prtm2, prkm2 FROM gps_objects WHERE id_obj=12")));
    ASSERT_TRUE(q.next());
    // Moments are compared as text to the second, because a day count held in a double cannot
    // express most seconds exactly.
    EXPECT_EQ(q.value(0).toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
              QStringLiteral("2024-01-05 10:00:00"));
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 100.5);
    EXPECT_EQ(q.value(2).toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
              QStringLiteral("2024-03-30 23:59:59"));
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 1234.5);
}

}  // namespace
}  // namespace corvane::test
