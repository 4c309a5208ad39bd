/*
 * Tests the cutting of calibrated pictures into map tiles, from the helper calculations (piece
 * count, tilt, rotation, key colour) up to whole runs of RasterCutter. The runs follow one path:
 * draw a QImage, save it to a temporary folder, calibrate it by the world pixels of its corners,
 * cut it, then read the PNG tiles back. Because the corners come from calc_LonLat with the same
 * base map as the cut, the expected tile numbers are known exactly. Progress, pause and break pass
 * through an observer that records lines and counts events. The last test reads a folder of .map
 * files.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>

#include "map/decoded_tile_cache.h"
#include "map/ozi_map_file.h"
#include "map/projection.h"
#include "map/raster_cut.h"
#include "map/tile_cache.h"
#include "map/tile_names.h"

using namespace corvane;

namespace CORVANE_TU {

constexpr int kBase = 1;  // the Google satellite grid

// Records what the cutter reports. setLastLine overwrites the newest line, so it needs an addLine
// before it; on an empty list there is no last element to replace.
struct Lines : RasterCutObserver {
    QStringList lines;
    int events = 0;
    std::function<void()> onEvents;
    void addLine(const QString& l) override { lines << l; }
    void setLastLine(const QString& l) override { lines.last() = l; }
    void processEvents() override
    {
        // Counted before the callback runs, so onEvents sees 1 during the first call.
        ++events;
        if (onEvents)
            onEvents();
    }
};

// Returns its result through references because ASSERT_TRUE needs a void function. A failure ends
// this helper, not the test that called it.
void lonLatOf(qint64 x, qint64 y, int z, double& lon, double& lat)
{
    ASSERT_TRUE(calc_LonLat(x, y, z, kBase, lon, lat));
}

// A .map file for a picture over world pixels (x1, y1)-(x2, y2) at zoom z.
crd_map calibrate(const QString& image, qint64 x1, qint64 y1, qint64 x2, qint64 y2, int z)
{
    crd_map m;
    double lon1, lat1, lon2, lat2;
    lonLatOf(x1, y1, z, lon1, lat1);
    lonLatOf(x2, y2, z, lon2, lat2);
    // Corners run clockwise from the north-west: NW, NE, SE, SW. The second pixel is exclusive, so
    // x1 + 512 is the first column of the next tile.
    m.lon = {lon1, lon2, lon2, lon1};
    m.lat = {lat1, lat1, lat2, lat2};
    m.path = image;
    return m;
}

QStringList tilesUnder(const QString& root)
{
    QStringList out;
    QDirIterator it(root + "cache/us", QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next().mid(root.size());
    // The iterator promises no order, so the paths are sorted before tests compare them. They are
    // relative to root, which ends in a slash.
    out.sort();
    return out;
}

// Gives each test its own temporary folder, tile cache and line recorder. dir must be declared
// before root, which is initialised from its path.
class RasterCutFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString root = dir.path() + '/';
    DecodedTileCache cache;
    Lines lines;
    RasterCutOptions options()
    {
        RasterCutOptions o;
        o.root = root;
        o.baseMapType = kBase;
        return o;
    }
    QString save(const QImage& img, const QString& name)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(img.save(path));
        return path;
    }
    QImage tile(int x, int y, int z)
    {
        // Reads the file from disk, not from the cache object. A missing tile gives a null image.
        return QImage(tileCachePath(root, "us", z, GetBlockName(x, y, z), "png"));
    }
};

// A tile-aligned 512 x 512 raster at zoom 15: tiles (2k, 2m) to (2k+1, 2m+1).
constexpr int kX = 2 * 5000;
// Both numbers are even so that the four tiles share one parent at zoom 14, tile (5000, 3000).
constexpr int kY = 2 * 3000;

TEST(RasterPieces, Table)
{
    // Either size can force a split: 2000 image pixels over a span of 256 stay whole, 2001 make
    // two pieces and 4001 make four. A span of 2048 gives two pieces even for 9000 image pixels,
    // so the larger image does not raise the count there.
    struct Case {
        qint64 span;
        int image;
        int pieces;
    } cases[] = {
        {1792, 100, 1}, {2048, 100, 2}, {256, 2000, 1}, {256, 2001, 2},
        {256, 5000, 4}, {4100, 100, 4}, {2048, 9000, 2}, {256, 4001, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rasterPieces(c.span, c.image), c.pieces) << c.span << " " << c.image;
}

TEST(RasterAngle, Table)
{
    const qint64 x = qint64(70000) * 256;
    const qint64 y = qint64(40000) * 256;
    // The expected angle is atan2(-dx, dy) in degrees. For (-100, 173) that is atan(100 / 173) =
    // 30.03, and a corner 4 due east of corner 1 gives -90.
    struct Case {
        qint64 dx, dy;  // corner 4 relative to corner 1, pixels at zoom 17
        double angle;
    } cases[] = {
        {0, 300, 0.0},       // north-up
        {-100, 100, 45.0},   // corner 1 east of corner 4: clockwise
        {100, 100, -45.0},
        {-100, 173, 30.03},
        {300, 0, -90.0},
    };
    for (const Case& c : cases) {
        crd_map m;
        double lon, lat;
        lonLatOf(x, y, 17, lon, lat);
        m.lon[0] = lon;
        m.lat[0] = lat;
        lonLatOf(x + c.dx, y + c.dy, 17, lon, lat);
        m.lon[3] = lon;
        m.lat[3] = lat;
        EXPECT_NEAR(rasterAngle(m, kBase), c.angle, 0.01) << c.dx << "," << c.dy;
    }
    // Corners 1 and 4 are both (30, 60), so the left edge has no direction and the angle is not a
    // number.
    crd_map same;
    same.lon = {30, 31, 31, 30};
    same.lat = {60, 60, 59, 60};
    EXPECT_TRUE(std::isnan(rasterAngle(same, kBase)));
}

TEST(RasterRotation, BoundingPictureAndRectangle)
{
    QImage img(100, 50, QImage::Format_ARGB32);
    img.fill(Qt::blue);
    EXPECT_EQ(rotateRaster(img, 90).size(), QSize(50, 100));
    // The turned picture needs (100 + 50) * 0.7071 = 106.07 pixels each way, rounded up to 107.
    EXPECT_EQ(rotateRaster(img, 45).size(), QSize(107, 107));
    const QImage r = rotateRaster(img, 45);
    EXPECT_EQ(qAlpha(r.pixel(0, 0)), 0);  // outside the turned picture
    EXPECT_EQ(r.pixelColor(53, 53).blue(), 255);

    crd_map m;
    m.lon = {10, 12, 11, 9};
    m.lat = {50, 49, 47, 48};
    // A clockwise turn puts corner 1 at the top, 2 at the right, 3 at the bottom and 4 at the
    // left, so the edges are read from those corners: west 9 from corner 4, north 50 from corner
    // 1.
    const GeoRect pos = rasterRect(m, 30);
    EXPECT_EQ(pos.west, 9);
    EXPECT_EQ(pos.north, 50);
    EXPECT_EQ(pos.east, 12);
    EXPECT_EQ(pos.south, 47);
    // The other way round, corner 1 is the west and corner 2 the north. The same data now give
    // west 10 although 9 is the smallest longitude, so the sign of the angle picks the corners,
    // not a search for extremes.
    const GeoRect neg = rasterRect(m, -30);
    EXPECT_EQ(neg.west, 10);
    EXPECT_EQ(neg.north, 49);
    EXPECT_EQ(neg.east, 11);
    EXPECT_EQ(neg.south, 48);
    const GeoRect none = rasterRect(m, 0);
    EXPECT_EQ(none.west, 10);
    EXPECT_EQ(none.south, 47);
}

TEST(RasterKey, AutomaticKeyIsTheCommonestCorner)
{
    QImage img(4, 4, QImage::Format_ARGB32);
    img.fill(Qt::white);
    img.setPixel(3, 3, qRgb(255, 0, 0));
    EXPECT_EQ(autoKeyColour(img), qRgb(255, 255, 255));
    img.setPixel(0, 3, qRgb(255, 0, 0));  // two and two: the first in order wins
    EXPECT_EQ(autoKeyColour(img), qRgb(255, 255, 255));
    // White still fills 13 of the 16 pixels, yet red wins, because the four corners alone have a
    // vote.
    img.setPixel(0, 0, qRgb(0, 0, 9));  // top-left alone, red twice
    EXPECT_EQ(autoKeyColour(img), qRgb(255, 0, 0));
}

TEST_F(RasterCutFixture, CutsExactlyTheTilesOfEachZoom)
{
    QImage img(512, 512, QImage::Format_RGB32);
    img.fill(QColor(250, 220, 10));
    // The square covers 240 to 271 and so straddles the point (256, 256) where the four tiles
    // meet. The temporary painter ends with this statement, before the image is saved.
    QPainter(&img).fillRect(QRect(240, 240, 32, 32), QColor(20, 40, 200));
    const QString png = save(img, "a.png");
    const qint64 x1 = qint64(kX) * 256, y1 = qint64(kY) * 256;
    const crd_map m = calibrate(png, x1, y1, x1 + 512, y1 + 512, 15);
    RasterCutOptions o = options();
    o.zoomFrom = 14;
    o.zoomTo = 15;
    RasterCutter cutter(&cache, o, lines);
    ASSERT_TRUE(cutter.cutRaster(m));
    QStringList expected;
    for (int dx = 0; dx < 2; ++dx)
        for (int dy = 0; dy < 2; ++dy)
            expected << "cache/us/15/" + GetBlockName(kX + dx, kY + dy, 15) + ".png";
    expected << "cache/us/14/" + GetBlockName(kX / 2, kY / 2, 14) + ".png";
    expected.sort();
    EXPECT_EQ(tilesUnder(root), expected) << lines.lines.join("\n").toStdString();
    // The middle of the raster keeps the source colour at 1:1.
    EXPECT_EQ(tile(kX + 1, kY + 1, 15).pixelColor(0, 0), QColor(20, 40, 200));
    EXPECT_EQ(tile(kX, kY, 15).pixelColor(10, 10), QColor(250, 220, 10));
    EXPECT_EQ(tile(kX / 2, kY / 2, 14).pixelColor(128, 128), QColor(20, 40, 200));
    // The text is compared whole, without spaces round the numbers: "processing the raster at zoom
    // 14 (up to 15)". The last line says file 4 of 4, so zoom 15 comes last and the count restarts
    // for each zoom, while written() holds all five tiles.
    EXPECT_TRUE(lines.lines.contains(QStringLiteral("Обработка растра на масштабе:14(до15)")));
    EXPECT_TRUE(lines.lines.last().startsWith(QStringLiteral("Файл4из4  \"")));
    EXPECT_EQ(cutter.written().size(), 5);
}

TEST_F(RasterCutFixture, AutomaticTransparencyClearsWhite)
{
    QImage img(256, 256, QImage::Format_RGB32);
    img.fill(Qt::white);
    // One black corner against three white ones: the key must still be white.
    img.setPixel(255, 255, qRgb(0, 0, 0));
    QPainter(&img).fillRect(QRect(100, 100, 50, 50), Qt::black);
    const qint64 x1 = qint64(kX) * 256, y1 = qint64(kY) * 256;
    const crd_map m = calibrate(save(img, "w.png"), x1, y1, x1 + 256, y1 + 256, 15);
    RasterCutOptions o = options();
    o.zoomFrom = o.zoomTo = 15;
    o.transparency = RasterTransparency::Auto;
    RasterCutter cutter(&cache, o, lines);
    ASSERT_TRUE(cutter.cutRaster(m));
    const QImage t = tile(kX, kY, 15);
    ASSERT_FALSE(t.isNull());
    EXPECT_EQ(qAlpha(t.pixel(10, 10)), 0);
    EXPECT_EQ(t.pixelColor(120, 120), QColor(Qt::black));
}

TEST_F(RasterCutFixture, UserKeyClearsOnlyThatColour)
{
    QImage img(256, 256, QImage::Format_RGB32);
    img.fill(qRgb(255, 0, 0));
    // The lower half differs from the key by one step of red, so a comparison with any tolerance
    // would clear it too.
    QPainter(&img).fillRect(QRect(0, 128, 256, 128), QColor(254, 0, 0));
    const qint64 x1 = qint64(kX) * 256, y1 = qint64(kY) * 256;
    const crd_map m = calibrate(save(img, "r.png"), x1, y1, x1 + 256, y1 + 256, 15);
    RasterCutOptions o = options();
    o.zoomFrom = o.zoomTo = 15;
    o.transparency = RasterTransparency::User;
    o.userKey = qRgb(255, 0, 0);
    RasterCutter cutter(&cache, o, lines);
    ASSERT_TRUE(cutter.cutRaster(m));
    const QImage t = tile(kX, kY, 15);
    EXPECT_EQ(qAlpha(t.pixel(50, 50)), 0);
    EXPECT_EQ(t.pixelColor(50, 200), QColor(254, 0, 0));
}

TEST_F(RasterCutFixture, LaterRasterReplacesUnlessGlued)
{
    QImage left(256, 256, QImage::Format_ARGB32);
    left.fill(Qt::transparent);
    QPainter(&left).fillRect(QRect(0, 0, 128, 256), Qt::green);
    QImage right(256, 256, QImage::Format_ARGB32);
    right.fill(Qt::transparent);
    QPainter(&right).fillRect(QRect(128, 0, 128, 256), Qt::blue);
    const qint64 x1 = qint64(kX) * 256, y1 = qint64(kY) * 256;
    const crd_map a = calibrate(save(left, "left.png"), x1, y1, x1 + 256, y1 + 256, 15);
    const crd_map b = calibrate(save(right, "right.png"), x1, y1, x1 + 256, y1 + 256, 15);
    // One cutter cuts both rasters into the same tile. The second pass starts from the tile the
    // first one left, blue on the right and empty on the left, so the green found at (10, 10) must
    // come from a and outlast b.
    for (bool glue : {false, true}) {
        RasterCutOptions o = options();
        o.zoomFrom = o.zoomTo = 15;
        o.glue = glue;
        RasterCutter cutter(&cache, o, lines);
        ASSERT_TRUE(cutter.cutRaster(a));
        ASSERT_TRUE(cutter.cutRaster(b));
        const QImage t = tile(kX, kY, 15);
        EXPECT_EQ(t.pixelColor(200, 10), QColor(Qt::blue)) << glue;
        if (glue)
            EXPECT_EQ(t.pixelColor(10, 10), QColor(Qt::green));
        else
            EXPECT_EQ(qAlpha(t.pixel(10, 10)), 0);
    }
}

TEST_F(RasterCutFixture, PiecesOfOneRasterMergeInOneTile)
{
    // 2001 pixels across one tile span: two pieces that share the tile.
    QImage img(2002, 64, QImage::Format_RGB32);
    img.fill(Qt::green);
    // The colours change at source column 1001, which falls on tile column 100. The two pixels
    // checked below therefore come from different pieces, and the second piece must not wipe out
    // the first, though this test does not ask for glue.
    QPainter(&img).fillRect(QRect(1001, 0, 1001, 64), Qt::blue);
    const qint64 x1 = qint64(kX) * 256, y1 = qint64(kY) * 256;
    const crd_map m = calibrate(save(img, "wide.png"), x1, y1, x1 + 200, y1 + 64, 15);
    RasterCutOptions o = options();
    o.zoomFrom = o.zoomTo = 15;
    RasterCutter cutter(&cache, o, lines);
    ASSERT_TRUE(cutter.cutRaster(m));
    EXPECT_TRUE(lines.lines.contains(QStringLiteral("Обработка сегмента2из2")));
    const QImage t = tile(kX, kY, 15);
    EXPECT_EQ(t.pixelColor(20, 30), QColor(Qt::green));
    EXPECT_EQ(t.pixelColor(180, 30), QColor(Qt::blue));
}

TEST_F(RasterCutFixture, TiltedRasterCoversItsTurnedRectangle)
{
    QImage img(256, 256, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    // Corner 4 lies 256 pixels south and 256 west of corner 1 at zoom 17: 45 degrees.
    const qint64 x = qint64(4 * kX) * 256, y = qint64(4 * kY) * 256;
    crd_map m;
    // The index counts from zero, so put(3, ...) sets corner 4. Two zooms deeper, tile numbers are
    // four times those of zoom 15, hence 4 * kX.
    auto put = [&](int i, qint64 px, qint64 py) {
        double lon, lat;
        lonLatOf(px, py, 17, lon, lat);
        m.lon[i] = lon;
        m.lat[i] = lat;
    };
    put(0, x + 256, y);
    put(1, x + 512, y + 256);
    put(2, x + 256, y + 512);
    put(3, x, y + 256);
    m.path = save(img, "tilted.png");
    EXPECT_NEAR(rasterAngle(m, kBase), 45.0, 1e-6);
    RasterCutOptions o = options();
    o.zoomFrom = o.zoomTo = 17;
    RasterCutter cutter(&cache, o, lines);
    ASSERT_TRUE(cutter.cutRaster(m));
    EXPECT_TRUE(lines.lines.contains(QStringLiteral("Поворот растра на45градусов")));
    // The bounding square of 512 pixels: tiles x..x+1, y..y+1 of zoom 17.
    EXPECT_EQ(tilesUnder(root).size(), 4);
    const QImage nw = tile(4 * kX, 4 * kY, 17);
    // The diamond's north-west side runs along x + y = 256 within this tile: 5 + 5 lies outside
    // it, 250 + 250 inside.
    EXPECT_EQ(qAlpha(nw.pixel(5, 5)), 0);           // outside the diamond
    EXPECT_EQ(nw.pixelColor(250, 250).green(), 128);  // inside it
}

TEST_F(RasterCutFixture, BreakStopsAtOnceAndPauseWaits)
{
    QImage img(1024, 1024, QImage::Format_RGB32);
    img.fill(Qt::gray);
    const qint64 x1 = qint64(kX) * 256, y1 = qint64(kY) * 256;
    const crd_map m = calibrate(save(img, "big.png"), x1, y1, x1 + 1024, y1 + 1024, 15);
    RasterCutOptions o = options();
    o.zoomFrom = 15;
    o.zoomTo = 16;
    int waits = 0;
    // Pauses at the second tile, goes on after three waits ("Продолжить
    // привязку"), and breaks at the fifth.
    struct Waiting : Lines {
        RasterCutter* cutter = nullptr;
        int* waits = nullptr;
        void waitPaused() override
        {
            if (++*waits == 3)
                cutter->togglePause();
        }
    };
    // The observer needs the cutter and the cutter takes the observer, so the pointer is set after
    // both exist and before cutRaster runs.
    Waiting w;
    w.waits = &waits;
    RasterCutter c2(&cache, o, w);
    w.cutter = &c2;
    w.onEvents = [&] {
        if (w.events == 2)
            c2.togglePause();
        // Events come before a tile is written, so a break at the fifth leaves four of the sixteen
        // tiles of zoom 15, and zoom 16 is not begun. cutRaster reports the break by returning
        // false.
        if (w.events == 5)
            c2.setState(RasterRunState::Break);
    };
    EXPECT_FALSE(c2.cutRaster(m));
    EXPECT_EQ(waits, 3);
    EXPECT_EQ(tilesUnder(root).size(), 4);  // tiles 1 to 4 written, the fifth not
}

TEST(RasterFolder, ListsUsableFilesOnly)
{
    QTemporaryDir dir;
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    img.save(dir.filePath("a.png"));
    MapFileCorners c;
    c.imageName = "a.png";
    c.width = c.height = 8;
    c.lon1 = 30;
    c.lat1 = 60;
    c.lon2 = 31;
    c.lat2 = 59;
    ASSERT_TRUE(writeMapFile(dir.filePath("b.map"), c));
    c.imageName = "missing.png";
    ASSERT_TRUE(writeMapFile(dir.filePath("c.map"), c));
    // The good image name is restored so that d.map has one defect, its corners. With lat2 equal
    // to lat1, corner 4 falls on corner 1 and the tilt is undefined, as in the angle test above.
    c.imageName = "a.png";
    c.lat2 = 60;  // corners 1 and 4 coincide
    ASSERT_TRUE(writeMapFile(dir.filePath("d.map"), c));
    QStringList problems;
    const auto list = readRasterFolder(dir.path(), kBase, &problems);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].fileName, "b.map");
    // One message for c.map and one for d.map; a bad file is reported without hiding the usable
    // one.
    EXPECT_EQ(problems.size(), 2);
}

}  // namespace
