// Litres from a tank's level-sensor value: linear, or by the calibration
// table, and the same made once per tank for many values.
#include "data/fuel_conversion.h"

#include "shell/numtext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace corvane {
namespace CORVANE_TU {

// The rule as first written: the value is put among the empty and full
// values and the table's points, all sorted stably along the sensor with the
// value first of its equals, and read between its two neighbours.
qint32 referenceLitres(qint64 raw, const TankParams& t)
{
    struct Pair {
        quint16 raw;
        qint64 litres;
    };
    auto word = [](qint64 v) { return quint16(std::clamp<qint64>(v, 0, 65535)); };
    const quint16 q = word(raw);
    std::vector<Pair> pairs{{q, 0}, {word(t.minfuel), 0}, {word(t.maxfuel), t.capacity}};
    for (const CalibrationPoint& p : t.calibration)
        pairs.push_back({p.raw, p.litres});
    if (t.minfuel < t.maxfuel)
        std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.raw < b.raw; });
    else if (t.minfuel > t.maxfuel)
        std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.raw > b.raw; });
    std::size_t k = 0;
    while (pairs[k].raw != q)
        ++k;
    if (k == 0)
        return qint32(pairs[1].litres);
    if (k == pairs.size() - 1)
        return qint32(pairs[k - 1].litres);
    const Pair& p = pairs[k - 1];
    const Pair& n = pairs[k + 1];
    const qint64 span = std::llabs(qint64(p.raw) - qint64(n.raw));
    if (span == 0)
        return qint32(p.litres);
    return qint32(Round(double(p.litres)
                        + double(std::llabs(p.litres - n.litres)) / double(span)
                            * double(std::llabs(qint64(p.raw) - qint64(q)))));
}

TEST(FuelLitres, LinearAndByTheTable)
{
    const TankParams rising{100, 4100, 400, {}};
    const TankParams falling{4100, 100, 400, {}};
    const TankParams table{0, 4000, 400, {{1000, 50}, {3000, 300}}};
    const TankParams fallingTable{4000, 0, 200, {{3000, 20}, {1000, 150}}};
    const TankParams flatTable{500, 500, 60, {{100, 10}}};
    const struct Case {
        const char* name;
        TankParams tank;
        qint64 raw;
        qint32 litres;
    } cases[] = {
        {"rising, halfway", rising, 2100, 200},
        {"rising, below empty", rising, 0, 0},
        {"rising, above full", rising, 9000, 400},
        {"falling, halfway", falling, 2100, 200},
        {"falling, at full", falling, 100, 400},
        {"falling, beyond full", falling, 50, 400},
        {"no range without a table", TankParams{500, 500, 60, {}}, 700, 0},
        {"table, at a point", table, 1000, 50},
        {"table, between points", table, 2000, 175},
        {"table, between the empty value and the first point", table, 500, 25},
        {"table, past the full value", table, 5000, 400},
        {"table, a value past 16 bits is clamped", table, 70000, 400},
        {"table, a negative value reads as empty", table, -5, 0},
        {"falling table, between points", fallingTable, 2000, 85},
        {"falling table, beyond full", fallingTable, 0, 200},
        {"table without a sensor range reads 0", flatTable, 100, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fuelLitres(c.raw, c.tank), c.litres) << c.name;
        EXPECT_EQ(FuelScale(c.tank).litres(c.raw), c.litres) << c.name;
    }
}

// Every 16-bit value, over tables with points equal to each other or to the
// empty and full values, points outside the range and unsorted points: the
// scale made once reads as the rule does.
TEST(FuelLitres, TheScaleMadeOnceMatchesTheRuleForEveryValue)
{
    const TankParams tanks[] = {
        {0, 4095, 400, {{100, 5}, {2000, 190}, {3900, 395}}},
        {4096, 0, 200, {{3000, 20}, {1000, 150}, {2000, 90}}},
        {100, 3000, 60, {{100, 3}, {100, 7}, {3000, 50}, {1500, 30}, {1500, 20}}},
        {3000, 100, 60, {{3000, 1}, {200, 59}, {200, 58}, {50000, 5}}},
        {10, 10, 60, {{10, 30}}},
        {0, 65535, 1000, {{65535, 999}, {0, 1}}},
        {-50, 70000, 80, {{30000, 40}}},
    };
    int mismatches = 0;
    for (const TankParams& t : tanks) {
        const FuelScale scale(t);
        for (qint64 raw = -2; raw <= 65537; ++raw) {
            const qint32 want = referenceLitres(raw, t);
            if (scale.litres(raw) != want && ++mismatches <= 5)
                ADD_FAILURE() << "tank " << t.minfuel << ".." << t.maxfuel << " raw " << raw << ": "
                              << scale.litres(raw) << " instead of " << want;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace CORVANE_TU
}  // namespace corvane
