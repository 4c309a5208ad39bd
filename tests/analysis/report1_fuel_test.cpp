// The movement report's fuel-level figures on sample series one minute
// apart, threshold 5: spikes smoothed, fills and drains with their extent,
// the gap filter, the start and end levels, and the samples taken from the
// level messages.
#include "analysis/fuel_level.h"
#include "analysis/report1_fuel.h"
#include "shell/numtext.h"

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// Sample times count in days, so one minute is 1/1440 of a day.
constexpr double kMinute = 1.0 / 1440;

// Samples come out oldest first, each one step after the one before.
std::vector<FuelSample> series(const std::vector<int>& values, double step = kMinute)
{
    std::vector<FuelSample> s;
    for (size_t i = 0; i < values.size(); ++i)
        s.push_back({values[i], 45356.0 + double(i) * step});
    return s;
}

// Steady use of one unit per sample: falling(100, 8) runs from 100 down to 93, so no step inside a
// run reaches the threshold of 5.
std::vector<int> falling(int from, int count)
{
    std::vector<int> v;
    for (int i = 0; i < count; ++i)
        v.push_back(from - i);
    return v;
}

// The jump under test sits at the seam of the two runs, for example 93 to 150 for the fill. The
// first list is taken by value, so the caller's own list stays as it was.
std::vector<int> joined(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(Report1Fuel, TheFiguresOfTheTable)
{
    // The expected figures tie together. For the fill, 98 - 144 + 56 gives 10. For the drain, 98 -
    // 44 gives 54 with drains, and taking off the 44 drained leaves 10. The jump amounts are not
    // the raw seams, which are 57 and -43.
    struct Case {
        const char* name;
        std::vector<int> values;
        bool gapFilter;
        qint32 S, Z, withDrains, withoutDrains;
        std::vector<qint32> jumps;
    } cases[] = {
        {"a fill", joined(falling(100, 8), falling(150, 8)), false, 98, 144, 10, 10, {56}},
        {"a drain", joined(falling(100, 8), falling(50, 8)), false, 98, 44, 54, 10, {-44}},
        {"no jump", falling(100, 10), false, 98, 92, 6, 6, {}},
        {"fewer than eight", {100, 100, 100, 100, 100, 100, 100}, false, 0, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        const FuelLevelFigures f = fuelLevelFigures(series(c.values), 5, c.gapFilter);
        EXPECT_EQ(f.S, c.S) << c.name;
        EXPECT_EQ(f.Z, c.Z) << c.name;
        EXPECT_EQ(f.withDrains(), c.withDrains) << c.name;
        EXPECT_EQ(f.withoutDrains(), c.withoutDrains) << c.name;
        // This must stop the test on a mismatch, because the loop below indexes f.jumps by the
        // expected count.
        ASSERT_EQ(f.jumps.size(), c.jumps.size()) << c.name;
        for (size_t i = 0; i < c.jumps.size(); ++i)
            EXPECT_EQ(f.jumps[i].amount, c.jumps[i]) << c.name;
    }
}

TEST(Report1Fuel, SpikesAreSmoothedAndMakeNoJump)
{
    // A lone 0 between 100s, and two low samples.
    for (const std::vector<int>& v : {std::vector<int>{100, 100, 0, 100, 100, 100, 100, 100, 100},
                                      std::vector<int>{100, 100, 40, 40, 100, 100, 100, 100, 100}}) {
        const FuelLevelFigures f = fuelLevelFigures(series(v), 5, false);
        EXPECT_TRUE(f.jumps.empty());
        // Without a fill or drain the use is simply the start level less the end level.
        EXPECT_EQ(f.withoutDrains(), f.S - f.Z);
    }
}

TEST(Report1Fuel, TheGapFilterDropsAJumpAcrossHalfAnHour)
{
    std::vector<FuelSample> s = series(joined(falling(100, 8), falling(50, 8)));
    // Only the second run moves, so the single gap at the seam grows from 1 to 32 minutes while
    // the spacing inside each run stays at one minute.
    for (size_t i = 8; i < s.size(); ++i)
        s[i].time += 31 * kMinute;
    EXPECT_TRUE(fuelLevelFigures(s, 5, true).jumps.empty());
    EXPECT_EQ(fuelLevelFigures(s, 5, false).jumps.size(), 1u);
}

TEST(Report1Fuel, HalvesRoundToTheEvenNeighbour)
{
    EXPECT_EQ(Round(199 / 2.0), 100);
    // 100.5 is the telling case: rounding halves up would give 101.
    EXPECT_EQ(Round(201 / 2.0), 100);
    // A single spike between 99 and 100 becomes 100, between 100 and 101 too.
    const FuelLevelFigures f = fuelLevelFigures(series({99, 99, 0, 100, 100, 100, 100, 100}), 5, false);
    EXPECT_TRUE(f.jumps.empty());
}

TEST(Report1Fuel, SamplesTakeTheFirstMessageOfAMomentAndTheSecondTank)
{
    Objects objects;
    all_obj o;
    o.obj.id_obj = 7;
    o.obj.minfuel1 = 0;
    o.obj.maxfuel1 = 100;
    o.obj.capacity1 = 100;
    o.obj.minfuel2 = 0;
    o.obj.maxfuel2 = 100;
    o.obj.capacity2 = 50;
    objects.allObjects = {o};
    // Code 6 packs two tanks into one number: 20 * 65536 + 30 holds 30 in the low 16 bits for the
    // first tank and 20 above them for the second. The two such rows differ, apart from their
    // times, only in the last field, 0 or 32, which decides whether the second tank counts.
    const std::vector<LevelMessage> rows = {
        {45356.1, 45356.2, 4, 40, 0},
        {45356.1, 45356.2, 4, 90, 0},                 // the same moment: left out
        {45356.2, 45356.3, 6, 20 * 65536 + 30, 0},   // no second tank
        {45356.3, 45356.4, 6, 20 * 65536 + 30, 32},  // both tanks
        {45356.9, 45357.0, 4, 50, 0},                 // after the period
    };
    const std::vector<FuelSample> s = fuelSamples(rows, 45356.0, 45356.5, objects, 7);
    ASSERT_EQ(s.size(), 3u);
    // The value is 40 and not 90, so the first of the two rows at this moment was kept.
    EXPECT_EQ(s[0].value, calc_fuel(objects, 40, 7));
    EXPECT_EQ(s[1].value, calc_fuel(objects, 30, 7));
    EXPECT_EQ(s[2].value, calc_fuel(objects, 30, 7) + calc_fuel2(objects, 20, 7));
    // If the second tank's share were 0, the sum above would hold even with that tank ignored.
    EXPECT_GT(calc_fuel2(objects, 20, 7), 0);
}

}  // namespace
}  // namespace corvane
