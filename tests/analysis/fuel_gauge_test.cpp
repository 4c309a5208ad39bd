// The fuel gauge: latest level, consumption, the tank buttons.
#include "analysis/fuel_level.h"
#include "analysis/fuel_level_source.h"
#include "analysis/windows/fuel_gauge.h"
#include "analysis/windows/tank_buttons.h"
#include "data/schema.h"
#include "shell/daycount.h"
#include "shell/language.h"
#include "tests/support/schema_fixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QToolButton>

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

// The raw range of both tanks is 0 to 1000, so a litre is 10 raw units in the first tank (100
// litres) and 20 in the second (50 litres). The tests below change single fields of a copy.
obj twoTankObject()
{
    obj o;
    o.id_obj = 12;
    o.minfuel1 = 0;
    o.maxfuel1 = 1000;
    o.capacity1 = 100;
    o.minfuel2 = 0;
    o.maxfuel2 = 1000;
    o.capacity2 = 50;
    o.two_tanks = true;
    o.drt_coef = 1.0;
    o.charge_fuel = 25;
    o.idle_fuel = 2;
    return o;
}

// A whole day number; the fractions added to it in the tests are times of that day.
const double kDay = 45000;

TEST(FuelGauge, LatestLevelWinsWhateverTheOrder)
{
    const std::vector<FuelMessage> messages = {
        {kDay + 0.5, 4, 300, 0},
        {kDay + 0.7, 4, 700, 0},  // the latest
        {kDay + 0.6, 4, 500, 0},
        {kDay + 0.7, 4, 900, 0},  // same time: not later
    };
    // The latest message is third from the end, so neither the first nor the last one can win by
    // position. Raw 700 is 70 litres. The 900 has the same time and comes after it, so only a
    // strictly later message replaces the one held.
    const FuelGaugeReading r = fuelGaugeReading(twoTankObject(), messages, kDay, kDay + 1, TankChoice::Tank1, 0, 0);
    EXPECT_EQ(r.level, 70);
    // With no messages the level is 0.
    EXPECT_EQ(fuelGaugeReading(twoTankObject(), {}, kDay, kDay + 1, TankChoice::Tank1, 0, 0).level, 0);
}

// A reading is a repeat only when both time and value are the same. Here 100, 37 and the later 100
// count, 237 in all; the second 100 at the same time and the 1000 outside the period do not.
TEST(FuelGauge, ConsumptionCountsRepeatedReadingsOnce)
{
    obj o = twoTankObject();
    o.drt_coef = 0.5;
    const std::vector<FuelMessage> messages = {
        {kDay + 0.1, 5, 100, 0},
        {kDay + 0.1, 5, 100, 0},  // the same reading again
        {kDay + 0.1, 5, 37, 0},   // same time, another value
        {kDay + 0.2, 5, 100, 0},
        {kDay + 2.0, 5, 1000, 0},  // outside the period
    };
    const FuelGaugeReading r = fuelGaugeReading(o, messages, kDay, kDay + 1, TankChoice::Tank1, 0, 0);
    // One count is a tenth of a litre, scaled by the object's coefficient: 237 * 0.1 * 0.5 =
    // 11.85.
    EXPECT_DOUBLE_EQ(r.consumption, 237 * 0.1 * 0.5);
    EXPECT_EQ(r.text, restr(455) + QStringLiteral("\n11.8"));  // 11.85 cut, not rounded
}

TEST(FuelGauge, WithoutTheSensorTheNormGivesAnEstimate)
{
    // The first number is the norm, 25 litres for 100 km. The second is the estimate: 100 km take
    // 25 litres, and half a day of idling is 12 hours at 2 litres, 24 more, which makes 49.
    const FuelGaugeReading r = fuelGaugeReading(twoTankObject(), {}, kDay, kDay + 1, TankChoice::Tank1, 100, 0.5);
    EXPECT_EQ(r.text, restr(455) + QStringLiteral("\n25/49"));
    obj o = twoTankObject();
    // The estimate is 33.33 * 10.5 / 100 = 3.499..., and it is shown as 3.4 because further digits
    // are cut.
    o.charge_fuel = 10.5;
    EXPECT_EQ(fuelGaugeReading(o, {}, kDay, kDay + 1, TankChoice::Tank1, 33.33, 0).text,
              restr(455) + QStringLiteral("\n10.5/3.4"));
}

