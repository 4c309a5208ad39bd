// The point filter: a table of the cases each step exists for, and the fast
// filter held against the step-by-step one on random tracks.
#include "monitor/point_filter.h"
#include "shell/settings.h"
#include "tests/monitor/filter_oracle.h"
#include "tests/monitor/track_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace corvane {
namespace CORVANE_TU {

using test::at;
using test::PointSpec;

// Runs the point filter over short hand-made tracks and over random ones, and compares what is
// left with the expected records. A table case starts from defaultContext, may adjust it through
// its tune function, and is judged by the seconds of the kept records alone. The random test sends
// one input through filtered_mas_gps, the step-by-step oracle and filter_in_place and demands the
// same result from all three. Tracks are listed newest first, and times are seconds counted from
// the fixture's base day.
constexpr double kLat = 55.75;
constexpr double kLon = 37.62;
// Degrees of latitude per kilometre on the 6371 km sphere.
constexpr double kDegPerKm = 180.0 / (3.14159265358979323846 * 6371.0);

// The context the tests start from: first preset, master switch on. A gauge maximum of 200 puts
// the jump limit between 399 and 401 km/h, as the two jump cases show, so changing it moves the
// expected results of those cases.
FilterContext defaultContext()
{
    FilterContext c;
    c.filter = filterPreset(Settings{}, 1);
    c.gpsFilterOn = true;
    c.gaugeMaxSpeed = 200;
    // Times are days with a fraction, so floor gives the midnight that begins the day of
    // nowStored.
    c.todayStart = std::floor(at(10 * 86400));
    c.nowStored = at(10 * 86400);
    return c;
}

struct FilterCase {
    const char* name;
    std::vector<PointSpec> input;  // newest first
    std::vector<qint64> kept;      // seconds of the kept records, in order
    // Left empty by cases that run with the default context; the test checks it before the call,
    // since calling an empty std::function throws.
    std::function<void(FilterContext&)> tune;
};

// Turns day fractions back into whole seconds. A second is 1/86400 of a day and has no exact
// binary form, so the value is rounded; plain truncation could turn 20 into 19.
std::vector<qint64> keptSeconds(const TrackPoints& out)
{
    std::vector<qint64> secs;
    for (const TrackPoint& p : out.records())
        secs.push_back(qint64(std::llround((p.t - test::baseDay()) * 86400.0)));
    return secs;
}

class FilterTable : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterTable, KeepsWhatTheStepsAllow)
{
    const FilterCase& c = GetParam();
    FilterContext ctx = defaultContext();
    if (c.tune)
        c.tune(ctx);
    const TrackPoints in = test::makePoints(c.input);
    // The period runs from one day before the base day to twenty days after it. The position an
    // hour past day 10 is therefore inside and must be dropped by the filter's own future test,
    // while the one at day 30 is outside.
    const TrackPoints out = filtered_mas_gps(at(-86400), at(20 * 86400), in, ctx);
    EXPECT_EQ(keptSeconds(out), c.kept);
}

