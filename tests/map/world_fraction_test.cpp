// A position's world fraction, scaled to a zoom, is calc_xy's pixel bit for
// bit, including where calc_xy writes nothing or only x.
#include "map/projection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <random>
#include <vector>

namespace corvane {
namespace CORVANE_TU {

// Both ways from the same start value; the written pixel and the answer
// must agree.
void expectSame(double lon, double lat, int base, int zoom)
{
    WorldPixel serial{-7, -9};
    WorldPixel scaled{-7, -9};
    const bool a = calc_xy(lon, lat, zoom, base, serial);
    const bool b = fraction_to_pixel(world_fraction(lon, lat, base), zoom, scaled);
    ASSERT_EQ(a, b) << lon << ' ' << lat << " base " << base << " zoom " << zoom;
    ASSERT_EQ(serial, scaled) << lon << ' ' << lat << " base " << base << " zoom " << zoom;
}

TEST(WorldFraction, RandomPositionsGiveTheProjectedPixelAtEveryZoom)
{
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> lat(-89.9, 89.9);
    std::uniform_real_distribution<double> lon(-180.0, 180.0);
    for (int i = 0; i < 20000; ++i) {
        const double x = lon(rng), y = lat(rng);
        for (int base : {1, 6})
            for (int z = kMinZoom; z < kMaxZoom; ++z)
                expectSame(x, y, base, z);
    }
}

TEST(WorldFraction, EdgesAndFailuresMatchTheProjection)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double cases[][2] = {
        {0, 0},       {-180, 0},     {180, 0},    {179.99999999, 85.05112878}, {37.62, 55.75},
        {0, 90},      {0, -90},      {12, nan},   {nan, 12},                   {inf, 10},
        {-inf, 10},   {1e300, 10},   {-1e300, 5}, {3e10, 40},                  {5, 89.9999999999},
        {5, -89.9999999999},         {1e-310, 1e-310}, {-0.0, -0.0},           {360.5, -100},
        // x exactly on a half at low zooms: 360 / 512 degrees from the edge
        {-180 + 360.0 / 512, 0},     {180 - 360.0 / 1024, 0},
    };
    for (const auto& c : cases)
        for (int base : {0, 1, 6, 8})
            for (int z = kMinZoom; z < kMaxZoom; ++z)
                expectSame(c[0], c[1], base, z);
}

TEST(WorldFraction, ZoomTwentyFourAndOutsideAreLeftToTheProjection)
{
    WorldPixel p{-7, -9};
    EXPECT_FALSE(fraction_to_pixel(world_fraction(37.6, 55.7, 1), 24, p));
    EXPECT_FALSE(fraction_to_pixel(world_fraction(37.6, 55.7, 1), 0, p));
    EXPECT_EQ(p, (WorldPixel{-7, -9}));
}

// The quick (double) fraction must give calc_xy's pixel and answer too.
void expectQuickSame(double lon, double lat, int base, int zoom)
{
    WorldPixel serial{-7, -9};
    WorldPixel quick{-7, -9};
    const bool a = calc_xy(lon, lat, zoom, base, serial);
    const bool b = quick_fraction_to_pixel(quick_world_fraction(lon, lat, base), lon, lat, zoom, base, quick);
    ASSERT_EQ(a, b) << lon << ' ' << lat << " base " << base << " zoom " << zoom;
    ASSERT_EQ(serial, quick) << std::setprecision(17) << lon << ' ' << lat << " base " << base << " zoom " << zoom;
}

TEST(QuickFraction, RandomPositionsGiveTheProjectedPixelAtEveryZoom)
{
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> lat(-89.9, 89.9);
    std::uniform_real_distribution<double> lon(-180.0, 180.0);
    for (int i = 0; i < 20000; ++i) {
        const double x = lon(rng), y = lat(rng);
        for (int base : {1, 6})
            for (int z = kMinZoom; z <= kMaxZoom; ++z)
                expectQuickSame(x, y, base, z);
    }
}

// Positions a few units in the last place from the edge between two pixels,
// where the double and the long double forms could round apart.
TEST(QuickFraction, PositionsOnTheEdgeOfAPixelGiveTheProjectedPixel)
{
    std::mt19937_64 rng(11);
    std::uniform_int_distribution<int> scale(0, 36);
    std::bernoulli_distribution sign;
    for (int base : {1, 6}) {
        for (int z = kMinZoom; z < kMaxZoom; ++z) {
            const qint64 w = worldSize[z];
            std::uniform_int_distribution<qint64> pixel(w / 16, w - w / 16);
            for (int i = 0; i < 400; ++i) {
                // Where x goes over from one pixel to the next: exact in double.
                double lon = (double(pixel(rng)) + 0.5) / double(w) * 360.0 - 180.0;
                // Where y does: the last latitude of one pixel, by halving.
                const qint64 y = pixel(rng);
                double north = 0, south = 0, unused = 0;
                calc_LonLat(0, y - 1, z, base, unused, north);
                calc_LonLat(0, y + 1, z, base, unused, south);
                while (true) {
                    const double mid = north + (south - north) / 2;
                    if (mid == north || mid == south)
                        break;
                    WorldPixel p;
                    calc_xy(0, mid, z, base, p);
                    (p.y <= y ? north : south) = mid;
                }
                // Then a step of 2^0 .. 2^36 units in the last place either
                // way, across the band where the pixel is left to calc_xy.
                const double lat = north;
                const double step = std::ldexp(1.0, scale(rng)) * (sign(rng) ? 1 : -1);
                expectQuickSame(lon + step * (std::nextafter(lon, 1e9) - lon), lat, base, z);
                expectQuickSame(lon, lat + step * (std::nextafter(lat, 1e9) - lat), base, z);
            }
        }
    }
}

TEST(QuickFraction, EdgesAndFailuresMatchTheProjection)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double cases[][2] = {
        {0, 0},       {-180, 0},     {180, 0},    {179.99999999, 85.05112878}, {37.62, 55.75},
        {0, 90},      {0, -90},      {12, nan},   {nan, 12},                   {inf, 10},
        {-inf, 10},   {1e300, 10},   {-1e300, 5}, {3e10, 40},                  {5, 89.9999999999},
        {5, -89.9999999999},         {1e-310, 1e-310}, {-0.0, -0.0},           {360.5, -100},
        {359.9, 86.0}, {-360, -86.0}, {10, 86.00000001},
        {-180 + 360.0 / 512, 0},     {180 - 360.0 / 1024, 0},
    };
    for (const auto& c : cases)
        for (int base : {0, 1, 6, 8})
            for (int z = kMinZoom - 1; z <= kMaxZoom + 1; ++z)
                expectQuickSame(c[0], c[1], base, z);
}

