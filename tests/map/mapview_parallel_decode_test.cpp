// The map view with its tiles decoded on the thread pool: a redraw returns
// without the pictures it lacks, they are drawn when they come back, and
// the picture in the end is the one the view draws decoding everything
// itself. Unreadable tiles are treated as before (a PNG is deleted and
// fetched again, a JPEG stays and is drawn empty), results for a view
// that has moved on are never drawn, and the decoded-tile cache is bounded
// by bytes.
#include "tests/map/mapview_fixture.h"

#include <QSemaphore>

#include <algorithm>

#include "map/tile_decode_pool.h"
#include "tests/support/fake_http_server.h"

using namespace corvane;
using corvane::test::encodeImage;
using corvane::test::FakeHttpServer;
using corvane::test::HttpReply;
using corvane::test::HttpRequest;
using corvane::test::MapViewFixture;
using corvane::test::solidTile;
using corvane::test::spin;
using corvane::test::waitFor;
using corvane::test::writeBytes;

namespace CORVANE_TU {

QColor colourOf(int x, int y, int z) { return QColor(20 * x + 7, 20 * y + 3, 30 * z); }

// A second view over a data root of its own, drawing the same tiles.
struct SerialView {
    QTemporaryDir dir;
    QString root = dir.path() + "/";
    InetFetcher inet;
    TileUrlBuilder urls;
    MapRenderer renderer;
    SerialView(Settings& settings, Session& session)
        : inet(settings), urls(settings, [](int) { return 0; }),
          renderer(settings, session, inet, urls, root)
    {
    }
};

QStringList queuedPaths(const TileQueue& queue)
{
    QStringList paths;
    for (const blk& job : queue)
        paths << job.path;
    paths.sort();
    return paths;
}

class MapViewParallelDecode : public MapViewFixture {
protected:
    // The fixture's tiles under each data root: MAPNIK base tiles at zoom 3
    // and 4 (some missing, one row of zoom 3 shown from zoom 2), a
    // translucent hybrid overlay over some cells, a PNG base tile and a
    // JPEG relief overlay tile that do not decode.
    void writeFixture(const QStringList& roots)
    {
        auto put = [&](const char* code, int x, int y, int z, const QByteArray& bytes) {
            for (const QString& base : roots)
                ASSERT_TRUE(writeBytes(tileCachePath(base, source(code), x, y, z), bytes));
        };
        for (int z = 3; z <= 4; ++z)
            for (int x = 0; x < (1 << (z - 1)); ++x)
                for (int y = 0; y < (1 << (z - 1)); ++y)
                    if (!(z == 3 && y == 3) && !(x == 2 && y == 1))
                        put("o3", x, y, z, encodeImage(solidTile(colourOf(x, y, z)), "PNG"));
        put("o3", 1, 1, 2, encodeImage(solidTile(Qt::darkCyan), "PNG"));
        put("o3", 2, 1, 3, "<html>not a picture</html>");
        for (int x = 0; x < 4; x += 2)
            put("tt", x, 2, 3, encodeImage(solidTile(QColor(255, 0, 0, 90)), "PNG"));
        put("pt", 1, 2, 3, "no JPEG here");
    }

    void SetUp() override
    {
        settings.googleHybridLayer = true;
        settings.googleReliefLayer = true;
        serial = std::make_unique<SerialView>(settings, session);
        writeFixture({root, serial->root});
        for (MapRenderer* r : {renderer.get(), &serial->renderer}) {
            r->setViewSize(QSize(800, 600));
            r->curLon = 0;
            r->curLat = 0;
            r->curZoom = 3;
        }
        renderer->decodeInParallel(4);
    }

    bool drainDecodes() { return waitFor([this] { return renderer->tilesPending() == 0; }); }