TEST(FuelGauge, TankChoiceSetsScaleAndLevel)
{
    // Tank 1 raw 300 (30 l), tank 2 raw 400 (20 l), tank 2 fitted.
    const std::vector<FuelMessage> messages = {{kDay + 0.5, 6, 400 * 65536 + 300, 0x20}};
    const struct {
        TankChoice tank;
        bool twoTanks;
        qint32 maximum;
        qint32 level;
    } cases[] = {
        {TankChoice::Tank1, true, 100, 30},
        {TankChoice::Tank2, true, 50, 20},
        {TankChoice::Both, true, 150, 50},
        {TankChoice::Tank2, false, 100, 20},
    };
    // The last case asks for the second tank of an object set up with one: the scale falls back to
    // the first tank's 100 litres, while the level is still the second tank's 20.
    for (const auto& c : cases) {
        obj o = twoTankObject();
        o.two_tanks = c.twoTanks;
        const FuelGaugeReading r = fuelGaugeReading(o, messages, kDay, kDay + 1, c.tank, 0, 0);
        EXPECT_EQ(r.maximum, c.maximum) << int(c.tank) << c.twoTanks;
        EXPECT_EQ(r.level, c.level) << int(c.tank) << c.twoTanks;
    }
    // Without bit 5 only tank 1 counts.
    const std::vector<FuelMessage> oneTank = {{kDay + 0.5, 6, 400 * 65536 + 300, 0x10}};
    // The same raw number with another status gives 30 and not 50, although both tanks are asked
    // for.
    EXPECT_EQ(fuelGaugeReading(twoTankObject(), oneTank, kDay, kDay + 1, TankChoice::Both, 0, 0).level, 30);
}

class FuelGaugeDbTest : public SchemaDatabaseTest {
protected:
    // A failed statement is recorded as a failure with the database's own text, but it leaves only
    // this function; the calling test goes on.
    void exec(const QString& sql)
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }
};

TEST_F(FuelGaugeDbTest, PeriodBoundsIncludeBothEndsInStoredTime)
{
    // The values differ from row to row so that a wrong bound shows in the level: 900 would give
    // 90 litres. The row of object 13 must not count for object 12.
    exec(QStringLiteral(
        "INSERT INTO gps_coords (id_obj, date, time, speed, message, satellite) VALUES "
        "(12, '2024-03-01', '09:59:59', 100, 4, 0),"   // before the period
        "(12, '2024-03-01', '10:00:00', 200, 4, 0),"   // its first moment
        "(12, '2024-03-02', '08:00:00', 500, 4, 0),"   // its last moment: the level
        "(12, '2024-03-02', '08:00:01', 900, 4, 0),"   // after it
        "(12, '2024-03-01', '12:00:00', 0, 4, 0),"     // no value
        "(12, '2024-03-01', '12:00:00', 40, 5, 0),"
        "(13, '2024-03-01', '12:00:00', 600, 4, 0)"));
    Objects objects;
    all_obj a;
    a.obj = twoTankObject();
    objects.allObjects.push_back(a);
    FuelGaugeRequest request;
    // The position is an index into allObjects, not the object's number.
    request.position = 0;
    // The offset is added to local time to get stored time: 13:00 local becomes 10:00 and 11:00
    // the next day becomes 08:00, the two end moments in the rows above.
    request.tzOffset = -3.0 / 24;  // three hours east of Greenwich
    request.localBegin = EncodeDate(2024, 3, 1) + 13.0 / 24;
    request.localEnd = EncodeDate(2024, 3, 2) + 11.0 / 24;
    request.tank = TankChoice::Tank1;
    QSqlDatabase connection = db();
    const FuelGaugeReading r = refresh_fuel_level(connection, objects, request);
    EXPECT_EQ(r.level, 50);
    // The single reading of 40 gives 40 * 0.1 * 1.0 litres.
    EXPECT_DOUBLE_EQ(r.consumption, 4.0);
    EXPECT_EQ(r.maximum, 100);

    // A position of -1 means no object is chosen: the gauge is empty with a scale of 40.
    request.position = -1;
    const FuelGaugeReading none = refresh_fuel_level(connection, objects, request);
    EXPECT_EQ(none.level, 0);
    EXPECT_EQ(none.maximum, 40);
}

