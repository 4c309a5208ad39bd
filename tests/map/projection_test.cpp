/*
 * Checks the conversion between longitude/latitude and world pixels on the spherical and the
 * ellipsoidal Mercator, in both directions, against fixed numbers and by round trips. The forward
 * tests also pin down what a failed call leaves in its output, by filling the pixel with marker
 * values first. Later tests cover the tables indexed by zoom, metres on the spherical plane, and
 * calc_xy and calc_LonLat, which take a base map type instead of projection parameters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "map/projection.h"

using namespace corvane;

namespace CORVANE_TU {

// A position, zoom and projection kind with the pixel expected for them. At zoom 10 the world is
// 131072 pixels wide, so longitude 37.6173 gives 65536 + 37.6173 * 131072 / 360 = 79232.04, column
// 79232.
struct ForwardCase {
    const char* what;
    long double lon, lat;
    int zoom;
    quint8 kind;
    qint64 x, y;
};

// Values computed independently of this code; a difference of one pixel
// points at rounding (halves go to the even neighbour) or precision.
const ForwardCase kForward[] = {
    {"Moscow spherical z10", 37.6173L, 55.7558L, 10, kSphericalMercator, 79232, 40973},
    {"Moscow ellipsoidal z10", 37.6173L, 55.7558L, 10, kEllipsoidalMercator, 79232, 41089},
    {"origin z24: half of 2^31-1 rounds to even", 0, 0, 24, kSphericalMercator, 1073741824,
     1073741824},
    {"origin z24 ellipsoidal", 0, 0, 24, kEllipsoidalMercator, 1073741824, 1073741824},
    {"north-west corner z1", -180, 85.0511287798L, 1, kSphericalMercator, 0, 0},
    {"equator z1 spherical", 0, 0, 1, kSphericalMercator, 128, 128},
    {"equator z1 ellipsoidal", 0, 0, 1, kEllipsoidalMercator, 128, 128},
    {"longitude +180 is one past the last pixel", 180, 0, 5, kSphericalMercator, 4096, 2048},
};

TEST(Projection, ForwardTable)
{
    for (const ForwardCase& c : kForward) {
        SCOPED_TRACE(c.what);
        // No row expects -1, so a coordinate left unwritten shows up; zero would hide it in the
        // north-west corner case.
        WorldPixel p{-1, -1};
        proj_params params;
        params.kind = c.kind;
        EXPECT_TRUE(lonlat_to_pixel(c.lon, c.lat, c.zoom, params, p));
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
    }
}

TEST(Projection, EllipsoidalLiesSouthOfSphericalInTheNorth)
{
    for (long double lat : {10.0L, 45.0L, 70.0L}) {
        WorldPixel s, e;
        ASSERT_TRUE(lonlat_to_pixel(30, lat, 12, kSphericalParams, s));
        ASSERT_TRUE(lonlat_to_pixel(30, lat, 12, kEllipsoidalParams, e));
        // Rows count from the north, so a larger y lies further south. For Moscow at zoom 10 the
        // table above has 41089 against 40973, 116 rows apart.
        EXPECT_GT(e.y, s.y) << double(lat);
        EXPECT_EQ(e.x, s.x);
    }
}

TEST(Projection, PolesLeaveTheRowAsTheCallerSetIt)
{
    for (quint8 kind : {kSphericalMercator, kEllipsoidalMercator}) {
        for (long double lat : {90.0L, -90.0L}) {
            // 7 marks an untouched field. A pole has no finite row, but the column does not depend
            // on latitude: at zoom 5 it is 2048 + 10 * 4096 / 360 = 2161.8, rounded to 2162.
            WorldPixel p{7, 7};
            proj_params params;
            params.kind = kind;
            EXPECT_FALSE(lonlat_to_pixel(10, lat, 5, params, p));
            EXPECT_EQ(p.x, 2162);  // the column is still written
            EXPECT_EQ(p.y, 7);
        }
    }
}

TEST(Projection, UnknownKindAndBadZoomWriteNothingTheyCannot)
{
    WorldPixel p{7, 7};
    proj_params odd;
    odd.kind = 3;
    EXPECT_FALSE(lonlat_to_pixel(0, 0, 1, odd, p));
    // The column is written even for an unknown kind. The extra parentheses keep the comma inside
    // the braces from splitting the macro's arguments.
    EXPECT_EQ(p, (WorldPixel{128, 7}));

    WorldPixel q{7, 7};
    // Zoom 1 and zoom 24 work in the table above; one step outside either end, neither coordinate
    // is written.
    EXPECT_FALSE(lonlat_to_pixel(0, 0, 0, kSphericalParams, q));
    EXPECT_FALSE(lonlat_to_pixel(0, 0, 25, kSphericalParams, q));
    EXPECT_EQ(q, (WorldPixel{7, 7}));
}

TEST(Projection, Zoom24EdgesNeedMoreThan32Bits)
{
    // Near the south-east corner of the zoom-24 world, and beyond its
    // southern edge, pixels exceed the 32-bit range; they must not wrap.
    WorldPixel p;
    ASSERT_TRUE(lonlat_to_pixel(179.9999999L, -85.0511287798L, 24, kSphericalParams, p));
    // The point is 1e-7 degrees short of the east edge, about 0.6 of a pixel at this zoom:
    // 2147483647 - 0.6 = 2147483646.4, which rounds down.
    EXPECT_EQ(p.x, 2147483646);
    EXPECT_GE(p.y, 2147483646);
    EXPECT_LE(p.y, 2147483648LL);

    ASSERT_TRUE(lonlat_to_pixel(179.9999999L, -89.0L, 24, kEllipsoidalParams, p));
    EXPECT_GT(p.y, qint64(std::numeric_limits<qint32>::max()));
    EXPECT_EQ(clampToInt32(p.y), std::numeric_limits<qint32>::max());

    // An origin near the east edge plus a screen offset stays ordered.
    long double lon, lat;
    // p.x still holds 2147483646 here. Adding 1000 passes the east edge, and the longitude must
    // grow beyond 180 rather than wrap round to the west.
    ASSERT_TRUE(pixel_to_lonlat(p.x + 1000, 1073741824, 24, kSphericalParams, lon, lat));
    EXPECT_GT(lon, 180.0L);
}

TEST(Projection, InverseValues)
{
    long double lon = 0, lat = 0;
    ASSERT_TRUE(pixel_to_lonlat(79232, 41089, 10, kEllipsoidalParams, lon, lat));
    EXPECT_NEAR(double(lon), 37.6171875, 1e-12);
    EXPECT_NEAR(double(lat), 55.75589796, 5e-9);

    ASSERT_TRUE(pixel_to_lonlat(2048, 0, 5, kSphericalParams, lon, lat));
    EXPECT_EQ(lon, 0.0L);  // x = W/2 is the prime meridian
    EXPECT_NEAR(double(lat), 85.0511287798, 1e-9);
}

TEST(Projection, EllipsoidalRoundTripBothHemispheres)
{
    // The textbook refinement runs away south of the equator; the latitude
    // must still come back, not the spherical one (which is up to 20 km off).
    for (long double lat : {70.0L, 55.7558L, 5.0L, 0.5L, -0.5L, -10.0L, -33.9L, -55.0L, -84.0L}) {
        SCOPED_TRACE(double(lat));
        WorldPixel p;
        ASSERT_TRUE(lonlat_to_pixel(30, lat, 24, kEllipsoidalParams, p));
        long double lon = 0, back = 0;
        ASSERT_TRUE(pixel_to_lonlat(p.x, p.y, 24, kEllipsoidalParams, lon, back));
        EXPECT_NEAR(double(back), double(lat), 1e-5);
        long double slon = 0, spherical = 0;
        pixel_to_lonlat(p.x, p.y, 24, kSphericalParams, slon, spherical);
        // Shows that the value above was not simply the spherical latitude. The two projections
        // converge towards the equator, so the smallest latitudes are left out.
        if (std::fabs(double(lat)) > 1)
            EXPECT_GT(std::fabs(double(spherical - lat)), 1e-3);
    }
}

TEST(Projection, FarSouthOfTheWorldGivesTheSphericalLatitude)
{
    long double lon = 0, lat = 0;
    ASSERT_TRUE(pixel_to_lonlat(0, 100000000000LL, 10, kEllipsoidalParams, lon, lat));
    EXPECT_EQ(lon, -180.0L);
    EXPECT_NEAR(double(lat), -90.0, 1e-9);
}

TEST(Projection, Tables)
{
    // Zoom z has 2^(z-1) tiles a side and a world 256 times as wide. At zoom 24 that would be
    // 2^31, so the entry stops at 2^31 - 1, the largest signed 32-bit number.
    EXPECT_EQ(worldSize[1], 256);
    EXPECT_EQ(worldSize[23], 1073741824);
    EXPECT_EQ(worldSize[24], 2147483647);
    EXPECT_EQ(tilesPerSide[1], 1);
    EXPECT_EQ(tilesPerSide[18], 131072);
    EXPECT_EQ(tilesPerSide[25], 16777216);
    // This table rests on a circumference of 40030173.59 m, while the metres test below expects 2
    // * 20037508.34 = 40075016.69, so neither can be derived from the other.
    EXPECT_EQ(metersPerPixel[18], 1.1929921386254174);
    EXPECT_EQ(metersPerPixel[1], 40030173.59204114 / 256.0);
}

TEST(Projection, MetresOfTheSphericalPlane)
{
    const MercatorMeters corner = lonlat_to_meters(180, 85.0511287798066, kSphericalParams);
    EXPECT_NEAR(corner.easting, 20037508.342789244, 1e-7);
    EXPECT_NEAR(corner.northing, 20037508.342789244, 1e-3);
    const MercatorMeters origin = lonlat_to_meters(0, 0, kSphericalParams);
    EXPECT_EQ(origin.easting, 0.0);
    EXPECT_NEAR(origin.northing, 0.0, 1e-9);
}

TEST(Projection, BaseMapChoosesTheKind)
{
    for (int type : {1, 7, 9, 11, 13, 14, 15, 16, 17, 18, 19, 20})
        EXPECT_FALSE(isEllipsoidalBaseMap(type)) << type;
    for (int type : {6, 8, 10, 12})
        EXPECT_TRUE(isEllipsoidalBaseMap(type)) << type;

    WorldPixel s, e;
    ASSERT_TRUE(calc_xy(37.6173, 55.7558, 10, 1, s));
    ASSERT_TRUE(calc_xy(37.6173, 55.7558, 10, 6, e));
    EXPECT_EQ(s, (WorldPixel{79232, 40973}));
    EXPECT_EQ(e, (WorldPixel{79232, 41089}));

    double lon = 0, lat = 0;
    ASSERT_TRUE(calc_LonLat(79232, 41089, 10, 8, lon, lat));
    EXPECT_NEAR(lat, 55.75589796, 5e-9);
    ASSERT_TRUE(calc_LonLat(79232, 40973, 10, 19, lon, lat));
    // 55.7558 is the latitude before rounding to a pixel, hence the wide tolerance: a column at
    // zoom 10 spans 0.0027 degrees.
    EXPECT_NEAR(lat, 55.7558, 2e-3);
    EXPECT_NEAR(lon, 37.6171875, 1e-12);
}

}  // namespace