    std::unique_ptr<SerialView> serial;
};

TEST_F(MapViewParallelDecode, FinalPictureIsTheSerialOne)
{
    serial->renderer.refresh_screen();
    const QString corrupt = tilePath("o3", 2, 1, 3);
    const QString relief = tilePath("pt", 1, 2, 3);

    renderer->refresh_screen();
    // The redraw has returned without the pictures: their cells are black
    // and come with a later redraw.
    EXPECT_GT(renderer->tilesPending(), 0);
    EXPECT_EQ(pixelOfTile(1, 1, 100, 100), qRgb(0, 0, 0));
    const int first = renderer->redrawCount();

    ASSERT_TRUE(drainDecodes());
    EXPECT_GT(renderer->redrawCount(), first);
    EXPECT_EQ(pixelOfTile(1, 1, 100, 100), colourOf(1, 1, 3).rgb());
    EXPECT_TRUE(renderer->image() == serial->renderer.image());
    // The unreadable PNG went and is queued for download, as the serial
    // view did; the unreadable JPEG stays and is not fetched.
    EXPECT_FALSE(QFileInfo::exists(corrupt));
    EXPECT_TRUE(QFileInfo::exists(relief));
    EXPECT_TRUE(queuedPaths(renderer->tileQueue()).contains(corrupt));
    EXPECT_EQ(queuedPaths(renderer->tileQueue()), queuedPaths(serial->renderer.tileQueue())
                                                      .replaceInStrings(serial->root, root));

    // Everything is in memory now: the next redraw waits for nothing and
    // reads no file again (the broken JPEG included).
    const qint64 decodes = renderer->tileCache().decodes();
    renderer->refresh_screen();
    EXPECT_EQ(renderer->tilesPending(), 0);
    EXPECT_EQ(renderer->tileCache().decodes(), decodes);
    EXPECT_TRUE(renderer->image() == serial->renderer.image());
}

TEST_F(MapViewParallelDecode, ResultsForAViewThatMovedOnAreNotDrawnThere)
{
    // Zoom 3 is asked for, then zoom 4 before any picture has come back;
    // then a pan. Whatever zoom 3 decoded only lands in the cache.
    renderer->refresh_screen();
    renderer->curZoom = 4;
    renderer->refresh_screen();
    renderer->curLon = 40;
    renderer->refresh_screen();
    ASSERT_TRUE(drainDecodes());
    spin(100);  // any late result of the old views

    serial->renderer.curZoom = 4;
    serial->renderer.curLon = 40;
    serial->renderer.refresh_screen();
    EXPECT_TRUE(renderer->image() == serial->renderer.image());
    EXPECT_EQ(renderer->geometry().zoom, 4);
}

TEST_F(MapViewParallelDecode, ACacheSmallerThanTheViewStillEndsWithEveryTile)
{
    // Room for two tiles: the pictures that came back are held for the
    // view until it has drawn them, so it does not decode for ever.
    renderer->tileCache().setCapacity(2 * 256 * 256 * 4);
    serial->renderer.refresh_screen();
    renderer->refresh_screen();
    ASSERT_TRUE(drainDecodes());
    EXPECT_TRUE(renderer->image() == serial->renderer.image());
    EXPECT_LE(renderer->tileCache().bytes(), renderer->tileCache().capacity());
}

TEST_F(MapViewParallelDecode, ShutdownWithDecodesUnderWay)
{
    renderer->refresh_screen();
    renderer->shutdown();
    spin(50);
    EXPECT_EQ(renderer->tilesPending(), 0);
    renderer.reset();  // with results still posted: nothing runs after
    spin(50);
}

TEST(TileDecodePool, AFileReplacedAfterDecodingIsDecodedAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("x1y1.png");
    ASSERT_TRUE(writeBytes(path, encodeImage(solidTile(Qt::red), "PNG")));
    DecodedTileCache cache;
    TileDecodePool pool(cache, 2);
    QList<bool> arrived;  // the `last` flag of every arrival
    QObject::connect(&pool, &TileDecodePool::arrived, [&](bool last) { arrived << last; });

    pool.beginRedraw(QPoint(0, 0));
    EXPECT_EQ(pool.picture(path, QPoint(0, 0)).status, DecodedTileCache::Status::Pending);
    EXPECT_EQ(pool.picture(path, QPoint(0, 0)).status, DecodedTileCache::Status::Pending);
    pool.endRedraw();
    ASSERT_TRUE(waitFor([&] { return arrived.size() == 1; }));
    EXPECT_TRUE(arrived[0]);
    EXPECT_EQ(cache.decodes(), 1);  // asked for twice, decoded once

    // Rewritten (a download): the held picture is not used for the new file.
    ASSERT_TRUE(writeBytes(path + ".new", encodeImage(solidTile(Qt::blue), "PNG")));
    ASSERT_TRUE(QFile::remove(path) && QFile::rename(path + ".new", path));
    pool.beginRedraw(QPoint(0, 0));
    EXPECT_EQ(pool.picture(path, QPoint(0, 0)).status, DecodedTileCache::Status::Pending);
    pool.endRedraw();
    ASSERT_TRUE(waitFor([&] { return arrived.size() == 2; }));
    pool.beginRedraw(QPoint(0, 0));
    const DecodedTileCache::Tile tile = pool.picture(path, QPoint(0, 0));
    ASSERT_EQ(tile.status, DecodedTileCache::Status::Decoded);
    EXPECT_EQ(tile.image.pixel(5, 5), QColor(Qt::blue).rgb());
}

TEST(TileDecodePool, DecodesNoRedrawAsksForAnyMoreAreDroppedUntilAskedForAgain)
{
    QTemporaryDir dir;
    DecodedTileCache cache;
    // The one worker is held inside the decode of an unreadable file, so
    // the other files wait in the queue.
    const QString blocker = dir.filePath("blocker.png");
    ASSERT_TRUE(writeBytes(blocker, "not a picture"));
    QSemaphore entered, release;
    cache.beforeCorruptRemoval = [&](const QString&) {
        entered.release();
        release.acquire();
    };
    QStringList tiles;
    for (int k = 0; k < 3; ++k) {
        tiles << dir.filePath(QStringLiteral("t%1.png").arg(k));
        ASSERT_TRUE(writeBytes(tiles.last(), encodeImage(solidTile(QColor(k * 50, 9, 9)), "PNG")));
    }
    TileDecodePool pool(cache, 1);
    int arrivals = 0;
    QObject::connect(&pool, &TileDecodePool::arrived, [&](bool) { ++arrivals; });

    pool.beginRedraw(QPoint(0, 0));
    EXPECT_EQ(pool.picture(blocker, QPoint(0, 0)).status, DecodedTileCache::Status::Pending);
    ASSERT_TRUE(entered.tryAcquire(1, 10000));
    for (const QString& t : tiles)
        EXPECT_EQ(pool.picture(t, QPoint(3, 3)).status, DecodedTileCache::Status::Pending);
    pool.endRedraw();
    // The view moves on: the next redraw asks for the first tile only.
    pool.beginRedraw(QPoint(0, 0));
    EXPECT_EQ(pool.picture(tiles[0], QPoint(0, 0)).status, DecodedTileCache::Status::Pending);
    pool.endRedraw();
    release.release();
    ASSERT_TRUE(waitFor([&] { return pool.inFlight() == 0; }));
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(pool.waiting(), 0);
    DecodedTileCache::Tile tile;
    EXPECT_TRUE(cache.peek(tiles[0], tile));
    EXPECT_FALSE(cache.peek(tiles[1], tile)) << "decoded for a view that was gone";
    EXPECT_FALSE(cache.peek(tiles[2], tile));
    EXPECT_EQ(cache.decodes(), 1);

    // Asked for again, a dropped file is decoded.
    pool.beginRedraw(QPoint(0, 0));
    EXPECT_EQ(pool.picture(tiles[1], QPoint(0, 0)).status, DecodedTileCache::Status::Pending);
    pool.endRedraw();
    ASSERT_TRUE(waitFor([&] { return pool.waiting() == 0; }));
    EXPECT_TRUE(cache.peek(tiles[1], tile));
    EXPECT_EQ(tile.image.pixel(1, 1), qRgb(50, 9, 9));
}

// The cache weighs its pictures in bytes: many small tiles fit where one
// large one does not, and the least recently used go first.
TEST(DecodedTileCache, EvictsByBytes)
{
    struct Load {
        const char* name;
        int side;   // the picture is side x side, RGB32
        bool kept;  // still in memory after all loads
    };
    // Capacity 300,000 bytes. 256 x 256 weighs 262,144; 128 x 128 weighs
    // 65,536; 32 x 32 weighs 4,096; 512 x 512 (1 MiB) never fits.
    const Load loads[] = {
        {"a", 256, false},  // dropped for "f"
        {"b", 32, true},    {"c", 32, true}, {"d", 32, true}, {"e", 32, true},
        {"huge", 512, false},  // heavier than the whole cache: not kept, nothing dropped for it
        {"f", 128, true},   {"g", 32, true},
    };
    QTemporaryDir dir;
    DecodedTileCache cache(300000);
    qint64 keptBytes = 0;
    for (const Load& l : loads) {
        const QString path = dir.filePath(QLatin1String(l.name) + ".png");
        ASSERT_TRUE(writeBytes(path, encodeImage(solidTile(Qt::green).scaled(l.side, l.side),
                                                 "PNG")));
        ASSERT_EQ(cache.load(path).status, DecodedTileCache::Status::Decoded) << l.name;
        if (l.kept)
            keptBytes += qint64(l.side) * l.side * 4;
    }
    for (const Load& l : loads) {
        DecodedTileCache::Tile tile;
        EXPECT_EQ(cache.peek(dir.filePath(QLatin1String(l.name) + ".png"), tile), l.kept)
            << l.name;
    }
    EXPECT_EQ(cache.bytes(), keptBytes);
    EXPECT_EQ(cache.count(), 6);

    // A smaller capacity drops the least recently used until it fits.
    cache.setCapacity(65536 + 4096);
    DecodedTileCache::Tile tile;
    EXPECT_TRUE(cache.peek(dir.filePath("g.png"), tile));
    EXPECT_TRUE(cache.peek(dir.filePath("f.png"), tile));
    EXPECT_FALSE(cache.peek(dir.filePath("b.png"), tile));
    EXPECT_EQ(cache.bytes(), 65536 + 4096);
}

TEST(DecodedTileCache, AnUndecodableJpegIsReadOnceUntilItChanges)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("k.jpg");
    ASSERT_TRUE(writeBytes(path, "no JPEG here"));
    DecodedTileCache cache;
    DecodedTileCache::Tile tile;
    EXPECT_FALSE(cache.peek(path, tile));
    EXPECT_EQ(cache.load(path).status, DecodedTileCache::Status::Undecodable);
    ASSERT_TRUE(cache.peek(path, tile));
    EXPECT_EQ(tile.status, DecodedTileCache::Status::Undecodable);
    EXPECT_EQ(cache.load(path).status, DecodedTileCache::Status::Undecodable);
    EXPECT_TRUE(QFileInfo::exists(path));

