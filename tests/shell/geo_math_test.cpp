/*
 * Tests distances on a sphere, coordinate texts, bookmark names and the splitting of a colour.
 * Distances are held against fixed kilometre values first and then, much more tightly, against a
 * haversine formula built on the library's functions. CrdToStr takes longitude before latitude and
 * returns two texts; a lookup passed to it can put a place name in their stead.
 */
#include "shell/geo_math.h"
#include "tests/shell/qt_print.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

TEST(GeoMath, LengthCoords)
{
    struct Case {
        double lon1, lat1, lon2, lat2;
        double km;
        // In kilometres, so 0.001 is one metre. The first case allows 0: the same point twice must
        // give exactly nothing.
        double tolerance;
    };
    const Case cases[] = {
        {37.6, 55.75, 37.6, 55.75, 0, 0},
        {0, 0, 90, 0, 10007.543, 0.001},         // a quarter of the equator
        {0, 0, 0, 90, 10007.543, 0.001},         // equator to pole
        {0, 0, 180, 0, 20015.087, 0.001},        // antipodes
        {10, 45, -170, -45, 20015.087, 0.001},   // antipodes off the axes
        {0, 0, 1, 0, 111.195, 0.001},            // one degree of longitude
        {179.5, 0, -179.5, 0, 111.195, 0.001},   // across the date line
        {37.617, 55.756, 30.315, 59.939, 634.160, 0.001},  // Moscow - St Petersburg
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(length_coords(c.lon1, c.lat1, c.lon2, c.lat2), c.km, c.tolerance)
            << c.lon1 << "," << c.lat1 << " " << c.lon2 << "," << c.lat2;
        // Swapping the two ends must not change the length.
        EXPECT_NEAR(length_coords(c.lon2, c.lat2, c.lon1, c.lat1), c.km, c.tolerance);
    }
}

// The haversine length through the library's sin and atan2, as a reference.
double referenceLength(double lon1, double lat1, double lon2, double lat2)
{
    const double r = M_PI / 180.0;
    const double sPhi = std::sin((lat2 - lat1) * r / 2);
    const double sLambda = std::sin((lon2 - lon1) * r / 2);
    const double a = sPhi * sPhi + std::cos(lat1 * r) * std::cos(lat2 * r) * sLambda * sLambda;
    // With the earth's radius taken as 6371 km, twice the half angle times the radius is the
    // length. One degree gives 6371 * pi / 180 = 111.195 km, as in the table above.
    return 2 * 6371.0 * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

TEST(GeoMath, ShortLegsMatchTheLibraryFormulaToTheLastBits)
{
    // Steps from a metre to beyond where the short-leg series stop (a half
    // angle of 1/64 rad is 1.79 degrees), in every direction, near the
    // equator, at mid latitudes and near a pole.
    const double steps[] = {1e-5, 3e-4, 0.01, 0.2, 1.0, 1.79, 1.8, 2.5, 3.6, 10};
    const double lats[] = {0.3, 55.75, -33.9, 86.0};
    for (double lat : lats)
        for (double d : steps)
            for (const auto& [dLon, dLat] : {std::pair{d, 0.0}, {0.0, d}, {d, d}, {-d, 0.7 * d}, {0.3 * d, -d}}) {
                // From latitude 86 a step of 10 degrees would pass the pole, so it is cut to 90.
                // Both formulas get the same cut value and stay comparable.
                const double lat2 = std::clamp(lat + dLat, -90.0, 90.0);
                const double got = length_coords(37.6, lat, 37.6 + dLon, lat2);
                const double want = referenceLength(37.6, lat, 37.6 + dLon, lat2);
                // The relative part governs long legs. For the shortest, about a metre or 1e-3 km,
                // it would allow only some 1e-17, so the fixed 1e-15 takes over.
                EXPECT_NEAR(got, want, 1e-14 * want + 1e-15) << lat << " " << dLon << " " << dLat;
            }
}

TEST(GeoMath, CoordinateTexts)
{
    struct Case {
        double lon, lat;
        // 1 writes decimal degrees, 2 degrees and minutes, 3 adds seconds; other values leave just
        // the hemisphere letter. For 37.625 the fraction gives 0.625 * 60 = 37.5 minutes, and the
        // half minute gives 30 seconds.
        int format;
        const char16_t* latText;
        const char16_t* lonText;
    };
    const Case cases[] = {
        {37.625, -33.5, 2, u"S33°30'", u"E37°37.5'"},
        {37.625, -33.5, 1, u"S33.5°", u"E37.625°"},
        {37.625, -33.5, 3, u"S33°30'0\"", u"E37°37'30\""},
        {-0.5, 0, 1, u"N0°", u"W0.5°"},
        {37.61729, 55.755833, 1, u"N55.755833°", u"E37.61729°"},
        {-122.4194155, 37.7749295, 1, u"N37.774929°", u"W122.419415°"},  // cut, not rounded
        {30.3125, 59.9375, 3, u"N59°56'15\"", u"E30°18'45\""},
        {37.625, -33.5, 0, u"S", u"E"},
        {37.625, -33.5, 7, u"S", u"E"},
    };
    for (const Case& c : cases) {
        const coordText t = CrdToStr(c.lon, c.lat, c.format);
        EXPECT_EQ(t.lat, QString::fromUtf16(c.latText)) << c.format;
        EXPECT_EQ(t.lon, QString::fromUtf16(c.lonText)) << c.format;
        EXPECT_FALSE(t.named);
    }
}

TEST(GeoMath, BookmarkNamesThePoint)
{
    int calls = 0;
    const BookmarkLookup lookup = [&](double lon, double lat) -> std::optional<QString> {
        ++calls;
        // The point asked for below lies about 13 m from this place, well within the 0.1 km.
        if (length_coords(37.62, 55.75, lon, lat) < 0.1)
            return QStringLiteral("Депо");
        // Western longitudes get an overlong name, to exercise the cut to 64 characters.
        if (lon < 0)
            return QString(100, QLatin1Char('x'));
        return std::nullopt;
    };
    coordText t = CrdToStr(37.6201, 55.7501, 1, lookup);
    EXPECT_TRUE(t.named);
    // A name takes the place of the latitude text and the longitude text stays empty, so callers
    // have to look at named before treating the two as coordinates.
    EXPECT_EQ(t.lat, QStringLiteral("Депо"));
    EXPECT_TRUE(t.lon.isEmpty());

    t = CrdToStr(-1, 10, 1, lookup);
    EXPECT_TRUE(t.named);
    EXPECT_EQ(t.lat.size(), 64);  // names are cut to 64 characters

    // The lookup finds nothing here, so the plain coordinate text comes back.
    t = CrdToStr(10, 10, 1, lookup);
    EXPECT_FALSE(t.named);
    EXPECT_EQ(t.lat, QStringLiteral("N10°"));
    // Three conversions, three calls: the lookup is asked once per conversion.
    EXPECT_EQ(calls, 3);
}

TEST(GeoMath, DecodeColor)
{
    EXPECT_EQ(decodecolor(0x00FF8040), (std::array<quint8, 3>{0x40, 0x80, 0xFF}));
    // The top byte is ignored, and the result starts with the lowest byte: 0x56, 0x34, 0x12.
    EXPECT_EQ(decodecolor(0xFF123456), (std::array<quint8, 3>{0x56, 0x34, 0x12}));
    EXPECT_EQ(decodecolor(0), (std::array<quint8, 3>{0, 0, 0}));
}

}  // namespace
}  // namespace corvane
