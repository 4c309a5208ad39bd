// Stops and parkings found in a list of positions.
#include "analysis/stops.h"
#include "shell/daycount.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane {
namespace CORVANE_TU {

double hm(int h, int m, int s = 0)
{
    return EncodeDate(2024, 3, 5) + (h * 3600 + m * 60 + s) / 86400.0;
}

struct Pos {
    double t;
    qint64 speed;
    double lat = 55.75;
    double lon = 37.62;
    int code = 255;
    QString contr = QStringLiteral("NOP");
};

TrackPoints positions(const std::vector<Pos>& list)
{
    TrackPoints pts;
    for (const Pos& p : list) {
        TrackPoint r;
        r.id_obj = 7;
        r.t = p.t;
        r.speed = p.speed;
        r.lat = p.lat;
        r.lon = p.lon;
        r.message = quint8(p.code);
        r.satellite = 8;
        pts.setContr(r, p.contr);
        pts.push_back(r);
    }
    return pts;
}

StopsContext context(bool merge)
{
    StopsContext c;
    c.minStopSeconds = 60;
    c.dupStops = merge;
    c.tzOffset = 0;
    c.seasonalTime = false;
    c.nowLocal = hm(11, 0);
    return c;
}

// Start and end of a record in minutes of the day.
std::pair<int, int> span(const crd_st& r)
{
    const auto minutes = [](double t) { return int(std::lround((t - std::floor(t)) * 1440.0)); };
    return {minutes(r.start()), minutes(r.time_end)};
}

TEST(Stops, TheDocumentedParkingsWithoutMerging)
{
    const TrackPoints pts = positions({{hm(10, 10), 0}, {hm(10, 8), 0}, {hm(10, 5), 40}, {hm(10, 0), 0}});
    arrayof_stops r;
    refresh_stops_and_parkings(pts, r, hm(9, 0), hm(10, 30), context(false));
    ASSERT_EQ(r.parkings.size(), 3u);
    EXPECT_TRUE(r.stops.empty());
    EXPECT_EQ(span(r.parkings[0]), std::make_pair(10 * 60 + 8, 11 * 60));      // 10:08 - now 11:00
    EXPECT_EQ(span(r.parkings[1]), std::make_pair(10 * 60 + 5, 10 * 60 + 10)); // 10:05 - 10:10
    EXPECT_EQ(span(r.parkings[2]), std::make_pair(9 * 60, 10 * 60 + 5));       // period start - 10:05
    ASSERT_EQ(r.points.size(), 3);
    EXPECT_EQ(r.points[0].message, 254);
    EXPECT_NEAR(r.points[0].lcontr * 1440.0, 52.0, 1e-6);
    EXPECT_NEAR(r.points[0].t, hm(10, 8), 1e-9);
}

TEST(Stops, TheDocumentedParkingsWithMerging)
{
    const TrackPoints pts = positions({{hm(10, 10), 0}, {hm(10, 8), 0}, {hm(10, 5), 40}, {hm(10, 0), 0}});
    arrayof_stops r;
    refresh_stops_and_parkings(pts, r, hm(9, 0), hm(10, 30), context(true));
    ASSERT_EQ(r.parkings.size(), 2u);
    EXPECT_EQ(span(r.parkings[0]), std::make_pair(10 * 60 + 5, 11 * 60));  // the two standing points merged
    EXPECT_EQ(span(r.parkings[1]), std::make_pair(9 * 60, 10 * 60 + 5));   // only touches: stays apart
    EXPECT_EQ(r.points.size(), 2);
}

TEST(Stops, ThresholdIsInSeconds)
{
    // A standstill of 60 s is a stop, 61 s a parking (the threshold is no
    // longer read in units of 1/100000 day, where 55 s would have passed).
    for (const auto& [seconds, parking] : {std::pair{55, false}, {60, false}, {61, true}}) {
        // The standing point spans from its older to its newer neighbour.
        const TrackPoints pts =
            positions({{hm(10, 10), 30}, {hm(10, 9, 59), 0}, {hm(10, 10) - seconds / 86400.0, 30}});
        arrayof_stops r;
        refresh_stops_and_parkings(pts, r, hm(9, 0), hm(10, 30), context(false));
        EXPECT_EQ(r.parkings.size(), parking ? 1u : 0u) << seconds;
        EXPECT_EQ(r.stops.size(), parking ? 0u : 1u) << seconds;
    }
}

TEST(Stops, CutEdgeStopsEndsTheNewestAtThePeriodEnd)
{
    const TrackPoints pts = positions({{hm(10, 10), 0}, {hm(10, 0), 40}});
    StopsContext c = context(false);
    c.cutEdgeStops = true;
    arrayof_stops r;
    refresh_stops_and_parkings(pts, r, hm(9, 0), hm(10, 30), c);
    ASSERT_EQ(r.parkings.size(), 1u);
    EXPECT_EQ(span(r.parkings[0]).second, 10 * 60 + 30);
}

TEST(Stops, ZeroCoordinatesGiveAStopAndTheOldestPositionAParking)
{
    const TrackPoints pts = positions({{hm(10, 10), 40}, {hm(10, 8), 0, 0.0, 37.62}, {hm(10, 0), 40}, {hm(9, 59), 0}});
    arrayof_stops r;
    refresh_stops_and_parkings(pts, r, hm(9, 0), hm(10, 30), context(false));
    ASSERT_EQ(r.stops.size(), 1u);
    EXPECT_EQ(r.stops[0].lat, 0.0);
    ASSERT_EQ(r.parkings.size(), 1u);  // the oldest, whatever it lasts
    ASSERT_EQ(r.points.size(), 2);
    EXPECT_EQ(r.points[0].message, 254);  // parkings first
    EXPECT_EQ(r.points[1].message, 253);
}

TEST(Stops, CreepingPointStandsWhenItCoversLessThanHalfItsSpeed)
{
    // 19 knots over one minute give 19 x (1/1440 / 0.0416) = 0.317 in the
    // test (speed times hours, unconverted); 2 x 100 m is less, 2 x 500 m
    // is not.
    for (const auto& [metres, standing] : {std::pair{100.0, true}, {500.0, false}}) {
        const double dLat = metres / 1000.0 * 180.0 / (3.14159265358979323846 * 6371.0);
        const TrackPoints pts = positions({{hm(10, 1), 40}, {hm(10, 0), 19, 55.75 - dLat}, {hm(9, 50), 40, 55.70}});
        arrayof_stops r;
        refresh_stops_and_parkings(pts, r, hm(9, 0), hm(10, 30), context(false));
        EXPECT_EQ(r.parkings.size() + r.stops.size(), standing ? 1u : 0u) << metres;
    }
    // 20 knots never passes the test.
    const TrackPoints pts = positions({{hm(10, 1), 40}, {hm(10, 0), 20}, {hm(9, 50), 40, 55.70}});
    arrayof_stops r;
    refresh_stops_and_parkings(pts, r, hm(9, 0), hm(10, 30), context(false));
    EXPECT_EQ(r.parkings.size() + r.stops.size(), 0u);
}

TEST(Stops, MergingNeverCrossesTheClasses)
{
    // A parking and an overlapping stop stay two records.
    const TrackPoints pts = positions({{hm(10, 10), 40}, {hm(10, 5), 0}, {hm(10, 0), 0, 0.0, 0.0}, {hm(9, 0), 40}});
    arrayof_stops r;
    refresh_stops_and_parkings(pts, r, hm(9, 0), hm(10, 30), context(true));
    EXPECT_EQ(r.stops.size(), 1u);
    EXPECT_EQ(r.parkings.size(), 1u);
}

TEST(Stops, PseudoPointsCarryThePlaceAndStoredStart)
{
    const TrackPoints pts = positions({{hm(10, 10), 0, 55.75, 37.62, 255, QStringLiteral("Склад")}, {hm(10, 0), 40}});
    StopsContext c = context(false);
    c.tzOffset = -3.0 / 24;  // three hours east of Greenwich
    c.nowLocal = hm(13, 30);
    arrayof_stops r;
    refresh_stops_and_parkings(pts, r, hm(12, 0), hm(13, 30), c);
    ASSERT_EQ(r.points.size(), 1);
    const TrackPoint& p = r.points[0];
    EXPECT_EQ(r.points.placeText(p), QStringLiteral("Склад"));
    EXPECT_EQ(p.online, 1);
    EXPECT_EQ(p.speed, 0);
    EXPECT_EQ(p.id_obj, 7);
    // Its start is the next older point (10:00 stored, 13:00 local), back in
    // stored time.
    EXPECT_NEAR(p.t, hm(10, 0), 1e-9);
}

TEST(Stops, EmptyInputGivesNothing)
{
    arrayof_stops r;
    refresh_stops_and_parkings(TrackPoints(), r, hm(9, 0), hm(10, 30), context(true));
    EXPECT_TRUE(r.points.empty());
    EXPECT_TRUE(r.parkings.empty());
    EXPECT_TRUE(r.stops.empty());
}

}  // namespace
}  // namespace corvane