    QImage good(256, 256, QImage::Format_RGB32);
    good.fill(Qt::blue);
    ASSERT_TRUE(writeBytes(path, encodeImage(good, "JPG")));
    EXPECT_FALSE(cache.peek(path, tile));
    EXPECT_EQ(cache.load(path).status, DecodedTileCache::Status::Decoded);
}

// With automatic loading on, the download run starts from the redraw
// after the last decode, so a PNG found unreadable by a worker is fetched
// in the same run; a tile the server never gives is still asked for once.
class MapViewParallelDownload : public MapViewParallelDecode {
protected:
    void SetUp() override
    {
        MapViewParallelDecode::SetUp();
        ASSERT_TRUE(server.isListening());
        QString base = server.url("/").toString();
        base.chop(1);
        settings.osmMapnikUrl = base + "/tiles";
        settings.googleHybridLayer = false;
        settings.googleReliefLayer = false;
        settings.autoLoadTiles = true;
        inet.setTransferTimeout(5000);
        server.setHandler([this](const HttpRequest& r) -> std::optional<HttpReply> {
            if (r.path() == never)
                return HttpReply::bytes("not here", "text/plain", 404);
            return HttpReply::bytes(encodeImage(solidTile(Qt::magenta), "PNG"), "image/png");
        });
    }

    FakeHttpServer server;
    QByteArray never = "/tiles/2/0/3.png";
};

TEST_F(MapViewParallelDownload, UnreadableTileIsFetchedInTheRunAndMissingOnesOnce)
{
    renderer->refresh_screen();
    EXPECT_GT(renderer->tilesPending(), 0);
    EXPECT_FALSE(renderer->downloading());  // not before the decodes are in
    ASSERT_TRUE(waitFor([this] { return server.requestCount("/tiles/2/2/1.png") == 1; }));
    ASSERT_TRUE(waitFor([this] { return !renderer->downloading() && renderer->tilesPending() == 0; },
                        20000));
    spin(300);
    EXPECT_FALSE(renderer->downloading());
    EXPECT_EQ(server.requestCount("/tiles/2/2/1.png"), 1);
    EXPECT_EQ(server.requestCount(never), 1);
    // The fetched tile is shown.
    ASSERT_TRUE(waitFor([this] { return pixelOfTile(2, 1, 50, 50) == QColor(Qt::magenta).rgb(); }));
}

}  // namespace
