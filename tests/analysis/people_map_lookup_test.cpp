// The people's-map lookup of the control points over a fixture tile cache.
#include "analysis/people_map_lookup.h"
#include "tests/analysis/people_map_cache.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

// Exercises the lookup that turns a position into the title of a people's-map object. Each test
// writes tile files into a temporary cache around this position, builds a lookup on that cache's
// root and asks for the name. The tests cover the order of choice within one tile, the order of
// zooms, large pixel values and a file that cannot be parsed.
constexpr double kLon = 37.61, kLat = 55.75;

QByteArray point(const QByteArray& title, double lon, double lat)
{
    return peopleObject("a", title, "point", "[" + lonLatPair(lon, lat) + "]");
}

TEST(PeopleMapLookup, PointsThenLinesThenTheSmallestPolygon)
{
    const struct {
        QByteArray objects;
        const char* expected;
    } cases[] = {
        // A point within 6 pixels wins over everything after it.
        {peopleObject("a", "Big", "polygon", squareData(kLon, kLat, 0.001)) + point("Stop", kLon, kLat), "Stop"},
        // A line through the position.
        {peopleObject("a", "Road", "polyline", "[[" + lonLatPair(kLon - 0.0001, kLat) + "," + lonLatPair(kLon + 0.0001, kLat) + "]]"),
         "Road"},
        // The smaller of two containing polygons, whatever their order.
        {peopleObject("a", "Big", "polygon", squareData(kLon, kLat, 0.001))
             + peopleObject("a", "Small", "polygon", squareData(kLon, kLat, 0.0001)),
         "Small"},
        {peopleObject("a", "Small", "polygon", squareData(kLon, kLat, 0.0001))
             + peopleObject("a", "Big", "polygon", squareData(kLon, kLat, 0.001)),
         "Small"},
        // "---" names the category code.
        {peopleObject("building-residential", "---", "polygon", squareData(kLon, kLat, 0.0001)), "building-residential"},
    };
    for (const auto& c : cases) {
        // A new cache and lookup for each case keep one case's tile file from answering the next.
        PeopleMapCache cache;
        cache.write(kLon, kLat, 17, c.objects);
        PeopleMapLookup lookup(cache.root());
        EXPECT_EQ(lookup.find(kLon, kLat).value_or(QStringLiteral("none")), QString::fromUtf8(c.expected));
    }
}

TEST(PeopleMapLookup, HigherZoomsComeFirstAndAMissOnOneGoesDown)
{
    PeopleMapCache cache;
    cache.write(kLon, kLat, 12, peopleObject("a", "Town", "polygon", squareData(kLon, kLat, 0.01)));
    // This tile is read but cannot match: 0.01 degree is about 1,860 pixels at zoom 18, far beyond
    // the 6-pixel reach of a point.
    cache.write(kLon, kLat, 18, point("Far", kLon + 0.01, kLat));
    cache.write(kLon, kLat, 20, peopleObject("a", "House", "polygon", squareData(kLon, kLat, 0.00001)));
    PeopleMapLookup lookup(cache.root());
    EXPECT_EQ(lookup.find(kLon, kLat).value_or(QString()), QStringLiteral("House"));
    // A shift of 0.0001 degree leaves House, whose half-side is 0.00001, but stays well inside
    // Town with 0.01.
    EXPECT_EQ(lookup.find(kLon + 0.0001, kLat).value_or(QString()), QStringLiteral("Town"));
    EXPECT_FALSE(lookup.find(-120.0, -40.0).has_value());
}

TEST(PeopleMapLookup, ZoomTwentyFourNearTheWorldsEdgeDoesNotOverflow)
{
    // Pixels near 2^31: the polygon's area and the crossing products need
    // 64 bits.
    const double lon = 179.99, lat = -84.0;
    PeopleMapCache cache;
    // The square ends at 179.9905 degrees, so it comes close to the edge without crossing it.
    cache.write(lon, lat, 24, peopleObject("a", "Edge", "polygon", squareData(lon, lat, 0.0005)));
    PeopleMapLookup lookup(cache.root());
    EXPECT_EQ(lookup.find(lon, lat).value_or(QString()), QStringLiteral("Edge"));
}

TEST(PeopleMapLookup, AMalformedFileEndsTheLookupAndIsReportedOnce)
{
    PeopleMapCache cache;
    cache.write(kLon, kLat, 12, peopleObject("a", "Town", "polygon", squareData(kLon, kLat, 0.01)));
    // The x stands where a longitude belongs. Zoom 16 is tried before 12, so this file is met
    // before the valid Town.
    cache.write(kLon, kLat, 16, peopleObject("a", "Bad", "polyline", "[[37.6,55.7],[x,55.8]]"));
    PeopleMapLookup lookup(cache.root());
    QString report;
    // Town would match, but the lookup stops at the bad file and does not fall through to lower
    // zooms.
    EXPECT_FALSE(lookup.find(kLon, kLat, &report).has_value());
    EXPECT_TRUE(report.contains(QStringLiteral("/16/"))) << report.toStdString();
    QString again;
    EXPECT_FALSE(lookup.find(kLon, kLat, &again).has_value());
    EXPECT_TRUE(again.isEmpty());
    // Releasing does not make the lookup report the same file a second time.
    lookup.release();
    EXPECT_FALSE(lookup.find(kLon, kLat, &again).has_value());
    EXPECT_TRUE(again.isEmpty());
}

}  // namespace
}  // namespace corvane::test
