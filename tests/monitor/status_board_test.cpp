// The status board's choice of pictures and its no-data alarm.
#include "data/objects.h"
#include "monitor/alarm_codes.h"
#include "monitor/status_board.h"
#include "shell/app.h"
#include "shell/daycount.h"

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// Checks the status board on two levels, with times as day counts. The cell tests call chooseCell
// as a plain function: each starts from a healthy object, changes a few fields and compares the
// chosen picture numbers and texts. The alarm tests run a whole StatusBoard on a clock they move
// by hand and record the alarms it raises. There the board remembers between calls of
// refresh_stats whether an object is armed, so a refresh on fresh data has to come before the
// silence that should raise the alarm.
constexpr double kNow = 46000.5;  // noon
constexpr double kMinute = 1.0 / 1440;

// The healthy baseline: data one minute old against a permitted silence of 600 seconds, standing,
// ignition on. With a capacity of 100, a fuel value is also its percentage.
all_obj freshObject(qint32 id = 5)
{
    all_obj o;
    o.obj.id_obj = id;
    o.obj.active = true;
    o.obj.capacity1 = 100;
    o.obj.nosat_alarm = true;
    o.obj.nosat_seconds = 600;
    o.last.message = 255;
    o.last.setMoment(kNow - 1 * kMinute);
    // 0 means ignition on and 1 off, as the rows of the picture table use it.
    o.last.starter = 0;
    // -1 stands for no fuel reading, which is different from an empty tank.
    o.fuel_now1 = -1;
    o.fuel_now2 = -1;
    return o;
}

// Copies the object's last moment, so the object must be fully set up before this call.
BoardMoment at(const all_obj& o, bool blink = true)
{
    BoardMoment m;
    m.now = kNow;
    m.lastTime = o.last.moment();
    m.blink = blink;
    m.pendingText = QStringLiteral("10-03-2026 12:00:00: Нажата тревожная кнопка");
    return m;
}

// One row of the picture table: setup changes the healthy object and its timetable runs, and the
// numbers are the pictures expected afterwards. The two defaults let most rows leave out the last
// fields.
struct Case {
    const char* name;
    std::function<void(all_obj&, QVector<mas_sched>&)> setup;
    int background, motion, freshness, status, fuel;
    bool motionCar = false;
    bool crossed = false;
};

TEST(StatusBoardCells, EachStateChoosesItsPictures)
{
    const Case cases[] = {
        {"never sent data", [](all_obj& o, auto&) { o.last = gpsPoint(); o.fuel_now1 = 50; }, BgNeverSent, 25, 26,
         5, 13},
        {"standing, ignition on", [](all_obj&, auto&) {}, BgNormal, 2, 7, 5, 13},
        {"at a named place", [](all_obj& o, auto&) { o.last.contrFlag = true; }, BgNormal, 2, 8, 5, 13},
        {"silent over a day", [](all_obj& o, auto&) { o.last.setMoment(kNow - 2); }, BgSilentDay, 2, 26, 5, 13},
        {"silent past its period", [](all_obj& o, auto&) { o.last.setMoment(kNow - 20 * kMinute); }, BgNormal, 2,
         6, 5, 13},
        {"moving", [](all_obj& o, auto&) { o.last.speed = 30; }, BgNormal, 0, 7, 5, 13},
        {"speeding with the ignition off", [](all_obj& o, auto&) { o.last.speed = 120; o.last.starter = 1; },
         BgNormal, 1, 7, 5, 13},
        {"ignition off", [](all_obj& o, auto&) { o.last.starter = 1; }, BgNormal, 3, 7, 5, 13},
        {"moving with a car picture set", [](all_obj& o, auto&) { o.last.speed = 30; o.obj.icon = 2; }, BgNormal,
         0, 7, 5, 13, true},
        {"fuel normal", [](all_obj& o, auto&) { o.fuel_now1 = 50; }, BgNormal, 2, 7, 5, 11},
        {"fuel low, one tank", [](all_obj& o, auto&) { o.fuel_now1 = 14; }, BgNormal, 2, 7, 5, 12},
        {"fuel low in tank 1 only counts", [](all_obj& o, auto&) {
             // Together the tanks hold 114 of 200, well above the 14 percent that counts as low,
             // so the warning comes from tank 1 and not from the sum.
             o.fuel_now1 = 14; o.fuel_now2 = 100; o.obj.capacity2 = 100; }, BgNormal, 2, 7, 5, 12},
        {"on a timetable", [](all_obj& o, auto& runs) {
             mas_sched r; r.id_obj = 5; r.points << sched(); runs << r; }, BgNormal, 2, 7, 9, 13},
        {"missed point", [](all_obj& o, auto& runs) {
             mas_sched r; r.id_obj = 5; sched p; p.status = SchedMissed; r.points << p; runs << r; },
         BgNormal, 2, 7, 10, 13},
        {"late point within the hour", [](all_obj& o, auto& runs) {
             // Half an hour late still shows the violation picture 10, while the early point
             // twelve hours ahead in the next row stays at the ordinary 9.
             mas_sched r; r.id_obj = 5; sched p; p.status = SchedLate; p.planned = kNow - 30 * kMinute;
             r.points << p; runs << r; }, BgNormal, 2, 7, 10, 13},
        {"early point hours away", [](all_obj& o, auto& runs) {
             mas_sched r; r.id_obj = 5; sched p; p.status = SchedEarly; p.planned = kNow + 0.5;
             r.points << p; runs << r; }, BgNormal, 2, 7, 9, 13},
        {"another object's run", [](all_obj& o, auto& runs) {
             // The run belongs to object 6 and the cell to object 5, so even a missed point must
             // leave the status at 5.
             mas_sched r; r.id_obj = 6; sched p; p.status = SchedMissed; r.points << p; runs << r; },
         BgNormal, 2, 7, 5, 13},
        {"a pending alarm comes first", [](all_obj& o, auto& runs) {
             // The missed point alone would give status 10; the open alarm outranks it with 4.
             o.alarm_open = 1; mas_sched r; r.id_obj = 5; sched p; p.status = SchedMissed; r.points << p;
             runs << r; }, BgAlarm, 2, 7, 4, 13},
        {"busy", [](all_obj& o, auto&) { o.event_state = 1; }, BgNormal, 2, 7, 28, 13},
        {"busy on a timetable shows the timetable", [](all_obj& o, auto& runs) {
             o.event_state = 1; mas_sched r; r.id_obj = 5; r.points << sched(); runs << r; }, BgNormal, 2, 7, 9,
         13},
        {"switched off", [](all_obj& o, auto&) { o.obj.active = false; }, BgNormal, 2, 7, 5, 13, false, true},
    };
    for (const Case& c : cases) {
        // Built anew for every row, so that no change leaks into the next. The setup has to run
        // before at() reads the last moment.
        all_obj o = freshObject();
        QVector<mas_sched> runs;
        c.setup(o, runs);
        const BoardCell cell = chooseCell(o, at(o), runs);
        EXPECT_EQ(cell.background, c.background) << c.name;
        EXPECT_EQ(cell.motion, c.motion) << c.name;
        EXPECT_EQ(cell.freshness, c.freshness) << c.name;
        EXPECT_EQ(cell.status, c.status) << c.name;
        EXPECT_EQ(cell.fuel, c.fuel) << c.name;
        EXPECT_EQ(cell.motionCar, c.motionCar) << c.name;
        EXPECT_EQ(cell.crossed, c.crossed) << c.name;
    }
}

