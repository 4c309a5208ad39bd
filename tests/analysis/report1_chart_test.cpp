// The movement report's chart points and its mileage above the limit.
#include "analysis/report1_chart.h"
#include "shell/geo_math.h"
#include "tests/monitor/track_fixture.h"

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

TEST(Report1Chart, EachPointCarriesThePreviousSpeedAndAStandstillIsFlat)
{
    // Newest first: 50 at 120 s, 0 at 60 s, 50 at 0 s.
    const TrackPoints p = test::makePoints({{.sec = 120, .speed = 50}, {.sec = 60, .speed = 0}, {.sec = 0, .speed = 50}});
    const Report1Chart c = report1Chart(p, {});
    const QVector<QPointF> want = {{test::at(0), 50}, {test::at(60), 50}, {test::at(60), 0}, {test::at(120), 0}};
    ASSERT_EQ(c.points.size(), want.size());
    for (int i = 0; i < want.size(); ++i) {
        EXPECT_DOUBLE_EQ(c.points[i].x(), want[i].x()) << i;
        EXPECT_DOUBLE_EQ(c.points[i].y(), want[i].y()) << i;
    }
}

TEST(Report1Chart, OnlyNeighboursBothStrictlyAboveTheLimitAddMileage)
{
    const TrackPoints p = test::makePoints({
        {.sec = 180, .lat = 55.03, .speed = 95},
        {.sec = 120, .lat = 55.02, .speed = 91},
        {.sec = 60, .lat = 55.01, .speed = 90},
        {.sec = 0, .lat = 55.00, .speed = 90},
    });
    const Report1Chart c = report1Chart(p, {.speedLimit = 90});
    EXPECT_NEAR(c.overLimitKm, length_coords(37.62, 55.02, 37.62, 55.03), 1e-9);
    // In km/h the same speeds are all above 90.
    const Report1Chart kmh = report1Chart(p, {.factor = 1.852, .speedLimit = 90});
    EXPECT_NEAR(kmh.overLimitKm, length_coords(37.62, 55.0, 37.62, 55.03), 1e-6);
    EXPECT_DOUBLE_EQ(kmh.points[1].y(), 90 * 1.852);
}

}  // namespace
}  // namespace corvane
