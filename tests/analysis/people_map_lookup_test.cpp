// The people's-map lookup of the control points over a fixture tile cache.
#include "analysis/people_map_lookup.h"
#include "map/projection.h"
#include "map/tile_cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace corvane {
namespace {

QByteArray object(const QByteArray& category, const QByteArray& title, const QByteArray& type,
                  const QByteArray& data)
{
    return "{\"properties\":{\"id\":\"1\",\"categoryId\":\"" + category + "\",\"title\":\"" + title
           + "\",\"type\":\"" + type + "\",\"data\":" + data + "}},";
}

QByteArray pair(double lon, double lat)
{
    return "[" + QByteArray::number(lon, 'f', 9) + "," + QByteArray::number(lat, 'f', 9) + "]";
}

// A square of half-side `half` degrees around (lon, lat) as polygon data.
QByteArray square(double lon, double lat, double half)
{
    return "[[" + pair(lon - half, lat - half) + "," + pair(lon + half, lat - half) + ","
           + pair(lon + half, lat + half) + "," + pair(lon - half, lat + half) + "]]";
}

struct Cache {
    QTemporaryDir dir;
    QString root() const { return dir.path() + QLatin1Char('/'); }
    // Writes the y6 file of the tile holding (lon, lat) at `zoom`.
    void write(double lon, double lat, int zoom, const QByteArray& bytes) const
    {
        WorldPixel p;
        ASSERT_TRUE(lonlat_to_pixel(lon, lat, zoom, kEllipsoidalParams, p));
        const QString path = tileCachePath(root(), QStringLiteral("y6"), zoom,
                                           QStringLiteral("x%1y%2").arg(p.x / 256).arg(p.y / 256),
                                           QStringLiteral("xml"));
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

constexpr double kLon = 37.61, kLat = 55.75;

TEST(PeopleMapLookup, PointsThenLinesThenTheSmallestPolygon)
{
    const struct {
        QByteArray objects;
        const char* expected;
    } cases[] = {
        // A point within 6 pixels wins over everything after it.
        {object("a", "Big", "polygon", square(kLon, kLat, 0.001)) + object("b", "Stop", "point", "[" + pair(kLon, kLat) + "]"),
         "Stop"},
        // A line through the position.
        {object("a", "Road", "polyline", "[[" + pair(kLon - 0.0001, kLat) + "," + pair(kLon + 0.0001, kLat) + "]]"),
         "Road"},
        // The smaller of two containing polygons, whatever their order.
        {object("a", "Big", "polygon", square(kLon, kLat, 0.001)) + object("a", "Small", "polygon", square(kLon, kLat, 0.0001)),
         "Small"},
        {object("a", "Small", "polygon", square(kLon, kLat, 0.0001)) + object("a", "Big", "polygon", square(kLon, kLat, 0.001)),
         "Small"},
        // "---" names the category code.
        {object("building-residential", "---", "polygon", square(kLon, kLat, 0.0001)), "building-residential"},
    };
    for (const auto& c : cases) {
        Cache cache;
        cache.write(kLon, kLat, 17, c.objects);
        PeopleMapLookup lookup(cache.root());
        EXPECT_EQ(lookup.find(kLon, kLat).value_or(QStringLiteral("none")), QString::fromUtf8(c.expected));
    }
}

TEST(PeopleMapLookup, HigherZoomsComeFirstAndAMissOnOneGoesDown)
{
    Cache cache;
    cache.write(kLon, kLat, 12, object("a", "Town", "polygon", square(kLon, kLat, 0.01)));
    cache.write(kLon, kLat, 18, object("a", "Far", "point", "[" + pair(kLon + 0.01, kLat) + "]"));
    PeopleMapLookup lookup(cache.root());
    EXPECT_EQ(lookup.find(kLon, kLat).value_or(QString()), QStringLiteral("Town"));
    cache.write(kLon, kLat, 20, object("a", "House", "polygon", square(kLon, kLat, 0.00001)));
    lookup.release();
    EXPECT_EQ(lookup.find(kLon, kLat).value_or(QString()), QStringLiteral("House"));
    EXPECT_FALSE(lookup.find(-120.0, -40.0).has_value());
}

TEST(PeopleMapLookup, ZoomTwentyFourNearTheWorldsEdgeDoesNotOverflow)
{
    // Pixels near 2^31: the polygon's area and the crossing products need
    // 64 bits.
    const double lon = 179.99, lat = -84.0;
    Cache cache;
    cache.write(lon, lat, 24, object("a", "Edge", "polygon", square(lon, lat, 0.0005)));
    PeopleMapLookup lookup(cache.root());
    EXPECT_EQ(lookup.find(lon, lat).value_or(QString()), QStringLiteral("Edge"));
}

TEST(PeopleMapLookup, AMalformedFileEndsTheLookupAndIsReportedOnce)
{
    Cache cache;
    cache.write(kLon, kLat, 12, object("a", "Town", "polygon", square(kLon, kLat, 0.01)));
    cache.write(kLon, kLat, 16, object("a", "Bad", "polyline", "[[37.6,55.7],[x,55.8]]"));
    PeopleMapLookup lookup(cache.root());
    QString report;
    EXPECT_FALSE(lookup.find(kLon, kLat, &report).has_value());
    EXPECT_TRUE(report.contains(QStringLiteral("/16/"))) << report.toStdString();
    QString again;
    EXPECT_FALSE(lookup.find(kLon, kLat, &again).has_value());
    EXPECT_TRUE(again.isEmpty());
    lookup.release();
    EXPECT_FALSE(lookup.find(kLon, kLat, &again).has_value());
    EXPECT_TRUE(again.isEmpty());
}

}  // namespace
}  // namespace corvane