TEST(StatusBoardCells, BlinkingAndTexts)
{
    all_obj o = freshObject();
    o.last.speed = 120;
    o.last.setMoment(kNow - 20 * kMinute);
    QVector<mas_sched> runs;
    mas_sched r;
    r.id_obj = 5;
    sched p;
    p.status = SchedMissed;
    r.points << p;
    runs << r;
    // The hidden half of the blink. Data 20 minutes old is past the permitted 10 but within the
    // first day, so its picture blinks as well.
    const BoardCell off = chooseCell(o, at(o, false), runs);
    EXPECT_FALSE(off.motionDrawn);     // speeding blinks
    EXPECT_FALSE(off.freshnessDrawn);  // the first day of silence blinks
    EXPECT_FALSE(off.statusDrawn);     // a missed point blinks
    EXPECT_EQ(off.statusText, QStringLiteral("Выход из расписания!!!"));
    const BoardCell on = chooseCell(o, at(o, true), runs);
    EXPECT_TRUE(on.motionDrawn && on.freshnessDrawn && on.statusDrawn);

    runs[0].points[0].status = SchedLate;
    runs[0].points[0].planned = kNow - 10 * kMinute;
    // Ten minutes late is a minor violation: the picture is the same 10 as for a missed point, but
    // it stays drawn in the hidden half and its text is milder.
    const BoardCell minor = chooseCell(o, at(o, false), runs);
    EXPECT_EQ(minor.status, 10);
    EXPECT_TRUE(minor.statusDrawn);
    EXPECT_EQ(minor.statusText, QStringLiteral("Незначительное нарушение расписания"));

    o.alarm_open = 1;
    EXPECT_EQ(chooseCell(o, at(o), runs).statusText, QStringLiteral("10-03-2026 12:00:00: Нажата тревожная кнопка"));
    o.event_state = 1;
    o.alarm_open = 0;
    // A busy object swaps pictures instead of vanishing: 27 in this half of the blink, 28 in the
    // other. The runs are left empty because a timetable would take precedence.
    EXPECT_EQ(chooseCell(o, at(o, false), {}).status, 27);
}

