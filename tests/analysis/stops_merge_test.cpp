// Merging overlapping standstills of one class (dupStops): the merge that
// keeps a run of positions linear gives exactly what comparing each new
// standstill with every record gives, on a table of cases, on random
// intervals in any order, and on whole random tracks.
#include "analysis/stops.h"
#include "shell/daycount.h"
#include "tests/support/stops_merge_oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace corvane {
namespace CORVANE_TU {

using test::mergeAgainstEveryRecord;

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Field by field, the times to the bit.
::testing::AssertionResult sameRecords(const std::vector<crd_st>& got, const std::vector<crd_st>& want)
{
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << got.size() << " records, expected " << want.size();
    for (std::size_t i = 0; i < got.size(); ++i) {
        const crd_st& g = got[i];
        const crd_st& w = want[i];
        if (!sameBits(g.time_end, w.time_end) || !sameBits(g.duration, w.duration) || !sameBits(g.lon, w.lon)
            || !sameBits(g.lat, w.lat) || g.contr != w.contr || g.flag != w.flag)
            return ::testing::AssertionFailure()
                   << "record " << i << ": end " << g.time_end << " duration " << g.duration << " lon " << g.lon
                   << ", expected end " << w.time_end << " duration " << w.duration << " lon " << w.lon;
    }
    return ::testing::AssertionSuccess();
}

crd_st interval(double start, double end, int tag = 0)
{
    crd_st r;
    r.time_end = end;
    r.duration = std::fabs(end - start);
    r.lon = tag;
    r.lat = tag;
    r.contr = QString::number(tag);
    r.flag = quint8(tag);
    return r;
}

::testing::AssertionResult mergesLikeTheOracle(const std::vector<crd_st>& items)
{
    std::vector<crd_st> linear;
    std::vector<crd_st> oracle;
    MergedStandstills merged(linear);
    for (const crd_st& item : items) {
        merged.add(item);
        mergeAgainstEveryRecord(oracle, item);
    }
    return sameRecords(linear, oracle);
}

TEST(StopsMerge, TableOfCasesMatchesTheOracle)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> spans;  // start, end
        std::size_t records;
    };
    const Case cases[] = {
        {"nothing", {}, 0},
        {"a run newest first becomes one record", {{8, 10}, {7, 9}, {6, 8}, {5, 7}}, 1},
        {"touching spans stay apart", {{8, 10}, {6, 8}, {4, 6}}, 3},
        {"an equal span changes nothing", {{8, 10}, {8, 10}}, 1},
        {"a gap, then a run", {{20, 22}, {10, 12}, {9, 11}, {8, 10}}, 2},
        {"oldest first", {{1, 3}, {2, 4}, {6, 8}, {7, 9}}, 2},
        {"a late span reaches back over older records", {{20, 22}, {15, 17}, {10, 12}, {11, 21}}, 3},
        {"one span overlapping two records widens both", {{20, 22}, {10, 12}, {11, 21}}, 2},
        {"a span inside a record", {{0, 100}, {40, 50}, {60, 70}}, 1},
        {"a record inside a later span", {{40, 50}, {0, 100}}, 1},
        {"zero length spans", {{5, 5}, {5, 5}, {4, 6}}, 2},
        {"an early record reached after many others",
         {{100, 101}, {90, 91}, {80, 81}, {70, 71}, {60, 61}, {99.5, 100.5}},
         5},
    };
    for (const Case& c : cases) {
        std::vector<crd_st> items;
        int tag = 0;
        for (const auto& [start, end] : c.spans)
            items.push_back(interval(start, end, ++tag));
        EXPECT_TRUE(mergesLikeTheOracle(items)) << c.name;
        std::vector<crd_st> linear;
        MergedStandstills merged(linear);
        for (const crd_st& item : items)
            merged.add(item);
        EXPECT_EQ(linear.size(), c.records) << c.name;
    }
}

TEST(StopsMerge, ValuesThatAreNotNumbersOverlapNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    crd_st odd = interval(0, 1, 9);
    odd.time_end = nan;
    crd_st wide = interval(0, 1, 8);
    wide.duration = inf;
    EXPECT_TRUE(mergesLikeTheOracle({interval(10, 12, 1), odd, interval(9, 11, 2), interval(4, 6, 3), odd,
                                     interval(5, 11, 4), wide, interval(-5, 0.5, 5)}));
}