TEST_F(FuelGaugeDbTest, PerObjectTableInSourceSix)
{
    exec(perObjectTableStatement(12));
    exec(QStringLiteral("INSERT INTO sgps_coords12 (id_obj, mtime, speed, message, satellite) VALUES "
                        "(12, '2024-03-01 10:00:00', 400, 4, 0), (12, '2024-03-01 10:00:01', 800, 4, 0)"));
    QSqlDatabase connection = db();
    const double day = EncodeDate(2024, 3, 1);
    // The period ends exactly on the first row's time, so that row is taken and the one a second
    // later is not.
    const std::vector<FuelMessage> m = fuelMessages(connection, 12, DataSource::Service5, day + 9.0 / 24, day + 10.0 / 24);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].speed, 400);
    EXPECT_DOUBLE_EQ(m[0].time, day + 10.0 / 24);
    // A missing table gives an empty list, as an object without data would.
    EXPECT_TRUE(fuelMessages(connection, 99, DataSource::Service5, day, day + 1).empty());  // no such table
}

// The gauge's source reads an object's period on a worker once and answers
// from what it read until it is told to forget; the reading it gives equals
// the one read directly on the calling thread.
TEST_F(FuelGaugeDbTest, TheSourceReadsEachPeriodOnceOnAWorker)
{
    exec(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, speed, message, satellite) VALUES "
                        "(12, '2024-03-01', '10:00:00', 200, 4, 0), (12, '2024-03-01', '11:00:00', 40, 5, 0),"
                        "(12, '2024-03-01', '11:00:00', 40, 5, 0), (12, '2024-03-01', '12:00:00', 3 * 65536 + 500, 6, 32)"));
    Objects objects;
    all_obj a;
    a.obj = twoTankObject();
    objects.allObjects.push_back(a);
    FuelGaugeRequest request;
    request.position = 0;
    request.localBegin = EncodeDate(2024, 3, 1);
    request.localEnd = EncodeDate(2024, 3, 2);
    request.tank = TankChoice::Both;
    request.trackLengthKm = 12;

    FuelLevelSource source;
    FixedConnection server(params());
    source.setConnection(&server);
    // The signal is counted to show that two requests for the same period end in one answer.
    int ready = 0;
    QObject::connect(&source, &FuelLevelSource::ready, [&ready] { ++ready; });

    // Not known yet: the worker reads it; asking again meanwhile starts
    // nothing more.
    EXPECT_FALSE(source.reading(objects, request));
    EXPECT_TRUE(source.isBusy());
    EXPECT_FALSE(source.reading(objects, request));
    ASSERT_TRUE(source.waitIdle());
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(source.readings(), 1);

    QSqlDatabase connection = db();
    // The choice of tank is not part of what is remembered: all three choices are answered at once
    // from the one reading of the database.
    for (TankChoice tank : {TankChoice::Tank1, TankChoice::Tank2, TankChoice::Both}) {
        request.tank = tank;
        const std::optional<FuelGaugeReading> r = source.reading(objects, request);
        ASSERT_TRUE(r);
        const FuelGaugeReading direct = refresh_fuel_level(connection, objects, request);
        EXPECT_EQ(r->level, direct.level);
        EXPECT_EQ(r->maximum, direct.maximum);
        EXPECT_EQ(r->text, direct.text);
        // The two equal rows of 11:00 count once, so the sum is 40 counts and not 80.
        EXPECT_DOUBLE_EQ(r->consumption, 4.0);
    }
    EXPECT_FALSE(source.isBusy());
    EXPECT_EQ(source.readings(), 1);

    // Another period is read on its own; the first stays known.
    FuelGaugeRequest other = request;
    // The shorter period ends at 11:30 and misses the level of 12:00, so the 200 of 10:00 is the
    // latest and gives 20 litres.
    other.localEnd = EncodeDate(2024, 3, 1) + 11.5 / 24;
    EXPECT_FALSE(source.reading(objects, other));
    ASSERT_TRUE(source.waitIdle());
    ASSERT_TRUE(source.reading(objects, other));
    EXPECT_EQ(source.reading(objects, other)->level, 20);
    EXPECT_TRUE(source.reading(objects, request));
    EXPECT_EQ(source.readings(), 2);

    // Forgotten: read again, with what the database holds now.
    exec(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, speed, message, satellite) VALUES "
                        "(12, '2024-03-01', '13:00:00', 100, 4, 0)"));
    // The source does not notice new rows by itself. Until it is told to forget, it would go on
    // giving the level of 12:00.
    source.invalidate();
    EXPECT_FALSE(source.reading(objects, request));
    ASSERT_TRUE(source.waitIdle());
    ASSERT_TRUE(source.reading(objects, request));
    EXPECT_EQ(source.reading(objects, request)->level, 10);
    EXPECT_EQ(source.readings(), 3);

    // No object chosen needs no reading.
    request.position = -1;
    // With no object chosen the answer is there on the first call, and the count of readings stays
    // at 3.
    ASSERT_TRUE(source.reading(objects, request));
    EXPECT_EQ(source.reading(objects, request)->maximum, 40);
    EXPECT_EQ(source.readings(), 3);
}

