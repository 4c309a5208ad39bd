// The cleaning of a fuel tank's calibration table.
#include "data/calibration_filter.h"

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

using Points = QVector<CalibrationPoint>;

// Passes lists of raw sensor value and litres through filterCalibration, with limits that
// tankLimits reads from text, and compares what remains and in which order. A minimum above the
// maximum means a falling sensor, and the points then come out from the highest raw value down.
TEST(CalibrationFilter, SortsAlongTheSensorAndDropsWhatLiesOutside)
{
    const struct Case {
        const char* name;
        const char *min, *max, *cap;
        Points in;
        Points out;
    } cases[] = {
        {"rising sensor", "100", "4000", "60", {{50, 0}, {2000, 30}, {4095, 61}, {1000, 10}}, {{1000, 10}, {2000, 30}}},
        {"a new point beyond the maximum", "0", "4095", "60", {{100, 5}, {5000, 70}}, {{100, 5}}},
        {"falling sensor", "4000", "100", "60",
         {{50, 0}, {1000, 10}, {4095, 5}, {2000, 30}, {3000, 20}}, {{3000, 20}, {2000, 30}, {1000, 10}}},
        {"minimum equals maximum: only litres count", "500", "500", "40",
         {{9000, 1}, {10, 41}, {3, 40}}, {{9000, 1}, {3, 40}}},
        {"limits not numbers act as 0, 4096, 40", "x", "4000", "60",
         {{4096, 40}, {4097, 1}, {10, 41}, {0, 0}}, {{0, 0}, {4096, 40}}},
        {"an empty capacity too", "0", "4000", "", {{4050, 40}, {100, 50}}, {{4050, 40}}},
    };
    for (const Case& c : cases) {
        // The filter works in place, so it gets a copy. One unreadable limit replaces all three:
        // with "x" as minimum, the given 4000 and 60 are dropped too, so raw 4096 stays and 41
        // litres goes.
        Points p = c.in;
        filterCalibration(p, tankLimits(QString::fromLatin1(c.min), QString::fromLatin1(c.max), QString::fromLatin1(c.cap)));
        EXPECT_EQ(p, c.out) << c.name;
    }
}

TEST(CalibrationFilter, EqualRawValuesKeepTheirOrder)
{
    Points p = {{300, 3}, {100, 1}, {300, 2}};
    filterCalibration(p, tankLimits(QStringLiteral("0"), QStringLiteral("4095"), QStringLiteral("40")));
    EXPECT_EQ(p, (Points{{100, 1}, {300, 3}, {300, 2}}));
}

}  // namespace
}  // namespace corvane