TEST(StatusBoardCells, FuelBars)
{
    EXPECT_EQ(fuelBarHeight(100, 100), 16);
    EXPECT_EQ(fuelBarHeight(50, 100), 8);
    // A capacity of zero gives no height instead of a division by zero.
    EXPECT_EQ(fuelBarHeight(50, 0), 0);
    all_obj o = freshObject();
    o.fuel_now1 = 50;
    o.fuel_now2 = 25;
    o.obj.capacity2 = 50;
    const BoardCell c = chooseCell(o, at(o), {});
    EXPECT_EQ(c.bar1, 8);
    // 25 of 50 is half a tank, so the bar is as high as the one for 50 of 100: each tank is
    // measured against its own capacity.
    EXPECT_EQ(c.bar2, 8);
    // The capacity stays at 50, so the result of -1 comes from the missing reading and not from a
    // missing tank.
    o.fuel_now2 = -1;
    EXPECT_EQ(chooseCell(o, at(o), {}).bar2, -1);
}

// Records each raised alarm with its code and index and counts the refreshes, doing nothing else.
struct CountingAlarms : MonitorAlarms {
    QVector<QPair<int, int>> raised;
    int refreshes = 0;
    void reset_alarm() override {}
    void refresh_alarm() override { ++refreshes; }
    void generate_alarm(int code, int index) override { raised << qMakePair(code, index); }
    void kvit_obj() override {}
};

class StatusBoardAlarm : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.session.startupPending = false;
        // Without an offset or seasonal correction, stored moments compare directly with the fake
        // clock.
        app.session.tzOffset = 0;
        app.settings.seasonalTime = false;
        app.settings.useAlarms = true;
        app.seams.monitor.alarms = &alarms;
        objects.insert(freshObject(5));
        // Reads the member on each call, so a test moves time by assigning to now.
        board.clock = [this] { return now; };
    }
    // The alarms member is destroyed before app, so the pointer is cleared while both still exist.
    void TearDown() override { app.seams.monitor.alarms = nullptr; }
    all_obj& object() { return objects.allObjects[0]; }

    App app;
    Objects objects;
    ScheduleRuns runs;
    CountingAlarms alarms;
    // Built from app, objects and runs, which must stay declared above it.
    StatusBoard board{app, objects, runs};
    double now = kNow;
};

TEST_F(StatusBoardAlarm, OneAlarmPerSilenceAndTheNextOnlyAfterFreshData)
{
    board.refresh_stats();  // fresh: armed
    EXPECT_TRUE(alarms.raised.isEmpty());
    // The data was already one minute old, so the silence is now 16 minutes. The three refreshes
    // that follow must raise a single alarm between them.
    now += 15 * kMinute;    // silent past its 10 minutes
    board.refresh_stats();
    board.refresh_stats();
    now += 1 * kMinute;
    board.refresh_stats();
    ASSERT_EQ(alarms.raised.size(), 1);
    // The second value is the object's position in the list, 0, and not its id, 5.
    EXPECT_EQ(alarms.raised[0], qMakePair(kAlarmNoData, 0));
    EXPECT_EQ(alarms.refreshes, 1);

    object().last.setMoment(now);  // fresh data
    // This refresh sees the fresh data and arms the object again; without it the silence of 11
    // minutes below would raise nothing.
    board.refresh_stats();
    now += 11 * kMinute;
    board.refresh_stats();
    EXPECT_EQ(alarms.raised.size(), 2);
}

TEST_F(StatusBoardAlarm, NoneForASwitchedOffObjectOrAPeriodOfADayOrMore)
{
    board.refresh_stats();
    // The object was armed by the refresh above, so only the switch can hold back the alarm for 16
    // minutes of silence.
    object().obj.active = false;
    now += 15 * kMinute;
    board.refresh_stats();
    EXPECT_TRUE(alarms.raised.isEmpty());

    object().obj.active = true;
    object().last.setMoment(now);
    object().obj.nosat_seconds = 86400;
    board.refresh_stats();
    // The silence is measured from the last data each time, from half a day up to two days, and
    // even beyond the period of exactly one day no alarm follows.
    for (double step : {0.5, 0.6, 1.0, 2.0}) {
        now = object().last.moment() + step;
        board.refresh_stats();
    }
    EXPECT_TRUE(alarms.raised.isEmpty());
}

TEST_F(StatusBoardAlarm, TheAlarmSwitchOffRaisesNothingButStillDisarms)
{
    // Only the raising is switched off. The first refresh still arms the object, and the silence
    // then disarms it and refreshes the list once.
    object().obj.nosat_alarm = false;
    board.refresh_stats();
    now += 15 * kMinute;
    board.refresh_stats();
    EXPECT_TRUE(alarms.raised.isEmpty());
    EXPECT_FALSE(board.armed(5));
    EXPECT_EQ(alarms.refreshes, 1);  // raised counts, as the refresh of the list shows
}

TEST_F(StatusBoardAlarm, NothingWhileStartUpIsPending)
{
    app.session.startupPending = true;
    // The fixture has an object on the board, so the empty result comes from the pending start-up
    // alone.
    EXPECT_TRUE(board.refresh_stats().isEmpty());
}

}  // namespace
}  // namespace corvane