// In the jump cases the records are 3600 s apart, so a shift of 401 * kDegPerKm degrees is 401 km
// in an hour, or 401 km/h. The expected seconds tell dropping from replacing: for records at 20
// and 10 s, {20} means the older one was dropped, {10} that it took the newer one's place or that
// the newer one failed a test of its own.
const FilterCase kCases[] = {
    {"invalid_positions_without_master_switch",
     {{.sec = 100, .lat = 85.99, .lon = 10, .speed = 30, .sats = 3},
      {.sec = 90, .lat = 50, .lon = 10, .speed = 30, .sats = 2},
      {.sec = 80, .lat = 86, .lon = 10, .speed = 30},
      {.sec = 70, .lat = 50, .lon = 180, .speed = 30}},
     {100},
     [](FilterContext& c) { c.gpsFilterOn = false; }},
    {"jump_399_kmh_kept",
     {{.sec = 3600, .lat = kLat, .speed = 30}, {.sec = 0, .lat = kLat - 399 * kDegPerKm, .speed = 30}},
     {3600, 0}},
    {"jump_401_kmh_dropped",
     {{.sec = 3600, .lat = kLat, .speed = 30}, {.sec = 0, .lat = kLat - 401 * kDegPerKm, .speed = 30}},
     {3600}},
    {"jump_test_off_without_gauge_maximum",
     {{.sec = 3600, .lat = kLat, .speed = 30}, {.sec = 0, .lat = kLat - 2000 * kDegPerKm, .speed = 30}},
     {3600, 0},
     [](FilterContext& c) { c.gaugeMaxSpeed = 0; }},
    {"same_second_dropped_by_jump_test",
     {{.sec = 50, .speed = 30}, {.sec = 50, .lat = kLat + 0.001, .speed = 30}},
     {50}},
    {"ignition_off_repeat_dropped",
     {{.sec = 20, .speed = 5, .starter = 1}, {.sec = 10, .speed = 5, .starter = 1}},
     {20}},
    {"ignition_off_move_replaces_previous",
     {{.sec = 20, .speed = 5, .starter = 1}, {.sec = 10, .lat = kLat + 0.001, .speed = 5, .starter = 1}},
     {10}},
    {"zero_speed_repeat_dropped",
     {{.sec = 20, .speed = 0}, {.sec = 10, .speed = 0}},
     {20}},
    {"zero_speed_ignition_change_replaces_previous",
     {{.sec = 20, .speed = 0, .starter = 1}, {.sec = 10, .speed = 0, .starter = 0}},
     {10}},
    {"radius_drops_creeping_position",
     {{.sec = 30, .speed = 20},
      {.sec = 20, .lat = kLat + 0.0002, .speed = 5},
      {.sec = 10, .lat = kLat + 0.0003, .speed = 20}},
     {30, 10},
     [](FilterContext& c) {
         // On the sphere used here 0.0002 degrees of latitude is about 22 m, well inside the 50 m
         // radius. The record at 10 s lies only about 11 m further on and stays; it also differs
         // in speed, 20 against 5.
         c.filter.radiusFilter = true;
         c.filter.radiusMeters = 50;
     }},
    {"speed_limit_on_stored_value",
     {{.sec = 20, .speed = 181}, {.sec = 10, .lat = kLat + 0.001, .speed = 180}},
     {10}},
    {"height_range",
     {{.sec = 30, .speed = 30, .height = -1},
      {.sec = 20, .lat = kLat + 0.001, .speed = 30, .height = 1001},
      {.sec = 10, .lat = kLat + 0.002, .speed = 30, .height = 1000}},
     {10}},
    {"southern_hemisphere_track_kept",
     {{.sec = 30, .lat = -33.900, .lon = 18.40, .speed = 30, .sats = 6},
      {.sec = 20, .lat = -33.901, .lon = 18.40, .speed = 30, .sats = 6},
      {.sec = 10, .lat = -33.902, .lon = 18.40, .speed = 30, .sats = 6}},
     {30, 20, 10}},
    {"western_hemisphere_track_kept",
     {{.sec = 30, .lat = -34.600, .lon = -58.40, .speed = 30, .sats = 6},
      {.sec = 20, .lat = -34.601, .lon = -58.40, .speed = 30, .sats = 6},
      {.sec = 10, .lat = -34.602, .lon = -58.40, .speed = 30, .sats = 6}},
     {30, 20, 10}},
    {"zero_zero_dropped_in_false_jump_tests",
     {{.sec = 10, .lat = 0, .lon = 0, .speed = 30, .sats = 6}},
     {}},
    {"creeping_3_knots_dropped_4_knots_kept",
     {{.sec = 20, .speed = 3, .sats = 6}, {.sec = 10, .lat = kLat + 0.0001, .speed = 4, .sats = 6}},
     {10}},
    {"too_few_satellites_dropped",
     {{.sec = 20, .speed = 30, .sats = 4}, {.sec = 10, .lat = kLat + 0.001, .speed = 30, .sats = 5}},
     {10}},
    {"future_position_dropped_in_false_jump_tests",
     {{.sec = 10 * 86400 + 3600, .speed = 30, .sats = 6}, {.sec = 10 * 86400 - 3600, .lat = kLat + 0.001, .speed = 30, .sats = 6}},
     {10 * 86400 - 3600}},
    {"invalid_position_not_brought_back_by_ignition_off_move",
     {{.sec = 20, .speed = 5, .starter = 1}, {.sec = 10, .lat = kLat + 0.001, .speed = 5, .sats = 2, .starter = 1}},
     {20}},
    {"jump_not_brought_back_by_ignition_off_move",
     {{.sec = 3600, .speed = 5, .starter = 1}, {.sec = 0, .lat = kLat - 5, .speed = 5, .starter = 1}},
     {3600}},
    {"standing_positions_at_the_end_cut_to_one",
     {{.sec = 40, .speed = 30},
      {.sec = 30, .lat = kLat + 0.0010, .speed = 0},
      {.sec = 20, .lat = kLat + 0.0011, .speed = 0},
      {.sec = 10, .lat = kLat + 0.0012, .speed = 0}},
     {40, 30}},
    {"outside_period_passed_over",
     {{.sec = 30 * 86400, .speed = 30}, {.sec = 10, .speed = 30}},
     {10}},
};

