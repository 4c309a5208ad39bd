/*
 * Checks the gluing of map tiles into JPEG pictures, from the arithmetic of the plan to files read
 * back from disk. A plan is made from two corners, and a job joins it to a tile painter, optional
 * layers and a progress object, which glueAll uses to write the pictures and their calibration
 * files. The fixture gives each test its own temporary tile cache, so a test first puts tiles
 * there, good or broken, and then glues. The job holds plain pointers, so the painter, layers and
 * progress must outlive the call. The last test lets gdalinfo judge the calibration.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "map/decoded_tile_cache.h"
#include "map/glue.h"
#include "map/ozi_map_file.h"
#include "map/map_drawing.h"
#include "map/map_layers.h"
#include "map/projection.h"
#include "map/tile_cache.h"
#include "map/tile_names.h"
#include "map/tile_sources.h"
#include "shell/numtext.h"
#include "shell/settings.h"
#include "tests/support/test_caps.h"

using namespace corvane;

namespace CORVANE_TU {

const TileSource& osm() { return *tileSourceByCode(u"os"); }

// The middle of tile (x, y) at zoom z on the OSM grid.
void tileMiddle(int x, int y, int z, double& lon, double& lat)
{
    // The middle leaves 128 pixels to each tile edge, so rounding in the conversion to degrees and
    // back cannot pick a neighbour. Column 600 gives pixel 153728. Widening comes before the
    // multiplication, so a large tile number cannot overflow int.
    calc_LonLat(qint64(x) * 256 + 128, qint64(y) * 256 + 128, z, osm().baseMapType, lon, lat);
}

GluePlan planBetween(int x1, int y1, int x2, int y2, int z, bool frag)
{
    double lon1, lat1, lon2, lat2;
    tileMiddle(x1, y1, z, lon1, lat1);
    tileMiddle(x2, y2, z, lon2, lat2);
    GluePlan plan;
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function must return
    // a plan.
    EXPECT_TRUE(makeGluePlan(lon1, lat1, lon2, lat2, z, osm().baseMapType, frag, plan));
    return plan;
}

void writeTile(const QString& path, const QByteArray& bytes)
{
    // Opening a file for writing does not create its folders, so they are made first.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void writePng(const QString& path, QColor colour)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage img(256, 256, QImage::Format_ARGB32);
    img.fill(colour);
    ASSERT_TRUE(img.save(path, "PNG"));
}

// A layer that marks its origin with a dot, to see where the gluing puts it.
class DotLayer : public MapLayer {
public:
    DotLayer() : MapLayer(LayerSlot::Bookmarks) {}
    qint64 worldX = 0, worldY = 0;
    void draw(const LayerCanvas& c) override
    {
        // The subtraction is done in 64 bits and only the small difference is narrowed to int.
        // With the dot at 601 * 256 + 10 and the origin at 600 * 256, x becomes 266.
        c.painter.fillRect(QRect(int(worldX - c.originX), int(worldY - c.originY), 8, 8), Qt::red);
    }
};

class GlueFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Initialised from dir, so it must stay declared after it.
    QString root = dir.path() + '/';
    Settings settings;
    DecodedTileCache cache;
    // Shared by painter() and osmPath(); a plan used with them needs the same zoom, or the tiles
    // written are not the ones looked up.
    static constexpr int z = 11;

    void SetUp() override { settings.baseMapType = quint8(osm().baseMapType); }
    // The layer list is worked out from the settings at this call, so a test that changes the map
    // type must do so first.
    TilePainter painter() { return TilePainter(cache, root, glueTileLayers(settings, z, false)); }
    QString osmPath(int x, int y) { return tileCachePath(root, osm(), x, y, z); }
};

TEST(GluePlanTest, OneTileAreaAsksTheDocumentedQuestion)
{
    const GluePlan plan = planBetween(600, 300, 600, 300, 11, false);
    EXPECT_EQ(plan.columns, 1);
    EXPECT_EQ(plan.rows, 1);
    EXPECT_EQ(glueQuestion(plan), QStringLiteral("Размер изображения составит256x256 (1x1=1блоков). "
                                                 "Приступить к склейке растра?"));
}

// The corners come as north-west first, south-east first, and north-east with south-west. Both end
// tiles count: 604 - 600 + 1 = 5 columns and 307 - 300 + 1 = 8 rows.
TEST(GluePlanTest, SwappedCornersGiveTheSameTiles)
{
    const GluePlan a = planBetween(600, 300, 604, 307, 11, false);
    const GluePlan b = planBetween(604, 307, 600, 300, 11, false);
    const GluePlan c = planBetween(604, 300, 600, 307, 11, false);
    for (const GluePlan& p : {a, b, c}) {
        EXPECT_EQ(p.tx0, 600);
        EXPECT_EQ(p.ty0, 300);
        EXPECT_EQ(p.columns, 5);
        EXPECT_EQ(p.rows, 8);
    }
}

// Rows per part are 400 / columns rounded up, capped at the area's rows; parts are rows /
// rowsPerPart rounded up. For 250 x 6 that is 2 rows and 3 parts. Rounding up lets a part exceed
// 400 tiles: 21 x 20 is 420 and still one part.
TEST(GluePlanTest, PartsCoverTheRowsWithAtMostFourHundredTiles)
{
    struct Case {
        int columns, rows;
        bool frag;
        int parts, rowsPerPart;
    } cases[] = {
        {10, 100, true, 3, 40},   // part 3 covers rows 80 to 119
        {250, 6, true, 3, 2},     // not 4: three parts of two rows cover six rows
        {20, 20, true, 1, 20},
        {21, 20, true, 1, 20},   // ceiling(400 / 21) = 20 rows
        {21, 21, true, 2, 20},
        {3, 5, true, 1, 5},       // never taller than the area
        {10, 100, false, 1, 100},
    };
    for (const Case& c : cases) {
        const GluePlan p = planBetween(100, 100, 100 + c.columns - 1, 100 + c.rows - 1, 12, c.frag);
        EXPECT_EQ(p.columns, c.columns);
        EXPECT_EQ(p.parts, c.parts) << c.columns << "x" << c.rows;
        EXPECT_EQ(p.rowsPerPart, c.rowsPerPart) << c.columns << "x" << c.rows;
        // The last part may reach past the area: 3 parts of 40 rows span 120 rows where 100 were
        // chosen.
        EXPECT_GE(p.parts * p.rowsPerPart, c.rows);
    }
    const GluePlan p = planBetween(100, 100, 109, 199, 12, true);
    // Parts count from 1, so part 3 starts (3 - 1) * 40 = 80 rows down.
    EXPECT_EQ(p.partFirstRow(3), 100 + 80);
}

TEST(GluePlanTest, SpanIsLimitedToTheWorld)
{
    GluePlan p;
    ASSERT_TRUE(makeGluePlan(-179.9, 80, 179.9, -80, 2, osm().baseMapType, false, p));
    EXPECT_EQ(p.columns, 2);
    EXPECT_EQ(p.rows, 2);
}

// The chosen name loses its last character, then gets the part number and the new extension. The
// number is there even for part 1.
TEST(GluePlanTest, PartFileNames)
{
    EXPECT_EQ(gluePartFile("/F/map.jpg", 1), "/F/map.jp1.jpg");
    EXPECT_EQ(gluePartFile("/F/map.jpg", 2), "/F/map.jp2.jpg");
    EXPECT_EQ(gluePartMapFile("/F/map.jpg", 2), "/F/map.jp2.map");
    EXPECT_EQ(gluePartFile("/F/map.jpeg", 1), "/F/map.jpe1.jpg");
}

// The four tiles cover four cases: a good PNG, a PNG that cannot be decoded, an empty file and no
// file at all.
TEST_F(GlueFixture, TilesLayersPlaceholderAndFiles)
{
    writePng(osmPath(600, 300), Qt::green);
    writeTile(osmPath(601, 300), "this is no png");
    writeTile(tileCachePath(root, osm(), 600, 301, z), QByteArray());  // empty file
    DotLayer dot;
    dot.worldX = 601 * 256 + 10;
    dot.worldY = 301 * 256 + 20;
    MapLayers layers;
    layers.add(dot);

    GluePlan plan = planBetween(600, 300, 601, 301, z, false);
    const TilePainter p = painter();
    struct Tiles final : GlueProgress {
        void tileDone() override { ++count; }
        int count = 0;
    } tiles;
    GlueJob job;
    job.plan = plan;
    job.chosen = dir.filePath("map.jpg");
    job.ozi = true;
    job.painter = &p;
    job.layers = &layers;
    job.progress = &tiles;
    QStringList written;
    QString error;
    ASSERT_TRUE(glueAll(job, &written, &error)) << error.toStdString();
    // Tiles that could not be drawn from the cache count as well, so progress reaches the full 2 x
    // 2.
    EXPECT_EQ(tiles.count, 4);
    EXPECT_EQ(written, QStringList({dir.filePath("map.jp1.jpg"), dir.filePath("map.jp1.map")}));

    const QImage out(dir.filePath("map.jp1.jpg"));
    ASSERT_EQ(out.size(), QSize(512, 512));
    const QColor green = out.pixelColor(128, 128);
    EXPECT_LT(green.red(), 20);
    EXPECT_GT(green.green(), 230);
    // The corrupt PNG was deleted so that it is fetched again.
    EXPECT_FALSE(QFile::exists(osmPath(601, 300)));
    // Missing tiles are the placeholder with the tile's key.
    QImage expected(256, 256, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it is filled before the placeholder is drawn over
    // it.
    expected.fill(Qt::black);
    {
        // The inner block ends the painter before the picture's pixels are read.
        QPainter ep(&expected);
        drawTilePlaceholder(ep, 0, 0, GetBlockName(601, 301, z));
    }
    // This point lies clear of the dot, which covers 10 to 17 by 20 to 27 in the same tile. The
    // tolerance of 6 allows for JPEG loss.
    const QColor want = expected.pixelColor(128, 200);
    const QColor got = out.pixelColor(256 + 128, 256 + 200);
    EXPECT_NEAR(got.red(), want.red(), 6);
    EXPECT_NEAR(got.blue(), want.blue(), 6);
    // The vector layer was drawn with the picture's origin.
    const QColor red = out.pixelColor(256 + 14, 256 + 24);
    // The sample is 4 pixels inside the 8 pixel dot; the bounds are loose because JPEG smears
    // colour at such small shapes.
    EXPECT_GT(red.red(), 150);
    EXPECT_LT(red.green(), 120);
}

TEST_F(GlueFixture, CorruptJpegBaseIsSkipped)
{
    settings.baseMapType = quint8(tileSourceByCode(u"rl")->baseMapType);
    const QString jpg = tileCachePath(root, *tileSourceByCode(u"rl"), 600, 300, z);
    writeTile(jpg, "\xff\xd8 broken jpeg");
    GluePlan plan = planBetween(600, 300, 600, 300, z, false);
    // planBetween() uses the OSM grid type, so the plan is switched to the type whose tile was
    // written.
    plan.baseMapType = settings.baseMapType;
    const TilePainter p = painter();
    const QImage picture = glueTilePart(plan, 1, p, nullptr, {});
    ASSERT_EQ(picture.size(), QSize(256, 256));
    EXPECT_TRUE(QFile::exists(jpg)) << "an unreadable JPEG tile is left in the cache";
}

TEST_F(GlueFixture, FragmentsMakeOnePictureAndMapPerPart)
{
    // 400 / 30 rounded up is 14 rows, and 30 / 14 rounded up is 3 parts.
    GluePlan plan = planBetween(600, 300, 629, 329, z, true);  // 30 x 30, 14 rows a part
    ASSERT_EQ(plan.parts, 3);
    const TilePainter p = painter();
    GlueJob job;
    job.plan = plan;
    job.chosen = dir.filePath("map.jpg");
    job.ozi = true;
    job.painter = &p;
    struct StopAfterTwo final : GlueProgress {
        // False after part 2 ends the run early. That still counts as success, and the list holds
        // just the files of the two finished parts.
        bool partDone(int k) override { return k < 2; }
    } stop;
    job.progress = &stop;
    QStringList written;
    ASSERT_TRUE(glueAll(job, &written, nullptr));
    EXPECT_EQ(written, QStringList({dir.filePath("map.jp1.jpg"), dir.filePath("map.jp1.map"),
                                    dir.filePath("map.jp2.jpg"), dir.filePath("map.jp2.map")}));
    // Part 2 starts 14 rows below part 1.
    const MapFileCorners c1 = gluePartCorners(plan, 1, "map.jp1.jpg");
    const MapFileCorners c2 = gluePartCorners(plan, 2, "map.jp2.jpg");
    // The bottom edge of part 1 is the top edge of part 2, so the parts join without gap or
    // overlap.
    EXPECT_DOUBLE_EQ(c1.lat2, c2.lat1);
    EXPECT_EQ(c2.height, 14 * 256);
    EXPECT_EQ(QImage(dir.filePath("map.jp2.jpg")).size(), QSize(30 * 256, 14 * 256));
}

// gdalinfo reads a glued picture with its calibration file.
TEST_F(GlueFixture, InteropGdalReadsTheCalibration)
{
    if (QStandardPaths::findExecutable("gdalinfo").isEmpty())
        GTEST_SKIP() << "gdalinfo (gdal-bin) is not installed";
    const int zz = 16;
    double lon, lat;
    calc_LonLat(qint64(30000) * 256 + 5, qint64(19000) * 256 + 5, zz, osm().baseMapType, lon, lat);
    double lon2, lat2;
    // Columns 30000 to 30002 in a single row give 3 x 1 tiles, the 768 x 256 pixels expected from
    // gdalinfo.
    calc_LonLat(qint64(30002) * 256 + 5, qint64(19000) * 256 + 250, zz, osm().baseMapType, lon2, lat2);
    GluePlan plan;
    ASSERT_TRUE(makeGluePlan(lon, lat, lon2, lat2, zz, osm().baseMapType, false, plan));
    // Built by hand because painter() is tied to the fixture's zoom.
    const TilePainter p(cache, root, glueTileLayers(settings, zz, false));
    GlueJob job;
    job.plan = plan;
    job.chosen = dir.filePath("map.jpg");
    job.ozi = true;
    job.painter = &p;
    ASSERT_TRUE(glueAll(job, nullptr, nullptr));
    const MapFileCorners c = gluePartCorners(plan, 1, "map.jp1.jpg");

    QProcess gdal;
    gdal.start("gdalinfo", {dir.filePath("map.jp1.map")});
    ASSERT_TRUE(gdal.waitForFinished(testCapMs(kHangCapMs)));
    const QString text = QString::fromUtf8(gdal.readAllStandardOutput());
    ASSERT_EQ(gdal.exitCode(), 0) << gdal.readAllStandardError().toStdString();
    EXPECT_TRUE(text.contains("Driver: MAP/")) << text.toStdString();
    EXPECT_TRUE(text.contains("Size is 768, 256")) << text.toStdString();
    EXPECT_TRUE(text.contains("WGS 84")) << text.toStdString();
    auto corner = [&](const QString& name, double& x, double& y) {
        // The optional spaces take in the padding gdalinfo puts around its numbers.
        const QRegularExpression re(name + R"(\s*\(\s*([-0-9.]+),\s*([-0-9.]+)\))");
        const auto m = re.match(text);
        ASSERT_TRUE(m.hasMatch()) << name.toStdString() << "\n" << text.toStdString();
        x = m.captured(1).toDouble();
        y = m.captured(2).toDouble();
    };
    double ulx, uly, lrx, lry;
    corner("Upper Left", ulx, uly);
    corner("Lower Right", lrx, lry);
    // The corner as the Point01 line gives it (degrees and minutes).
    const double lonText = mapDegrees(c.lon1).toDouble() + mapMinutes(c.lon1).toDouble() / 60;
    // The degree and minute texts carry no sign, so the southern latitude is negated here; the
    // assertion below confirms the area is south of the equator.
    const double latText = -(mapDegrees(c.lat1).toDouble() + mapMinutes(c.lat1).toDouble() / 60);
    ASSERT_LT(c.lat1, 0);
    EXPECT_NEAR(ulx, lonText, 1e-7);
    EXPECT_NEAR(uly, latText, 1e-7);
    const double pixLon = (c.lon2 - c.lon1) / c.width;
    const double pixLat = std::abs(c.lat2 - c.lat1) / c.height;
    // The upper left corner is compared with the written text almost exactly, while the lower
    // right one may differ by the size of one pixel.
    EXPECT_NEAR(lrx, c.lon2, pixLon);
    EXPECT_NEAR(lry, c.lat2, pixLat);
}

}  // namespace
