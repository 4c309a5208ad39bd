#pragma once
// A temporary data root whose tile cache holds people's-map files (y6)
// written by the test.
#include "map/projection.h"
#include "map/tile_cache.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane::test {

inline QByteArray peopleObject(const QByteArray& category, const QByteArray& title, const QByteArray& type,
                               const QByteArray& data)
{
    return "{\"properties\":{\"id\":\"1\",\"categoryId\":\"" + category + "\",\"title\":\"" + title
           + "\",\"type\":\"" + type + "\",\"data\":" + data + "}},";
}

inline QByteArray lonLatPair(double lon, double lat)
{
    return "[" + QByteArray::number(lon, 'f', 9) + "," + QByteArray::number(lat, 'f', 9) + "]";
}

// Polygon data: a square of half-side `half` degrees around (lon, lat).
inline QByteArray squareData(double lon, double lat, double half)
{
    return "[[" + lonLatPair(lon - half, lat - half) + "," + lonLatPair(lon + half, lat - half) + ","
           + lonLatPair(lon + half, lat + half) + "," + lonLatPair(lon - half, lat + half) + "]]";
}

struct PeopleMapCache {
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

}  // namespace corvane::test