// The case name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Steps, FilterTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FilterCase>& i) { return std::string(i.param.name); });

TEST(PointFilter, DeviceMessageTakesThePlaceOfThePositionBefore)
{
    // Each device message follows a position in the list: the one at 35 s comes after a position
    // with a real place name, the one at 25 s after a position whose place is NOP. Messages carry
    // 255 for both coordinates.
    const TrackPoints in = test::makePoints({
        {.sec = 40, .speed = 30, .contr = QStringLiteral("Склад")},
        {.sec = 35, .lat = 255, .lon = 255, .speed = 0, .code = 122},
        {.sec = 30, .lat = kLat + 0.001, .speed = 30, .contr = QStringLiteral("NOP")},
        {.sec = 25, .lat = 255, .lon = 255, .speed = 0, .code = 121},
    });
    const TrackPoints out = filtered_mas_gps(at(0), at(100), in, defaultContext());
    // All four records stay. A latitude of 255 and a speed of 0 would matter for a position, but
    // the position tests do not remove these messages.
    ASSERT_EQ(out.size(), 4);
    EXPECT_EQ(out.contrText(out[1], 1), QStringLiteral("Склад"));
    EXPECT_EQ(out[1].named, 1);
    EXPECT_EQ(out[3].named, 0);
    // NOP gives no name to hand on, so the message keeps named at 0 and shows its own 255 and 255,
    // not the coordinates of the position above it. coordinatesText takes the longitude first.
    EXPECT_EQ(out.contrText(out[3], 1), coordinatesText(255, 255, 1));
    EXPECT_EQ(out.contrText(out[2], 1), coordinatesText(kLon, kLat + 0.001, 1));
}

TEST(PointFilter, RadiusDropMarksThePreviousRecordStanding)
{
    FilterContext ctx = defaultContext();
    ctx.filter.radiusFilter = true;
    ctx.filter.radiusMeters = 50;
    const TrackPoints in = test::makePoints({{.sec = 30, .speed = 20},
                                             {.sec = 20, .lat = kLat + 0.0002, .speed = 5},
                                             {.sec = 10, .lat = kLat + 0.0003, .speed = 20}});
    const TrackPoints out = filtered_mas_gps(at(0), at(100), in, ctx);
    ASSERT_EQ(out.size(), 2);
    // This record came in with speed 20. Dropping the one at 20 s rewrites it to speed 0 and
    // starter 1, the value the ignition-off cases use, so a radius drop alters a kept record as
    // well as removing one.
    EXPECT_EQ(out[0].speed, 0);
    EXPECT_EQ(out[0].starter, 1);
    EXPECT_EQ(out[1].speed, 20);
}

TEST(PointFilter, InputIsNotChanged)
{
    // Two zero-speed records are a pair the filter shortens to one, so it has something to change
    // and a write into the caller's list would show up below.
    const TrackPoints in = test::makePoints({{.sec = 20, .speed = 0, .starter = 1}, {.sec = 10, .speed = 0}});
    const std::vector<TrackPoint> before = in.records();
    filtered_mas_gps(at(0), at(100), in, defaultContext());
    ASSERT_EQ(in.size(), int(before.size()));
    for (int i = 0; i < in.size(); ++i)
        EXPECT_EQ(std::memcmp(&in[i], &before[size_t(i)], sizeof(TrackPoint)), 0);
}