// Every tracking pass forgets the summaries and reads the period again: the
// readings share one connection of the source's, so the server's count of
// connections does not grow with the passes; each reading still sees what
// was stored before it.
TEST_F(FuelGaugeDbTest, ReadingsOfManyPassesShareOneConnection)
{
    Objects objects;
    all_obj a;
    a.obj = twoTankObject();
    objects.allObjects.push_back(a);
    FuelGaugeRequest request;
    request.position = 0;
    request.localBegin = EncodeDate(2024, 3, 1);
    request.localEnd = EncodeDate(2024, 3, 2);
    request.tank = TankChoice::Tank1;

    // Asks the server how many connections have been made to it. The answer has a name and a
    // value, so the number is in column 1; a failed query gives -1, which the check below catches.
    const auto connections = [this] {
        QSqlQuery q(db());
        return q.exec(QStringLiteral("SHOW GLOBAL STATUS LIKE 'Connections'")) && q.next() ? q.value(1).toLongLong()
                                                                                              : -1;
    };
    FuelLevelSource source;
    FixedConnection server(params());
    source.setConnection(&server);
    // Taken before the first reading, so the source's own first connection is included in the
    // difference.
    const qint64 before = connections();
    ASSERT_GE(before, 0);
    constexpr int kPasses = 6;
    // The pass number is also the second of the new row, so each row is later than the last and
    // becomes the level: pass 1 stores raw 110, 11 litres, and pass 6 stores 160, 16 litres.
    for (int pass = 1; pass <= kPasses; ++pass) {
        // The pass's new level, ten raw units (one litre) more each time.
        exec(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, speed, message, satellite) VALUES "
                            "(12, '2024-03-01', '10:00:%1', %2, 4, 0)")
                 .arg(pass, 2, 10, QLatin1Char('0'))
                 .arg(100 + 10 * pass));
        source.invalidate();
        EXPECT_FALSE(source.reading(objects, request));
        ASSERT_TRUE(source.waitIdle());
        const std::optional<FuelGaugeReading> r = source.reading(objects, request);
        ASSERT_TRUE(r) << "pass " << pass;
        EXPECT_EQ(r->level, 10 + pass) << "pass " << pass;
    }
    EXPECT_EQ(source.readings(), kPasses);
    // One connection is allowed for the source's first reading. The count is the whole server's,
    // so another program connecting during the test would be counted too.
    EXPECT_LE(connections() - before, 1) << "connections opened for " << kPasses << " readings";
}

