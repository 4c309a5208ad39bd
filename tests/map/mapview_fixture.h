#pragma once
// Shared fixture of the map view tests: a map renderer over a temporary
// data root with the MAPNIK base map (PNG tiles, x/y names, spherical grid),
// and helpers that write tiles into its cache.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <functional>

#include "map/inet_fetcher.h"
#include "map/map_renderer.h"
#include "map/tile_cache.h"
#include "map/tile_sources.h"
#include "map/url_builders.h"
#include "shell/session.h"
#include "shell/settings.h"
#include "tests/support/test_caps.h"

namespace corvane::test {

inline QByteArray encodeImage(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, format, format == QByteArray("JPG") ? 100 : -1);
    return bytes;
}

inline QImage solidTile(QColor colour)
{
    QImage img(256, 256, QImage::Format_ARGB32);
    img.fill(colour);
    return img;
}

// A file's whole content; empty when it cannot be read.
inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Runs the event loop until `done` holds or the time is up.
inline bool waitFor(const std::function<bool()>& done, int ms = kHangCapMs)
{
    QDeadlineTimer deadline(testCapMs(ms));
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Lets the event loop run for `ms` (not scaled).
inline void spin(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

class MapViewFixture : public ::testing::Test {
protected:
    MapViewFixture()
    {
        EXPECT_TRUE(dir.isValid());
        root = dir.path() + "/";
        settings.baseMapType = 19;  // OpenStreetMap MAPNIK: PNG tiles named x/y
        settings.googleMirrors = false;
        settings.yandexMirrors = false;
        settings.useAnonymizer = false;
        settings.scrollButtons = false;
        settings.autoLoadTiles = false;
        settings.mapRasterCache = false;
        settings.osmMapnikUrl = QStringLiteral("http://127.0.0.1:9/tiles");
        session.busy = false;
        renderer = std::make_unique<MapRenderer>(settings, session, inet, urls, root);
        renderer->setViewSize(QSize(800, 600));
        renderer->curLon = 0;
        renderer->curLat = 0;
        renderer->curZoom = 3;
    }

    const TileSource& source(const char* code) const { return *tileSourceByCode(QLatin1String(code)); }

    QString tilePath(const char* code, int x, int y, int z) const
    {
        return tileCachePath(root, source(code), x, y, z);
    }

    // Stores a picture as tile (x, y, z) of a source, in the source's format.
    void writeTile(const char* code, int x, int y, int z, const QImage& image)
    {
        const TileSource& s = source(code);
        const char* format = s.extensionText() == "jpg" ? "JPG" : s.extensionText() == "gif" ? "GIF" : "PNG";
        ASSERT_TRUE(writeBytes(tilePath(code, x, y, z), encodeImage(image, format)));
    }

    // Screen pixel of the point (u, v) of world tile (x, y) in the last redraw.
    QPoint screenPixel(int x, int y, int u, int v) const
    {
        const ViewGeometry& g = renderer->geometry();
        return g.cellPosition(x - g.firstColumn, y - g.firstRow) + QPoint(u, v);
    }
    QRgb pixelOfTile(int x, int y, int u, int v) const
    {
        return renderer->image().pixel(screenPixel(x, y, u, v));
    }

    QTemporaryDir dir;
    QString root;
    Settings settings;
    Session session;
    InetFetcher inet{settings};
    TileUrlBuilder urls{settings, [](int) { return 0; }};
    std::unique_ptr<MapRenderer> renderer;
};

}  // namespace corvane::test