TEST(PointFilter, RefreshFiltersTakesTheObjectsPreset)
{
    Settings s;
    s.filter2MaxSpeed = 77;
    s.filter3MaxSpeed = 99;
    // The index counts from 0 and the presets from 1: index 1 reads the second filter's limit,
    // index 2 the third's. An index past the end, such as 9, gives the last preset.
    EXPECT_EQ(refresh_filters(s, 1).maxSpeed, 77);
    EXPECT_EQ(refresh_filters(s, 2).maxSpeed, 99);
    EXPECT_EQ(refresh_filters(s, 0), filterPreset(s, 1));
    EXPECT_EQ(refresh_filters(s, 9), filterPreset(s, 3));
}

// ---- against the step-by-step filter ----

std::vector<test::OracleRecord> oracleInput(const TrackPoints& pts)
{
    std::vector<test::OracleRecord> v;
    // A record refers to its place through the list it belongs to, so the text is fetched here,
    // from that list, and handed to the oracle with the record.
    for (const TrackPoint& p : pts.records())
        v.push_back({p, pts.placeText(p)});
    return v;
}

TEST(PointFilter, MatchesTheStepByStepFilterOnRandomTracks)
{
    // The fixed seed repeats the same tracks on every run with one standard library. The
    // distributions may differ between libraries, so a failing run number need not mean the same
    // track elsewhere.
    std::mt19937 rng(12345);
    // Each entry has the same chance, so repeating a value raises its weight: the speed list below
    // holds 0 three times in thirteen.
    const auto pick = [&rng](std::initializer_list<int> values) {
        std::uniform_int_distribution<size_t> d(0, values.size() - 1);
        return *(values.begin() + qsizetype(d(rng)));
    };
    const auto chance = [&rng](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    const QString places[] = {QStringLiteral("NOP"), QStringLiteral("-"), QStringLiteral("Склад"),
                              QStringLiteral("Парк")};

    int compared = 0;
    for (int run = 0; run < 300; ++run) {
        FilterContext ctx = defaultContext();
        gpsFilter& f = ctx.filter;
        // The two satellite thresholds lie within the counts drawn below, 0 to 12, so records fall
        // on both sides of them.
        f.jumpSatThreshold = quint8(pick({3, 5, 7, 9}));
        f.minSatellites = quint8(pick({2, 4, 5, 6}));
        f.falseJumps = chance(0.8);
        f.zeroSpeedRepeats = chance(0.7);
        f.ignitionOffRepeats = chance(0.7);
        f.satelliteFilters = chance(0.6);
        f.zeroSpeedAnyIgnition = chance(0.3);
        f.jumpsAnyIgnition = chance(0.6);
        f.radiusFilter = chance(0.4);
        f.radiusMeters = pick({20, 50, 200});
        f.speedFilter = chance(0.5);
        // Limits 20 and 60 are also among the speeds drawn, which tests the bound itself; in the
        // table a speed equal to the limit is kept.
        f.maxSpeed = pick({20, 60, 180});
        f.heightFilter = chance(0.5);
        // The heights drawn below, -5, 0, 100 and 1200, lie under this range, on its lower edge,
        // inside it and above it.
        f.minHeight = 0;
        f.maxHeight = 1000;
        ctx.gpsFilterOn = chance(0.85);
        // Zero switches the jump test off, as the table case without a gauge maximum shows.
        ctx.gaugeMaxSpeed = pick({0, 60, 200});

        std::vector<PointSpec> specs;
        qint64 sec = 200000;
        double lat = chance(0.5) ? kLat : -33.9;
        double lon = chance(0.5) ? kLon : -58.4;
        const int count = 20 + int(rng() % 200);
        for (int i = 0; i < count; ++i) {
            PointSpec s;
            // The time only goes down, which keeps the list newest first. A step of 0 gives two
            // records in the same second.
            sec -= pick({0, 1, 5, 10, 10, 60, 600});
            s.sec = sec;
            if (!chance(0.3)) {
                // The remainder is made an int before 2 is taken away; in unsigned arithmetic 0 -
                // 2 would wrap to a huge number. A step is at most 0.0006 degrees, about 67 m of
                // latitude, so moves fall around the radii of 20, 50 and 200 m.
                lat += (int(rng() % 5) - 2) * 0.0003;
                lon += (int(rng() % 5) - 2) * 0.0003;
            }
            s.lat = lat;
            s.lon = lon;
            // The outlier goes into the record, not into the running lat, so the next record is
            // back on the walk: one jump away and one back.
            if (chance(0.02))
                s.lat = 86.5;
            if (chance(0.02))
                s.lat = s.lon = 0;
            s.speed = pick({0, 0, 0, 1, 3, 4, 5, 9, 10, 20, 30, 60, 200});
            s.sats = pick({0, 1, 2, 3, 4, 5, 6, 7, 8, 12});
            s.starter = chance(0.4) ? 1 : 0;
            s.height = pick({-5, 0, 100, 1200});
            s.code = chance(0.8) ? 255 : pick({106, 107, 121, 122});
            if (s.code != 255)
                s.lat = s.lon = 255;
            s.contr = places[rng() % 4];
            specs.push_back(s);
        }
        const TrackPoints in = test::makePoints(specs);
        // After the loop sec is the time of the oldest record. The period is cut by 100 s at both
        // ends, so with a last sec of 150000 it runs from 150100 to 199900 and the newest record
        // always falls outside.
        const double t1 = at(sec + 100), t2 = at(200000 - 100);
        const TrackPoints fast = filtered_mas_gps(t1, t2, in, ctx);
        const std::vector<test::OracleRecord> slow = test::oracleFilter(t1, t2, oracleInput(in), ctx, 1);
        // Sizes are asserted first because the loop reads both lists with one index.
        ASSERT_EQ(fast.size(), int(slow.size())) << "run " << run;
        for (int i = 0; i < fast.size(); ++i) {
            const TrackPoint& a = fast[i];
            const TrackPoint& b = slow[size_t(i)].p;
            ASSERT_EQ(a.t, b.t) << "run " << run << " record " << i;
            ASSERT_EQ(a.message, b.message);
            ASSERT_EQ(a.speed, b.speed);
            ASSERT_EQ(a.starter, b.starter);
            ASSERT_EQ(a.named, b.named);
            ASSERT_EQ(fast.contrText(a, 1), slow[size_t(i)].contr) << "run " << run << " record " << i;
        }
        // Filtered in its own list, the track keeps the same records: the
        // pass never overwrites a record it has still to read.
        TrackPoints inPlace = in;
        // Spare room for ten records lets the pass append a little without moving the storage. The
        // reserve must come before the address is taken, since it may itself move the records.
        inPlace.records().reserve(inPlace.records().size() + 10);
        const TrackPoint* const block = inPlace.records().data();
        filter_in_place(t1, t2, inPlace, ctx);
        // An unchanged address proves that the pass worked in the list's own storage; after a
        // reallocation or a swap with another vector the comparison below would not test
        // overwriting.
        ASSERT_EQ(inPlace.records().data(), block) << "run " << run;
        ASSERT_EQ(inPlace.size(), fast.size()) << "run " << run;
        for (int i = 0; i < fast.size(); ++i) {
            const TrackPoint& a = inPlace[i];
            const TrackPoint& b = fast[i];
            // Compared field by field because padding bytes may differ between equal records. A
            // field added to TrackPoint has to be added here too, or a difference in it goes
            // unnoticed.
            const bool same = a.t == b.t && a.lat == b.lat && a.lon == b.lon && a.lcontr == b.lcontr
                && a.speed == b.speed && a.id_obj == b.id_obj && a.height == b.height && a.satellite == b.satellite
                && a.angle == b.angle && a.trackPointIndex == b.trackPointIndex && a.place == b.place
                && a.message == b.message && a.named == b.named && a.starter == b.starter && a.online == b.online
                && a.system == b.system && a.sim == b.sim;
            ASSERT_TRUE(same) << "run " << run << " record " << i;
        }
        compared += fast.size();
    }
    // Two empty results also agree, so this makes sure that enough records survived for the
    // comparison to mean something.
    EXPECT_GT(compared, 1000);
}

}  // namespace
}  // namespace corvane
