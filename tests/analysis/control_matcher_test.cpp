// The control-point engine: the capture box, the circle and polygon rules,
// and the grid search against the plain loop.
#include "analysis/control_box.h"
#include "analysis/control_matcher.h"
#include "shell/geo_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace corvane {
namespace CORVANE_TU {

constexpr double kMetresPerDegreeLat = 6371000.0 * M_PI / 180.0;

// The box as the plain stepping computes it (the oracle for small radii).
double steppedHalfLon(double lon0, double lat0, double radius)
{
    double stepped = lon0;
    do {
        stepped += 0.000001;
    } while (radius > 1000 * length_coords(lon0, lat0, stepped, lat0));
    return std::fabs(stepped - lon0);
}

TEST(CaptureBox, EqualsTheSteppingForOrdinaryRadii)
{
    for (const double lat : {0.0, 55.75, -33.9, 70.0})
        for (const double radius : {1.0, 100.0, 2500.0}) {
            const CaptureBox box = captureBox(37.6, lat, radius);
            EXPECT_NEAR(box.halfLon, steppedHalfLon(37.6, lat, radius), 1.5e-6) << lat << " " << radius;
            EXPECT_GE(1000 * length_coords(37.6, lat, 37.6 + box.halfLon, lat), radius);
            EXPECT_LT(1000 * length_coords(37.6, lat, 37.6 + box.halfLon - 0.000001, lat), radius);
            EXPECT_GE(1000 * length_coords(37.6, lat, 37.6, lat + box.halfLat), radius);
            EXPECT_LT(1000 * length_coords(37.6, lat, 37.6, lat + box.halfLat - 0.000001), radius);
        }
}

TEST(CaptureBox, RadiiBeyondHalfTheWorldGiveTheWholeWorld)
{
    // The stepping would never reach these: the box covers everything.
    for (const double radius : {2.1e7, 1e9}) {
        const CaptureBox box = captureBox(10.0, 60.0, radius);
        EXPECT_EQ(box.halfLon, 360.0);
        EXPECT_EQ(box.halfLat, 180.0);
        EXPECT_NEAR(box.cornerDistance, 6371000.0 * M_PI, 1.0);
    }
    // Near a pole no step along the parallel reaches 1000 km.
    const CaptureBox polar = captureBox(0.0, 89.9, 1e6);
    EXPECT_EQ(polar.halfLon, 360.0);
    EXPECT_NEAR(polar.halfLat, 1e6 / kMetresPerDegreeLat, 1e-5);
}

struct Fixture {
    double lon = 37.6;
    double lat = 55.75;
    qint32 radius = 100;
    std::vector<CtrlCircle> circles;
    std::vector<CtrlPolygon> polygons;
    // A circle `metres` north of the point.
    void circle(const char* name, double metres, quint8 priority, qint32 r = -1)
    {
        circles.push_back({lon, lat + metres / kMetresPerDegreeLat, QString::fromLatin1(name), priority,
                           r < 0 ? radius : r});
    }
    QString match(double* distance = nullptr)
    {
        const CaptureBox box = captureBox(lon, lat, radius);
        ControlMatcher m(circles, polygons, radius, box, true);
        const CtrlMatch grid = m.match(lon, lat);
        const CtrlMatch literal = m.matchLiteral(lon, lat);
        EXPECT_EQ(grid.name, literal.name);
        if (distance)
            *distance = grid.distance;
        return grid ? *grid.name : QStringLiteral("-");
    }
};

// Priority 1: bookmarks have priority number 1, user-map vertices 2.
TEST(ControlMatcher, TiesFollowListOrderAndPriority)
{
    const struct {
        const char* first;
        double firstMetres;
        quint8 firstPriority;
        const char* second;
        double secondMetres;
        quint8 secondPriority;
        const char* expected;
    } cases[] = {
        {"bookmark", 40, 1, "vertex", 30, 2, "bookmark"},  // the later circle's number is greater
        {"vertex", 30, 2, "bookmark", 40, 1, "vertex"},    // the later circle is not nearer
        {"vertex", 30, 2, "bookmark", 20, 1, "bookmark"},  // nearer and not a greater number
        {"vertex", 30, 2, "vertex2", 20, 2, "vertex2"},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.circle(c.first, c.firstMetres, c.firstPriority);
        f.circle(c.second, c.secondMetres, c.secondPriority);
        double d = 0;
        EXPECT_EQ(f.match(&d), QString::fromLatin1(c.expected)) << c.first << " " << c.second;
        const double expectedMetres =
            QString::fromLatin1(c.expected) == QString::fromLatin1(c.first) ? c.firstMetres : c.secondMetres;
        EXPECT_NEAR(d, expectedMetres, 0.01);
    }
}

TEST(ControlMatcher, TheCaptureRadiusMeansABoxAnOwnRadiusADisc)
{
    // 90 m north and 90 m east: 127 m away, inside the 100 m box.
    Fixture f;
    const double east = 90.0 / (kMetresPerDegreeLat * std::cos(f.lat * M_PI / 180.0));
    f.circles.push_back({f.lon + east, f.lat + 90.0 / kMetresPerDegreeLat, QStringLiteral("box"), 1, 100});
    EXPECT_EQ(f.match(), QStringLiteral("box"));
    // The same place with a radius of 120 m: a disc, which misses it.
    f.circles[0].radius = 120;
    EXPECT_EQ(f.match(), QStringLiteral("-"));
    f.circles[0].radius = 130;
    EXPECT_EQ(f.match(), QStringLiteral("box"));
    // A large own radius never reaches beyond twice the corner distance.
    Fixture far;
    far.circle("far", 400, 1, 100000);
    EXPECT_EQ(far.match(), QStringLiteral("-"));
    far.circles[0].lat = far.lat + 250 / kMetresPerDegreeLat;
    EXPECT_EQ(far.match(), QStringLiteral("far"));
}

TEST(ControlMatcher, ThePointInsideTwoPolygonsTakesTheLaterAtDistanceOne)
{
    Fixture f;
    const auto square = [&](double half, const char* name) {
        return ctrlPolygon({{f.lon - half, f.lat - half},
                            {f.lon + half, f.lat - half},
                            {f.lon + half, f.lat + half},
                            {f.lon - half, f.lat + half}},
                           QString::fromLatin1(name));
    };
    f.polygons = {square(0.01, "outer"), square(0.001, "inner"), square(0.0001, "elsewhere")};
    for (WorldPixel& v : f.polygons[2].vertices)
        v.x += 10000000;  // moved away: contains nothing here
    double d = 0;
    EXPECT_EQ(f.match(&d), QStringLiteral("inner"));
    EXPECT_EQ(d, 1.0);
    // A circle that captures wins over every polygon.
    f.circle("mark", 10, 2);
    EXPECT_EQ(f.match(), QStringLiteral("mark"));
}

TEST(ControlMatcher, TheGridEqualsThePlainLoop)
{
    std::mt19937 rng(45);
    std::uniform_real_distribution<double> lon(37.0, 38.0), lat(55.0, 56.0), unit(0, 1);
    const qint32 radius = 300;
    std::vector<CtrlCircle> circles;
    for (int i = 0; i < 1500; ++i) {
        const double u = unit(rng);
        const qint32 r = u < 0.5 ? radius : u < 0.9 ? qint32(10 + unit(rng) * 3000) : u < 0.97 ? qint32(1e5) : qint32(2e7);
        circles.push_back({lon(rng), lat(rng), QString::number(i), quint8(1 + (i % 2)), r});
    }
    // Some near the antimeridian and the poles, and one outside the world.
    circles.push_back({179.9999, 55.5, QStringLiteral("east"), 1, 50000});
    circles.push_back({-179.9999, 55.5, QStringLiteral("west"), 1, radius});
    circles.push_back({10.0, 89.999, QStringLiteral("pole"), 2, 20000});
    circles.push_back({200.0, 55.5, QStringLiteral("outside"), 2, 70000000});
    std::vector<CtrlPolygon> polygons;
    for (int i = 0; i < 500; ++i) {
        std::vector<std::pair<double, double>> v;
        const double cx = lon(rng), cy = lat(rng), size = 0.001 + unit(rng) * 0.05;
        const int n = 3 + int(unit(rng) * 6);
        for (int k = 0; k < n; ++k)
            v.emplace_back(cx + (unit(rng) - 0.5) * size, cy + (unit(rng) - 0.5) * size);
        polygons.push_back(ctrlPolygon(v, QStringLiteral("p%1").arg(i)));
    }
    {
        const CaptureBox box = captureBox(37.5, 55.5, radius);
        ControlMatcher m(circles, polygons, radius, box, true);
        int matched = 0;
        for (int i = 0; i < 10000; ++i) {
            double x = lon(rng), y = lat(rng);
            if (i % 50 == 0) {
                x = i % 100 == 0 ? 179.99995 : -180.0;
                y = 55.5 + (unit(rng) - 0.5) * 0.001;
            }
            if (i % 333 == 0)
                y = 89.9995;
            const CtrlMatch a = m.match(x, y);
            const CtrlMatch b = m.matchLiteral(x, y);
            ASSERT_EQ(a.name, b.name) << x << " " << y;
            ASSERT_EQ(a.distance, b.distance);
            matched += a ? 1 : 0;
        }
        EXPECT_GT(matched, 1000);  // the test says something
        EXPECT_LT(matched, 10000);
    }
}

}  // namespace
}  // namespace corvane