// A period that cannot be read (the server is gone) is said once, with the
// reason, instead of leaving the gauge empty without a word.
TEST_F(FuelGaugeDbTest, APeriodThatCannotBeReadIsSaid)
{
    Objects objects;
    all_obj a;
    a.obj = twoTankObject();
    objects.allObjects.push_back(a);
    FuelGaugeRequest request;
    request.position = 0;
    request.localBegin = EncodeDate(2024, 3, 1);
    request.localEnd = EncodeDate(2024, 3, 2);
    request.tank = TankChoice::Both;

    FuelLevelSource source;
    // A copy of the working settings with only the socket changed, so the failure comes from the
    // connection alone.
    ConnectionParams missing = params();
    missing.socketPath = QStringLiteral("/nonexistent/corvane-no-server.sock");
    FixedConnection noServer(missing);
    source.setConnection(&noServer);
    QStringList failures;
    QObject::connect(&source, &FuelLevelSource::readFailed, [&failures](const QString& why) { failures << why; });
    EXPECT_FALSE(source.reading(objects, request));
    // The failure counts as finished work: the wait ends normally and the reason comes through the
    // signal.
    ASSERT_TRUE(source.waitIdle());
    ASSERT_EQ(failures.size(), 1);
    EXPECT_FALSE(failures[0].isEmpty());
    // Asking again before the next selection repeats nothing.
    source.reading(objects, request);
    ASSERT_TRUE(source.waitIdle());
    // Still one: the failed period is remembered and not reported again.
    EXPECT_EQ(failures.size(), 1);
}

TEST(TankButtons, PressOnlyWithASelectedObjectAndNotWhileBusy)
{
    TankButtons buttons;
    // Answers whether an object is chosen from a flag that the test turns on halfway through.
    struct Choice : TankObjectChoice {
        bool objectChosen() const override { return selected; }
        bool selected = false;
    } choice;
    bool& selected = choice.selected;
    int refreshes = 0;
    buttons.setObjectChoice(&choice);
    EXPECT_EQ(buttons.tank(), TankChoice::Both);
    EXPECT_TRUE(buttons.findChild<QToolButton*>(QStringLiteral("btZond12"))->isChecked());

    buttons.findChild<QToolButton*>(QStringLiteral("btZond1"))->click();
    // The press without an object changes neither the choice nor the button's look, although a
    // click on a checkable button would normally leave it pressed.
    EXPECT_EQ(buttons.tank(), TankChoice::Both);
    EXPECT_FALSE(buttons.findChild<QToolButton*>(QStringLiteral("btZond1"))->isChecked());

    selected = true;
    // Connected after the refused press and before the accepted one. The press inside the handler
    // happens while the first is still being handled; were it taken, there would be a second call
    // with another tank.
    QObject::connect(&buttons, &TankButtons::tankChosen, [&](TankChoice tank) {
        ++refreshes;
        EXPECT_EQ(tank, TankChoice::Tank1);
        // A press while the first is handled is ignored.
        buttons.findChild<QToolButton*>(QStringLiteral("btZond2"))->click();
    });
    buttons.findChild<QToolButton*>(QStringLiteral("btZond1"))->click();
    EXPECT_EQ(buttons.tank(), TankChoice::Tank1);
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(buttons.findChild<QToolButton*>(QStringLiteral("btZond1"))->isChecked());
    // The refused inner press must not leave its button down, so exactly one of the three shows
    // the choice.
    EXPECT_FALSE(buttons.findChild<QToolButton*>(QStringLiteral("btZond2"))->isChecked());
    EXPECT_FALSE(buttons.findChild<QToolButton*>(QStringLiteral("btZond12"))->isChecked());
    EXPECT_EQ(buttons.findChild<QToolButton*>(QStringLiteral("btZond2"))->toolTip(), QStringLiteral("Второй бак"));
}

TEST(FuelGaugeWidget, ShowsTheReading)
{
    FuelGauge gauge;
    EXPECT_EQ(gauge.objectName(), QStringLiteral("FuelLevel"));
    FuelGaugeReading r;
    r.maximum = 80;
    r.level = 60;
    r.text = restr(455) + QStringLiteral("\n12.5");
    gauge.setReading(r);
    gauge.resize(160, 130);
    // Grabbing draws the widget into a picture without showing it, so the painting code runs here
    // with a level of 60 on a scale of 80.
    const QImage image = gauge.grab().toImage();
    EXPECT_FALSE(image.isNull());
    EXPECT_EQ(gauge.reading().level, 60);
}

}  // namespace
}  // namespace corvane::test