// quick_fraction_needs_calc_xy against asking every zoom: fractions a few
// units in the last place either way from a half pixel of each zoom (in
// and out of the bands where the pixel is left to calc_xy), positions on
// half pixels, and random positions.
TEST(QuickFraction, NeedsCalcXyExactlyWhenSomeZoomLeavesThePixelToIt)
{
    const auto someZoom = [](const QuickFraction& f) {
        for (int z = kMinZoom; z < kMaxZoom; ++z) {
            WorldPixel p;
            if (!quick_fraction_pixel(f, z, p))
                return true;
        }
        return false;
    };
    std::vector<QuickFraction> fractions;
    std::mt19937_64 rng(17);
    std::uniform_int_distribution<int> scale(0, 20);
    std::bernoulli_distribution sign;
    std::uniform_real_distribution<double> unit(-0.4, 1.4);
    const auto nudged = [&](double x) {
        const double ulp = std::nextafter(x, 1e9) - x;
        return x + std::ldexp(1.0, scale(rng)) * (sign(rng) ? 1 : -1) * ulp;
    };
    // Down to a zoom below the first and up to 24, where no answer may
    // change for them.
    for (int z = kMinZoom - 1; z <= kMaxZoom; ++z) {
        const qint64 side = qint64(128) << z;
        const double w = double(side);
        std::uniform_int_distribution<qint64> pixel(-side / 4, side + side / 4);
        for (int i = 0; i < 300; ++i) {
            const double half = (double(pixel(rng)) + 0.5) / w;
            fractions.push_back({nudged(half), unit(rng)});
            fractions.push_back({unit(rng), nudged(half)});
            fractions.push_back({half, nudged(half)});
        }
    }
    std::uniform_real_distribution<double> lat(-85.9, 85.9);
    std::uniform_real_distribution<double> lon(-180.0, 180.0);
    for (int base : {1, 6}) {
        for (int z = kMinZoom; z < kMaxZoom; ++z) {
            std::uniform_int_distribution<qint64> pixel(0, worldSize[z] - 1);
            for (int i = 0; i < 100; ++i) {
                double x = 0, y = 0;
                calc_LonLat(2 * pixel(rng) + 1, 2 * pixel(rng) + 1, z + 1, base, x, y);
                fractions.push_back(quick_world_fraction(x, y, base));
            }
        }
        for (int i = 0; i < 20000; ++i)
            fractions.push_back(quick_world_fraction(lon(rng), lat(rng), base));
        fractions.push_back(quick_world_fraction(10, 86.5, base));
        fractions.push_back(quick_world_fraction(400, 10, base));
    }
    int needs = 0;
    for (const QuickFraction& f : fractions) {
        const bool expected = someZoom(f);
        ASSERT_EQ(quick_fraction_needs_calc_xy(f), expected)
            << std::setprecision(17) << f.u << ' ' << f.v;
        needs += expected ? 1 : 0;
    }
    EXPECT_GT(needs, 1000);
    EXPECT_GT(int(fractions.size()) - needs, 10000);
}

}  // namespace
}  // namespace corvane
