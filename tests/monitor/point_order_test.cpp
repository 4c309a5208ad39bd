// The three-step order of a selection.
#include "monitor/point_order.h"
#include "tests/monitor/track_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace corvane {
namespace CORVANE_TU {

using test::at;
using test::PointSpec;

std::vector<int> codes(const TrackPoints& pts)
{
    std::vector<int> c;
    for (const TrackPoint& p : pts.records())
        c.push_back(p.message);
    return c;
}

TEST(PointOrder, NewestFirstAndDeviceMessagesBeforeThePositionOfTheSameMoment)
{
    TrackPoints pts = test::makePoints({{.sec = 10, .code = 255},
                                        {.sec = 30, .code = 255},
                                        {.sec = 10, .code = 106},
                                        {.sec = 20, .code = 122},
                                        {.sec = 30, .code = 107}});
    order_points(pts);
    EXPECT_EQ(codes(pts), (std::vector<int>{107, 255, 122, 106, 255}));
    EXPECT_GT(pts[0].t, pts[2].t);
}

TEST(PointOrder, StopMovesUpPastThePositionsBeforeItsEnd)
{
    // A stop from 10 s lasting 25 s ends at 35 s: it goes above the
    // positions at 20 and 30 s but not above the one at 40 s.
    TrackPoints pts = test::makePoints({{.sec = 40}, {.sec = 30}, {.sec = 20}, {.sec = 5}});
    TrackPoint stop = test::makePoint(pts, {.sec = 10, .code = 253});
    stop.lcontr = 25.0 / 86400.0;
    pts.push_back(stop);
    order_points(pts);
    EXPECT_EQ(codes(pts), (std::vector<int>{255, 253, 255, 255, 255}));
}

TEST(PointOrder, DistanceOfADeviceMessageIsNotADuration)
{
    // lcontr of a device message is metres to the control point: 250 m
    // must not move it up as if it lasted 250 days.
    TrackPoints pts = test::makePoints({{.sec = 40}, {.sec = 30}});
    TrackPoint msg = test::makePoint(pts, {.sec = 10, .code = 122});
    msg.lcontr = 250;
    pts.push_back(msg);
    order_points(pts);
    EXPECT_EQ(codes(pts), (std::vector<int>{255, 255, 122}));
}

TEST(PointOrder, StopDoesNotPassADeviceMessage)
{
    TrackPoints pts = test::makePoints({{.sec = 40}, {.sec = 30, .code = 121}, {.sec = 20}});
    TrackPoint stop = test::makePoint(pts, {.sec = 10, .code = 254});
    stop.lcontr = 100.0 / 86400.0;
    pts.push_back(stop);
    order_points(pts);
    EXPECT_EQ(codes(pts), (std::vector<int>{255, 121, 254, 255}));
}

// The order written as passes of neighbour exchanges until nothing moves,
// with the correction that only stops and parkings carry a duration.
void literalOrder(std::vector<TrackPoint>& r)
{
    const auto micro = [](double t) { return std::trunc(t * 1000000.0); };
    std::stable_sort(r.begin(), r.end(), [](const TrackPoint& a, const TrackPoint& b) { return a.t > b.t; });
    for (bool moved = true; moved;) {
        moved = false;
        for (size_t i = 1; i < r.size(); ++i)
            if (micro(r[i - 1].t) == micro(r[i].t) && r[i - 1].message > r[i].message) {
                std::swap(r[i - 1], r[i]);
                moved = true;
            }
    }
    for (bool moved = true; moved;) {
        moved = false;
        for (size_t i = 1; i < r.size(); ++i) {
            const double end = r[i].isStandstill() ? r[i].t + r[i].lcontr : r[i].t;
            if (micro(r[i - 1].t) < micro(end) && r[i - 1].message > r[i].message) {
                std::swap(r[i - 1], r[i]);
                moved = true;
            }
        }
    }
}

TEST(PointOrder, AgreesWithNeighbourExchangesOnRandomSelections)
{
    std::mt19937 rng(7);
    for (int run = 0; run < 200; ++run) {
        TrackPoints pts;
        const int n = 5 + int(rng() % 60);
        for (int i = 0; i < n; ++i) {
            const int kind = int(rng() % 10);
            PointSpec s;
            s.sec = qint64(rng() % 400);
            s.code = kind < 6 ? 255 : kind < 8 ? int(100 + rng() % 30) : int(253 + rng() % 2);
            TrackPoint p = test::makePoint(pts, s);
            p.lcontr = s.code >= 253 && s.code <= 254 ? double(rng() % 200) / 86400.0 : double(rng() % 500);
            // Records equal in moment and code stay told apart.
            p.trackPointIndex = i;
            pts.push_back(p);
        }
        std::vector<TrackPoint> expected = pts.records();
        literalOrder(expected);
        // The numbers of the records, ordered where they lie (as the track
        // drawing orders its working copies), give the same order.
        const std::vector<TrackPoint> unordered = pts.records();
        std::vector<int> numbers(unordered.size());
        for (size_t i = 0; i < numbers.size(); ++i)
            numbers[i] = int(i);
        order_points_by(numbers, [&unordered](int i) -> const TrackPoint& { return unordered[size_t(i)]; });
        order_points(pts);
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(pts[i].t, expected[size_t(i)].t) << "run " << run << " at " << i;
            ASSERT_EQ(pts[i].message, expected[size_t(i)].message) << "run " << run << " at " << i;
            ASSERT_EQ(pts[i].trackPointIndex, expected[size_t(i)].trackPointIndex) << "run " << run << " at " << i;
            ASSERT_EQ(unordered[size_t(numbers[size_t(i)])].t, pts[i].t) << "run " << run << " at " << i;
            ASSERT_EQ(unordered[size_t(numbers[size_t(i)])].message, pts[i].message) << "run " << run << " at " << i;
        }
    }
}

}  // namespace
}  // namespace corvane