// Random intervals from several shapes of input: newest first as the
// positions come (with jitter and occasional leaps back), oldest first, and
// in no order at all; short and long, on a coarse grid so that equal and
// touching edges are common.
TEST(StopsMerge, RandomIntervalsMatchTheOracle)
{
    std::mt19937 rng(20261212);
    for (int run = 0; run < 3000; ++run) {
        const int shape = run % 4;
        const int count = 1 + int(rng() % 60);
        std::vector<crd_st> items;
        double cursor = 1000;
        for (int k = 0; k < count; ++k) {
            double start = 0, end = 0;
            const double length = double(rng() % 6) * (rng() % 3 ? 1.0 : 0.25);
            switch (shape) {
            case 0:  // newest first
                cursor -= double(rng() % 4);
                end = cursor + double(rng() % 3);
                start = end - length;
                break;
            case 1:  // newest first with leaps back
                cursor -= double(rng() % 4);
                end = (rng() % 8 == 0) ? cursor + double(rng() % 40) : cursor + double(rng() % 3);
                start = end - length;
                break;
            case 2:  // oldest first
                cursor += double(rng() % 4);
                start = cursor - double(rng() % 3);
                end = start + length;
                break;
            default:  // any order; an end before the start now and then
                start = double(rng() % 100);
                end = start + ((rng() % 10 == 0) ? -length : length);
                break;
            }
            crd_st item = interval(start, end, k + 1);
            item.duration = std::fabs(end - start);
            items.push_back(item);
        }
        ASSERT_TRUE(mergesLikeTheOracle(items)) << "run " << run << ", shape " << shape;
    }
}

// Whole tracks: with dupStops the detection gives what the oracle makes of
// the records found without it (the class is fixed before merging).
TEST(StopsMerge, RandomTracksMergeLikeTheOracle)
{
    std::mt19937 rng(7);
    const double day = EncodeDate(2024, 3, 5);
    for (int run = 0; run < 300; ++run) {
        TrackPoints pts;
        const int count = 1 + int(rng() % 400);
        double t = day + 0.9;
        double lat = 55.7, lon = 37.6;
        for (int k = 0; k < count; ++k) {
            TrackPoint p;
            p.id_obj = 7;
            // Newest first, now and then two messages at one moment or a
            // moment out of order.
            const int step = int(rng() % 200);
            t -= (rng() % 25 == 0) ? -double(step) / 86400.0 : double(step) / 86400.0;
            p.t = t;
            const int kind = int(rng() % 5);
            p.speed = kind == 0 ? 0 : kind == 1 ? qint64(1 + rng() % 19) : qint64(20 + rng() % 60);
            if (p.speed > 0) {
                lat += (rng() % 100) * 1e-5;
                lon += (rng() % 100) * 1e-5;
            }
            p.lat = (rng() % 50 == 0) ? 0 : lat;
            p.lon = lon;
            p.message = (rng() % 10 == 0) ? 106 : 255;
            p.satellite = 8;
            pts.setContr(p, QStringLiteral("P%1").arg(k));
            pts.push_back(p);
        }
        StopsContext ctx;
        ctx.minStopSeconds = int(rng() % 200);
        ctx.cutEdgeStops = rng() % 2;
        ctx.nowLocal = day + 0.95;
        const double periodStart = day + 0.1;
        const double periodEnd = day + 0.92;

        ctx.dupStops = false;
        arrayof_stops apart;
        refresh_stops_and_parkings(pts, apart, periodStart, periodEnd, ctx);
        std::vector<crd_st> parkings, stops;
        for (const crd_st& r : apart.parkings)
            mergeAgainstEveryRecord(parkings, r);
        for (const crd_st& r : apart.stops)
            mergeAgainstEveryRecord(stops, r);

        ctx.dupStops = true;
        arrayof_stops merged;
        refresh_stops_and_parkings(pts, merged, periodStart, periodEnd, ctx);
        ASSERT_TRUE(sameRecords(merged.parkings, parkings)) << "run " << run;
        ASSERT_TRUE(sameRecords(merged.stops, stops)) << "run " << run;
        ASSERT_EQ(merged.points.size(), int(parkings.size() + stops.size()));
        for (int i = 0; i < merged.points.size(); ++i) {
            const bool parking = std::size_t(i) < parkings.size();
            const crd_st& r = parking ? parkings[std::size_t(i)] : stops[std::size_t(i) - parkings.size()];
            EXPECT_EQ(merged.points[i].message, parking ? 254 : 253);
            EXPECT_TRUE(sameBits(merged.points[i].lcontr, r.duration));
        }
    }
}

}  // namespace
}  // namespace corvane
