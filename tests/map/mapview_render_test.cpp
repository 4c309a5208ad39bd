// The map redraw into its picture from a tile cache in a temporary data
// root: cached tiles, the lower-zoom fallback, the placeholder, unreadable
// and transparent tiles, the download queue, the overlays, the off-screen
// picture and the decoded-tile cache.
#include "tests/map/mapview_fixture.h"

#include <QPainter>

#include <atomic>
#include <thread>
#include <vector>

#include "map/map_drawing.h"
#include "map/star_background.h"
#include "map/tile_names.h"
#include "map/tile_painter.h"
#include "map/view_geometry.h"
#include "tests/map/test_layer.h"

using namespace corvane;
using corvane::test::FnLayer;
using corvane::test::MapViewFixture;
using corvane::test::solidTile;
using corvane::test::writeBytes;

namespace CORVANE_TU {

// A tile whose every pixel tells where it is: red = u, green = v.
QImage positionTile()
{
    // Blue stays at 77 while red and green carry the position. An exact comparison thus tells a
    // stretched part of this tile from the black fill, and a wrong column or row shows up as a
    // wrong red or green.
    QImage img(256, 256, QImage::Format_RGB32);
    for (int v = 0; v < 256; ++v)
        for (int u = 0; u < 256; ++u)
            img.setPixel(u, v, qRgb(u, v, 77));
    return img;
}

// Compares the three colour channels one by one and ignores alpha. The tolerance is per channel,
// so a shift of 3 in each of red, green and blue still counts as near.
bool near(QRgb a, QColor b, int tolerance = 3)
{
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance
           && qAbs(qBlue(a) - b.blue()) <= tolerance;
}

// The list keeps the order of the queue, and it is a copy, so it stays valid after the next redraw
// has rebuilt the queue.
QStringList queuedUrls(MapRenderer& r)
{
    QStringList urls;
    for (const blk& b : r.tileQueue())
        urls << b.url;
    return urls;
}

class MapViewRender : public MapViewFixture {};

// With the centre at world pixel (512, 512) and a picture of 800 x 600, the left edge is world x
// 112 and the top edge world y 212. Tile (1, 2) therefore starts at screen (144, 300), and its
// last pixel lands at (399, 555), next to the first column of tile (2, 2). Checking both ends of
// one tile and the start of its neighbour catches an offset of a single pixel.
TEST_F(MapViewRender, CachedTileIsDrawnInItsCell)
{
    writeTile("o3", 1, 2, 3, solidTile(Qt::red));
    writeTile("o3", 2, 2, 3, solidTile(Qt::blue));
    renderer->refresh_screen();
    ASSERT_EQ(renderer->image().size(), QSize(800, 600));
    EXPECT_EQ(pixelOfTile(1, 2, 0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(pixelOfTile(1, 2, 255, 255), qRgb(255, 0, 0));
    EXPECT_EQ(pixelOfTile(2, 2, 0, 0), qRgb(0, 0, 255));
    // Centre of the picture is world pixel (512, 512): the corner of tile (2, 2).
    EXPECT_EQ(screenPixel(2, 2, 0, 0), QPoint(400, 300));
}

// The world has 4 x 4 tiles at zoom 3 and a single tile at zoom 1, so each cell takes a 64-pixel
// square of the cached tile. Pixel (130, 17) of tile (2, 1) must show red 128 + 32 = 160 and green
// 64 + 4 = 68. The comparison is exact, so the stretching has to repeat pixels and may not blend
// neighbours.
TEST_F(MapViewRender, LowerZoomTileStretchedWhereTilesAreMissing)
{
    // Only the zoom-1 tile: at zoom 3 each tile shows a quarter of its
    // width, 64 x 64 pixels scaled by 4.
    writeTile("o3", 0, 0, 1, positionTile());
    renderer->refresh_screen();
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            for (QPoint uv : {QPoint(0, 0), QPoint(255, 255), QPoint(130, 17)}) {
                // The outer tiles stick out of the picture: tile (0, 0) starts at screen (-112,
                // -212). Reading a pixel out there would be outside the image, so such samples are
                // skipped.
                if (!QRect(0, 0, 800, 600).contains(screenPixel(x, y, uv.x(), uv.y())))
                    continue;
                SCOPED_TRACE(QStringLiteral("tile %1,%2 at %3,%4").arg(x).arg(y).arg(uv.x()).arg(uv.y()).toStdString());
                EXPECT_EQ(pixelOfTile(x, y, uv.x(), uv.y()),
                          qRgb(64 * x + uv.x() / 4, 64 * y + uv.y() / 4, 77));
            }
}

// At zoom 9 the world is 256 tiles wide, so one tile of it corresponds to one pixel of the zoom-1
// tile, and the colour of a cell equals its own column and row. Longitude 10 gives 190 / 360 * 256
// = 135.1, so the centre column is 135 and red must be 135.
TEST_F(MapViewRender, FallbackUpToEightLevelsThenThePlaceholder)
{
    writeTile("o3", 0, 0, 1, positionTile());
    // Zoom 9 (eight levels down): one pixel of the zoom-1 tile per tile.
    renderer->curZoom = 9;
    renderer->curLon = 10;
    renderer->curLat = 10;
    renderer->refresh_screen();
    {
        const ViewGeometry& g = renderer->geometry();
        const int x = g.centreTileX, y = g.centreTileY;
        EXPECT_EQ(pixelOfTile(x, y, 100, 100), qRgb(x, y, 77));
    }
    // Zoom 10: the zoom-1 tile is nine levels up; the placeholder shows.
    renderer->curZoom = 10;
    // The centre is unchanged and the same zoom-1 file is still in the cache, so the one more
    // level of zoom is what turns the stretched tile into the placeholder.
    renderer->refresh_screen();
    const ViewGeometry& g = renderer->geometry();
    const int x = g.centreTileX, y = g.centreTileY;
    // The placeholder is lighter near its top edge than at half height, hence the samples at rows
    // 2 and 128 with a small tolerance. Pixel column 0 carries the label colour exactly.
    EXPECT_TRUE(near(pixelOfTile(x, y, 5, 2), colourFromBgr(kPlaceholderLightBgr)));
    EXPECT_TRUE(near(pixelOfTile(x, y, 5, 128), colourFromBgr(kPlaceholderDarkBgr)));
    EXPECT_EQ(pixelOfTile(x, y, 0, 100), colourFromBgr(kTileLabelBgr).rgb());
}

// Three levels halve the 256 source pixels three times, which leaves 32 for each cell. Zoom 5 has
// 16 columns, and longitude 45 falls on 225 / 360 * 16 = 10, well within the columns that descend
// from the cached tile.
TEST_F(MapViewRender, ThreeLevelsDownShowsA32PixelPartScaledByEight)
{
    writeTile("o3", 1, 0, 2, positionTile());  // zoom 2, tile (1, 0)
    renderer->curZoom = 5;
    renderer->curLon = 45;
    renderer->curLat = 45;
    renderer->refresh_screen();
    const ViewGeometry& g = renderer->geometry();
    // Every visible tile under the zoom-2 tile (1, 0): columns 8..15, rows 0..7 at zoom 5.
    int checked = 0;
    // The grid is walked by cell index and turned into world tile numbers by adding the first
    // column and row. Cells outside the descendants of the cached tile are skipped, since no tile
    // of a lower zoom is cached for them.
    for (int j = 0; j < g.rows; ++j)
        for (int i = 0; i < g.columns; ++i) {
            const int x = g.firstColumn + i, y = g.firstRow + j;
            if (x < 8 || x > 15 || y < 0 || y > 7)
                continue;
            for (QPoint uv : {QPoint(3, 5), QPoint(250, 129)}) {
                const QPoint s = screenPixel(x, y, uv.x(), uv.y());
                if (!QRect(0, 0, 800, 600).contains(s))
                    continue;
                // For tile (10, 5) and pixel (250, 129) this expects red 32 * 2 + 31 = 95 and
                // green 32 * 5 + 16 = 176. The integer divisions drop the rest, as repeating each
                // source pixel eight times does.
                EXPECT_EQ(renderer->image().pixel(s),
                          qRgb(32 * (x - 8) + uv.x() / 8, 32 * y + uv.y() / 8, 77));
                ++checked;
            }
        }
    // Both loops skip samples that do not apply. Without this count the test would pass even if no
    // sample had been compared.
    EXPECT_GT(checked, 4);
}

// A readable tile and a damaged one stand side by side in the same row, so the test sees both that
// the damaged file goes away and that its neighbour's file and picture are left alone.
TEST_F(MapViewRender, UnreadableTileIsDeletedAndNeverShowsTheTileBefore)
{
    writeTile("o3", 1, 1, 3, solidTile(Qt::red));
    // The bytes begin with the PNG signature, but no valid chunk follows. The file is recognisable
    // as a PNG and still cannot be decoded.
    ASSERT_TRUE(writeBytes(tilePath("o3", 2, 1, 3), "\x89PNG\r\n\x1a\n garbage"));
    renderer->refresh_screen();
    EXPECT_FALSE(QFileInfo::exists(tilePath("o3", 2, 1, 3)));
    EXPECT_TRUE(QFileInfo::exists(tilePath("o3", 1, 1, 3)));
    // The placeholder, not the red tile drawn just before it.
    EXPECT_TRUE(near(pixelOfTile(2, 1, 5, 128), colourFromBgr(kPlaceholderDarkBgr)));
    EXPECT_EQ(pixelOfTile(1, 1, 5, 128), qRgb(255, 0, 0));
    // And it is queued for download again.
    EXPECT_TRUE(queuedUrls(*renderer).contains(urls.tileUrl(source("o3"), 2, 1, 3)));
}

// The counterpart of the damaged PNG: here the file stays, the cell is black instead of showing
// the placeholder, and no download is queued. A change to the handling of unreadable files has to
// keep the two cases apart.
TEST_F(MapViewRender, UnreadableJpegTileIsKeptDrawnEmptyAndNotQueued)
{
    const TileSource& relief = source("rl");
    // The base map is switched to the JPEG source before the redraw, because the renderer picks
    // the source of the base tiles from this setting.
    settings.baseMapType = quint8(relief.baseMapType);
    writeTile("rl", 1, 1, 3, solidTile(Qt::red));
    // These four bytes are how a JPEG file starts, and the rest is plain text, so decoding fails
    // after the type has been recognised.
    ASSERT_TRUE(writeBytes(tilePath("rl", 2, 1, 3), "\xff\xd8\xff\xe0 broken jpeg"));
    renderer->refresh_screen();
    EXPECT_TRUE(QFileInfo::exists(tilePath("rl", 2, 1, 3))) << "a JPEG tile is never deleted";
    EXPECT_EQ(pixelOfTile(2, 1, 5, 128), qRgb(0, 0, 0)) << "drawn empty, not the tile before";
    EXPECT_FALSE(queuedUrls(*renderer).contains(urls.tileUrl(relief, 2, 1, 3)));
    // A second redraw finds it the same way.
    renderer->refresh_screen();
    EXPECT_TRUE(QFileInfo::exists(tilePath("rl", 2, 1, 3)));
}

// A transparent tile counts as present: the cell stays black, with neither the placeholder nor the
// red of its neighbour in it, and nothing is queued for it.
TEST_F(MapViewRender, TransparentTileShowsNoPreviousImagery)
{
    writeTile("o3", 1, 1, 3, solidTile(Qt::red));
    writeTile("o3", 2, 1, 3, solidTile(Qt::transparent));
    renderer->refresh_screen();
    EXPECT_EQ(pixelOfTile(2, 1, 5, 128), qRgb(0, 0, 0));
    // Not queued: the tile is there, only empty.
    EXPECT_FALSE(queuedUrls(*renderer).contains(urls.tileUrl(source("o3"), 2, 1, 3)));
}

// The 800 x 600 view at zoom 3 touches the whole world of 4 x 4 tiles. One tile is in the cache,
// so 15 jobs remain, and the tile holding the centre, (2, 2), has to come first.
TEST_F(MapViewRender, MissingTilesAreQueuedNearestTheCentreFirst)
{
    writeTile("o3", 3, 3, 3, solidTile(Qt::red));
    renderer->refresh_screen();
    const TileQueue& q = renderer->tileQueue();
    ASSERT_EQ(q.size(), 15);
    EXPECT_EQ(q[0].column, 2);
    EXPECT_EQ(q[0].row, 2);
    // The address uses zoom 2 for the view's zoom 3, while the cache path next to it is built with
    // 3. The two numberings differ by one and must not be mixed.
    EXPECT_EQ(q[0].url, QStringLiteral("http://127.0.0.1:9/tiles/2/2/2.png"));
    EXPECT_EQ(q[0].path, tilePath("o3", 2, 2, 3));
    for (const blk& b : q)
        EXPECT_NE(b.path, tilePath("o3", 3, 3, 3));
    // A redraw starts the queue afresh.
    renderer->refresh_screen();
    // The files are still missing, so the same 15 jobs come back. A queue that was added to
    // instead of rebuilt would hold 30.
    EXPECT_EQ(renderer->tileQueue().size(), 15);
}

// At zoom 1 the single tile covers screen x 272 to 527 and y 172 to 427. The rest of the picture
// is outside the world.
TEST_F(MapViewRender, NothingOutsideTheWorldIsDrawnOrQueued)
{
    renderer->curZoom = 1;
    writeTile("o3", 0, 0, 1, solidTile(Qt::green));
    renderer->refresh_screen();
    const QImage& img = renderer->image();
    // The world is one 256-pixel tile in the middle of the 800-pixel picture.
    EXPECT_EQ(img.pixel(400, 300), qRgb(0, 255, 0));
    // One point on each side of the tile. Outside the world a pixel is either the black background
    // or a white star, so both colours are accepted.
    for (QPoint p : {QPoint(10, 300), QPoint(790, 300), QPoint(400, 10), QPoint(400, 590)}) {
        const QRgb c = img.pixel(p);
        EXPECT_TRUE(c == qRgb(0, 0, 0) || c == qRgb(255, 255, 255));
    }
    // The only tile of the world is cached, so a job in the queue could only come from a cell
    // outside the world.
    EXPECT_TRUE(renderer->tileQueue().isEmpty());
}

// One missing tile gives exactly one job, which makes its address and path easy to compare. The
// address counts the zoom from 0, while the cache path takes the view's own zoom 1.
TEST_F(MapViewRender, EachSourceBuildsItsUrlByItsOwnRule)
{
    // Kosmosnimki at zoom 1: the source's rule numbers row 0, whatever the
    // view table said.
    settings.baseMapType = 8;
    settings.kosmosnimkiSatUrl = QStringLiteral("http://ks.example/?x=");
    renderer->curZoom = 1;
    renderer->refresh_screen();
    ASSERT_EQ(renderer->tileQueue().size(), 1);
    EXPECT_EQ(renderer->tileQueue()[0].url, QStringLiteral("http://ks.example/?x=0&y=0&z=0"));
    EXPECT_EQ(renderer->tileQueue()[0].path, tileCachePath(root, source("k1"), 0, 0, 1));
}

// Two redraws of the same missing tiles, differing in the raster layer switch alone. The queue is
// rebuilt by the second redraw, so the addresses have to follow the setting at that time and not
// the one of an earlier redraw.
TEST_F(MapViewRender, SatelliteAddressWithoutServerPartWhileRasterMapsShow)
{
    settings.baseMapType = 1;
    settings.googleSatUrl = QStringLiteral("http://khm.example/kh?v=3&x=");
    renderer->curZoom = 2;
    renderer->refresh_screen();
    const QStringList withS = queuedUrls(*renderer);
    ASSERT_FALSE(withS.isEmpty());
    EXPECT_TRUE(withS.join(' ').contains("&s="));
    settings.rasterLayer = true;
    renderer->refresh_screen();
    const QStringList without = queuedUrls(*renderer);
    // An empty list would let the loop below pass without checking a single address.
    ASSERT_FALSE(without.isEmpty());
    for (const QString& u : without) {
        EXPECT_FALSE(u.contains("&s=")) << u.toStdString();
        EXPECT_TRUE(u.startsWith("http://khm.example/kh?v=3&x=")) << u.toStdString();
    }
}

// Three cases in one redraw: an opaque overlay pixel hides the base, a transparent one lets it
// through, and a cell without its own overlay tile shows the stretched tile of the zoom below.
// Tile (2, 1) at zoom 3 lies under (1, 0) at zoom 2, because both numbers are halved and the rest
// is dropped.
TEST_F(MapViewRender, OverlaysDrawOverTheBaseAndGetTheirOwnFallback)
{
    settings.googleHybridLayer = true;  // tt: PNG overlay, quadtree names
    settings.googleHybridUrl = QStringLiteral("http://mt.example/vt?x=");
    writeTile("o3", 1, 1, 3, solidTile(Qt::red));
    writeTile("o3", 2, 1, 3, solidTile(Qt::red));
    // Overlay: left half blue, right half transparent, on tile (1, 1) only.
    QImage half = solidTile(Qt::transparent);
    // The painter is a temporary that ends with this statement. Painting on the image is therefore
    // finished before it is written to the cache below.
    QPainter(&half).fillRect(0, 0, 128, 256, Qt::blue);
    writeTile("tt", 1, 1, 3, half);
    // And the zoom-2 overlay tile over (2, 1) at zoom 3: (1, 0) at zoom 2.
    writeTile("tt", 1, 0, 2, solidTile(Qt::green));
    renderer->refresh_screen();
    EXPECT_EQ(pixelOfTile(1, 1, 10, 10), qRgb(0, 0, 255));
    EXPECT_EQ(pixelOfTile(1, 1, 200, 10), qRgb(255, 0, 0));
    EXPECT_EQ(pixelOfTile(2, 1, 10, 10), qRgb(0, 255, 0));
    // The missing overlay tile of (2, 1) is queued after its cell's base
    // jobs, with its own cache path.
    bool found = false;
    // Green from the lower zoom is on the screen, yet the real overlay tile must still be asked
    // for. The fallback bridges the gap and does not replace the download.
    for (const blk& b : renderer->tileQueue())
        found = found || b.path == tileCachePath(root, source("tt"), 2, 1, 3);
    EXPECT_TRUE(found);
}

// A vector overlay is not painted from its tiles: a cached file is announced by a signal with its
// source code and path, and a missing one goes to the download queue.
TEST_F(MapViewRender, DataOverlayFilesAreHandedOverOrQueued)
{
    settings.wikimapiaVectorLayer = true;  // w3
    settings.wikimapiaVectorUrl = QStringLiteral("http://wm.example/d?BBOX=");
    ASSERT_TRUE(writeBytes(tileCachePath(root, source("w3"), 2, 2, 3), "<x/>"));
    QStringList handed;
    int starts = 0;
    // The list is emptied at the start of a redraw, so the test also fixes the order of the
    // signals: if redrawStarted came after the files, the list would end up empty. Both slots hold
    // references to locals of this test, so no redraw may run once it has returned.
    QObject::connect(renderer.get(), &MapRenderer::redrawStarted, [&] {
        ++starts;
        handed.clear();
    });
    QObject::connect(renderer.get(), &MapRenderer::overlayFileCached,
                     [&](const QString& code, const QString& path) {
                         handed << code + ":" + QFileInfo(path).fileName();
                     });
    renderer->refresh_screen();
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(handed, QStringList({"w3:x2y2.xml"}));
    // The base tiles are missing too and share the queue, so the jobs of this overlay are picked
    // out by their cache folder. Of the 16 visible cells one has its file, which leaves 15.
    QStringList w3Urls;
    for (const blk& b : renderer->tileQueue())
        if (b.path.contains("/w3/"))
            w3Urls << b.url;
    EXPECT_EQ(w3Urls.size(), 15);
    // The address ends in the bounding box of the tile, not in its column and row. Tile (1, 2)
    // stands for the missing ones here.
    EXPECT_TRUE(w3Urls.contains(QStringLiteral("http://wm.example/d?BBOX=") + tileBoundingBox(1, 2, 3)));
}

// One cell of this layer needs two files, a picture and its points, and the picture is queued
// first. The base tile is cached, so the queue holds these two jobs and nothing else. Their paths
// differ in the extension only, and the folder is the zoom written with two digits.
TEST_F(MapViewRender, PhotoLayerQueuesPictureAndPointsFile)
{
    settings.photoLayer = true;
    settings.photoLayerUrl = QStringLiteral("http://ph.example/p?x=");
    settings.panoramioKmlUrl = QStringLiteral("http://ph.example/kml?bbox=");
    renderer->curZoom = 1;
    writeTile("o3", 0, 0, 1, solidTile(Qt::red));
    renderer->refresh_screen();
    ASSERT_EQ(renderer->tileQueue().size(), 2);
    EXPECT_TRUE(renderer->tileQueue()[0].path.endsWith("/ph/01/t.png"));
    EXPECT_TRUE(renderer->tileQueue()[1].path.endsWith("/ph/01/t.xml"));
    EXPECT_EQ(renderer->tileQueue()[1].url,
              QStringLiteral("http://ph.example/kml?bbox=") + tileBoundingBox(0, 0, 1));
}

// The tile is plain red, so a white pixel inside it can only come from the writing. Counting white
// pixels in a rectangle shows that text is there without depending on the exact shape of the font.
TEST_F(MapViewRender, GridAndBlockNamesAreWrittenOnTiles)
{
    writeTile("o3", 2, 2, 3, solidTile(Qt::red));
    renderer->refresh_screen();
    // Takes a rectangle in pixels of tile (2, 2) and maps each of them to the screen. QRect's
    // bottom and right belong to the rectangle, hence the comparisons with <=, and each match adds
    // 1.
    auto whiteIn = [&](QRect r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += renderer->image().pixel(screenPixel(2, 2, x, y)) == qRgb(255, 255, 255);
        return n;
    };
    // With both switches off the two areas must hold no white at all. Otherwise the counts after
    // switching them on would prove nothing.
    EXPECT_EQ(whiteIn(QRect(5, 5, 100, 12)), 0);
    EXPECT_EQ(whiteIn(QRect(100, 120, 56, 16)), 0);
    settings.showGrid = true;
    renderer->showBlockNames = true;
    renderer->refresh_screen();
    EXPECT_GT(whiteIn(QRect(5, 5, 100, 12)), 10);    // corner coordinates
    EXPECT_GT(whiteIn(QRect(100, 120, 56, 16)), 5);  // quadtree key "tsq"
    EXPECT_EQ(pixelOfTile(2, 2, 0, 100), qRgb(0, 0, 0));  // frame
}

// The text comes from the tile numbers and the layer settings alone, so no tile file is needed.
// Four tiles at zoom 3 are 90 degrees wide each: tile (3, 3) starts at 3 * 90 - 180 = 90 east. The
// rows are not equal in latitude because of the Mercator projection, which gives 66.51326 south at
// three quarters of the height.
TEST_F(MapViewRender, CornerTextIsTheNorthWestCorner)
{
    TileLayers layers;
    layers.zoom = 3;
    layers.baseMapType = 19;
    layers.coordFormat = 1;
    DecodedTileCache cache;
    const TilePainter painter(cache, root, layers);
    EXPECT_EQ(painter.cornerText(2, 2), QStringLiteral("N0° E0°"));
    EXPECT_EQ(painter.cornerText(0, 0), QStringLiteral("N85.051128° W180°"));
    EXPECT_EQ(painter.cornerText(3, 3), QStringLiteral("S66.51326° E90°"));
}

// The view covers a grid of 4 x 4 cells, and the off-screen picture is three grids wide and high:
// 3 * 4 * 256 = 3072. Dragging and zooming out draw from this margin.
TEST_F(MapViewRender, OffScreenPictureHoldsTheViewInItsMiddleThird)
{
    writeTile("o3", 2, 2, 3, solidTile(Qt::red));
    renderer->refresh_screen();
    const QImage& big = renderer->bigBitmap();
    ASSERT_EQ(big.size(), QSize(3072, 3072));
    // The view does not begin at a cell border, so its place in the big picture is asked from the
    // geometry. The samples include the first and last pixel of the view, which catches a shift or
    // a picture copied too short.
    const QPoint at = renderer->geometry().visibleInBig();
    for (QPoint p : {QPoint(0, 0), QPoint(400, 300), QPoint(799, 599), QPoint(500, 400)})
        EXPECT_EQ(big.pixel(at + p), renderer->image().pixel(p));
    EXPECT_EQ(big.pixel(10, 10), colourFromBgr(kPlaceholderLightBgr).rgb());
    EXPECT_EQ(big.pixel(3000, 3000), colourFromBgr(kPlaceholderLightBgr).rgb());

    // A larger view: three times the new grid.
    renderer->setViewSize(QSize(1200, 600));
    renderer->refresh_screen();
    const ViewGeometry& g = renderer->geometry();
    EXPECT_EQ(renderer->bigBitmap().size(), QSize(3 * 256 * g.columns, 3 * 256 * g.rows));
    EXPECT_NE(g.columns, 4);
}

// Two pictures are compared pixel by pixel for each view: the renderer's, and one painted here in
// the plain way with the same cell painter. The views are chosen so that the edge of the world
// crosses the picture in different places.
TEST_F(MapViewRender, ThePictureIsBlackWithTheWorldsCellsPaintedOverIt)
{
    // The redraw fills black only what the world's cells leave free; the
    // picture must still be the one made by filling all of it black and
    // painting every cell of the world over that (stars aside, which only
    // show outside the world). The picture of each view is drawn over one
    // left magenta all over by the redraw before, so a pixel that is
    // neither filled nor painted shows.
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y)
            if (x + y < 2)  // zoom-1 tile (1, 1) missing: the placeholder below it
                writeTile("o3", x, y, 1, solidTile(QColor(40 + 100 * x, 40 + 100 * y, 200)));
    // The gaps are there on purpose, so that cells of different origin meet. At zoom 2 tile (0, 0)
    // is left out, as 0 % 3 is 0, and has to be stretched from the zoom-1 tile.
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            if ((x + y) % 3 != 0)
                writeTile("o3", x, y, 2, solidTile(QColor(30 * x, 30 * y, 90)));
    // Most cells at zoom 3 have no file of their own. Tile (2, 1) is drawn as it is, while its
    // neighbour (3, 1) has to come from zoom 2.
    for (int x = 0; x < 8; x += 2)
        for (int y = 1; y < 8; y += 3)
            writeTile("o3", x, y, 3, positionTile());

    bool prime = false;
    // This layer floods the picture with magenta while the flag is set and does nothing otherwise.
    // It can stay registered for the whole test, and the flag alone separates the preparing redraw
    // from the one that is checked.
    FnLayer magenta(LayerSlot::Center, [&prime](const LayerCanvas& c) {
        if (prime)
            c.painter.fillRect(c.area, Qt::magenta);
    });
    renderer->layers.add(magenta);

    struct Case {
        const char* name;
        QSize size;
        int zoom;
        double lon;
        double lat;
    };
    // At longitude -180 the left half of the picture is outside the world, and in the south-east
    // corner only the upper left quarter is inside. The 100 x 70 view at longitude 179.9 is
    // smaller than a tile and still straddles the east edge.
    const Case cases[] = {
        {"zoom 1: the world inside the picture", QSize(800, 600), 1, 0, 0},
        {"zoom 2 at the west edge", QSize(800, 600), 2, -180, 10},
        {"zoom 2 at the south-east corner", QSize(800, 600), 2, 180, -85.05},
        {"zoom 3 inside the world", QSize(800, 600), 3, 20, 30},
        {"zoom 3 at the north edge, a wide and low view", QSize(1000, 300), 3, -33.3, 85},
        {"zoom 1 in a picture smaller than a tile", QSize(100, 70), 1, 179.9, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The size is set before the magenta redraw, so that the picture flooded with magenta
        // already has the size of the one that is checked.
        renderer->setViewSize(k.size);
        prime = true;
        renderer->refresh_screen();
        // Proves that the preparing redraw really left magenta behind. Without it, a pixel the
        // checked redraw forgot could happen to be black and go unnoticed.
        ASSERT_EQ(renderer->image().pixel(0, 0), QColor(Qt::magenta).rgb());
        prime = false;
        renderer->curZoom = k.zoom;
        renderer->curLon = k.lon;
        renderer->curLat = k.lat;
        renderer->refresh_screen();

        const ViewGeometry& g = renderer->geometry();
        QImage reference(k.size, QImage::Format_RGB32);
        reference.fill(Qt::black);
        {
            // The painter lives in its own block and ends there, before the pixels of the
            // reference are read. The reference uses a decoded-tile cache of its own, so nothing
            // the renderer has kept can leak into it.
            QPainter p(&reference);
            DecodedTileCache cache;
            const TilePainter painter(
                cache, root, TileLayers::fromSettings(settings, k.zoom, OverlayOrder::View, false));
            for (int j = 0; j < g.rows; ++j)
                for (int i = 0; i < g.columns; ++i)
                    if (tileInWorld(g.firstColumn + i, g.firstRow + j, k.zoom))
                        painter.paintCell(p, g.cellPosition(i, j), g.firstColumn + i,
                                          g.firstRow + j, i, j);
        }
        const QImage& image = renderer->image();
        ASSERT_EQ(image.size(), k.size);
        const QRect world = worldCellsOnScreen(g);
        int wrong = 0;
        int stars = 0;
        for (int y = 0; y < k.size.height(); ++y)
            for (int x = 0; x < k.size.width(); ++x) {
                const QRgb got = image.pixel(x, y);
                const QRgb want = reference.pixel(x, y);
                if (got == want)
                    continue;
                // A star is accepted only as pure white, on a pixel expected black, outside the
                // cells of the world. Anything else that differs, magenta included, counts as
                // wrong.
                if (want == qRgb(0, 0, 0) && got == qRgb(255, 255, 255) && !world.contains(x, y))
                    ++stars;
                else if (++wrong <= 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got
                                  << " instead of " << want;
            }
        EXPECT_EQ(wrong, 0);
        // Stars are placed by the renderer and absent from the reference, so their positions are
        // not compared. Their number has an upper bound, which keeps a large white area from
        // passing as stars.
        EXPECT_LE(stars, starCount(k.size.width(), k.size.height()));
    }
}

// The counter of decodes tells what a redraw cost. It must not move when nothing has changed, and
// must rise by exactly one when one file is rewritten.
TEST_F(MapViewRender, SecondRedrawDecodesNothingAndSeesRewrittenFiles)
{
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            writeTile("o3", x, y, 3, solidTile(QColor(40 * x, 40 * y, 9)));
    renderer->refresh_screen();
    const qint64 decodes = renderer->tileCache().decodes();
    EXPECT_GE(decodes, 9);
    renderer->refresh_screen();
    EXPECT_EQ(renderer->tileCache().decodes(), decodes);
    EXPECT_GE(renderer->tileCache().hits(), 9);

    // A file written by someone else is decoded afresh; a deleted one is missing.
    writeTile("o3", 2, 2, 3, solidTile(Qt::yellow));
    // Nobody tells the cache about the two changes: it has to notice by itself that one file is
    // new and the other gone. The deleted tile would otherwise still show its old colour, (40, 80,
    // 9).
    QFile::remove(tilePath("o3", 1, 2, 3));
    renderer->refresh_screen();
    EXPECT_EQ(pixelOfTile(2, 2, 9, 9), qRgb(255, 255, 0));
    EXPECT_NE(pixelOfTile(1, 2, 9, 9), qRgb(40, 80, 9));
    // One decode for the rewritten tile. The deleted one has nothing to decode, no lower zoom is
    // cached for it, and the other tiles are served from memory.
    EXPECT_EQ(renderer->tileCache().decodes(), decodes + 1);
}

// Each of the two flags has to stop the redraw alone, before a picture is even allocated. The last
// redraw shows that a refused one leaves nothing behind that blocks the next.
TEST_F(MapViewRender, BusyOrClosingDrawsNothing)
{
    session.busy = true;
    renderer->refresh_screen();
    EXPECT_EQ(renderer->redrawCount(), 0);
    EXPECT_TRUE(renderer->image().isNull());
    session.busy = false;
    session.closing = true;
    renderer->refresh_screen();
    EXPECT_EQ(renderer->redrawCount(), 0);
    session.closing = false;
    renderer->refresh_screen();
    EXPECT_EQ(renderer->redrawCount(), 1);
}

// The limit is written back to the renderer's own latitude and not just used for the drawing. Code
// that reads curLat afterwards therefore gets a point on the map, in the top row of tiles.
TEST_F(MapViewRender, LatitudeIsClampedAndStaysClamped)
{
    renderer->curLat = 89;
    renderer->refresh_screen();
    EXPECT_EQ(renderer->curLat, 85.051128);
    EXPECT_EQ(renderer->geometry().centreTileY, 0);
}

// Zoom 4 has 8 tiles in each direction, so the centre of the world lies at the corner of tile (4,
// 4). The list holds a single entry: the first redraw, with the buttons off, sent nothing.
TEST_F(MapViewRender, ScrollBarsFollowTheCentreTile)
{
    QList<QPoint> positions;
    QObject::connect(renderer.get(), &MapRenderer::scrollPositionsChanged,
                     [&](int x, int y) { positions << QPoint(x, y); });
    renderer->refresh_screen();
    EXPECT_TRUE(positions.isEmpty());  // scroll buttons off
    settings.scrollButtons = true;
    renderer->curZoom = 4;
    renderer->refresh_screen();
    EXPECT_EQ(positions, QList<QPoint>({QPoint(4, 4)}));
}

// A 256 x 256 tile at 4 bytes a pixel takes 256 * 1024 bytes. Five tiles are loaded into room for
// three, so older entries have to be dropped while each load still returns its picture.
TEST(DecodedTileCache, BoundedByBytesOpaqueTilesWithoutAlpha)
{
    QTemporaryDir dir;
    DecodedTileCache cache(3 * 256 * 1024);  // room for three RGB32 tiles
    QStringList paths;
    for (int k = 0; k < 5; ++k) {
        const QString p = dir.path() + QStringLiteral("/t%1.png").arg(k);
        ASSERT_TRUE(writeBytes(p, corvane::test::encodeImage(solidTile(QColor(k * 40, 0, 0)), "PNG")));
        paths << p;
        EXPECT_EQ(cache.load(p).status, DecodedTileCache::Status::Decoded);
    }
    EXPECT_LE(cache.count(), 3);
    EXPECT_LE(cache.bytes(), cache.capacity());
    EXPECT_EQ(cache.load(dir.path() + "/none.png").status, DecodedTileCache::Status::Missing);
    // Opaque tiles come as RGB32 (also from a PNG with an alpha channel),
    // translucent ones premultiplied.
    EXPECT_EQ(cache.load(paths[0]).image.format(), QImage::Format_RGB32);
    const QString glass = dir.path() + "/glass.png";
    ASSERT_TRUE(writeBytes(glass, corvane::test::encodeImage(solidTile(QColor(0, 0, 255, 100)), "PNG")));
    const QImage g = cache.load(glass).image;
    EXPECT_EQ(g.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(qAlpha(g.pixel(3, 3)), 100);
}

// Four threads load six files through a cache with room for two, while entries are also thrown out
// by hand. The colour of a tile names its file, so a picture returned for the wrong path is
// noticed.
TEST(DecodedTileCache, ConcurrentLookupsAndInvalidations)
{
    QTemporaryDir dir;
    DecodedTileCache cache(2 * 256 * 1024);  // small: entries come and go
    QStringList paths;
    for (int k = 0; k < 6; ++k) {
        paths << dir.path() + QStringLiteral("/c%1.png").arg(k);
        ASSERT_TRUE(writeBytes(paths.last(), corvane::test::encodeImage(solidTile(QColor(k * 30, 5, 5)), "PNG")));
    }
    // The threads only count mistakes, and the one check of the count follows after they have
    // ended. The list of paths is read by all of them and must not change while they run.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 150; ++i) {
                // As 7 leaves 1 when divided by 6, each thread steps through the files one by one,
                // starting at its own number. The threads are thus on different files at the same
                // step and keep pushing out each other's entries.
                const int k = (i * 7 + t) % 6;
                const DecodedTileCache::Tile tile = cache.load(paths[k]);
                if (tile.status != DecodedTileCache::Status::Decoded
                    || tile.image.pixel(1, 1) != qRgb(k * 30, 5, 5))
                    ++wrong;
                // Each thread does this 15 times in its 150 rounds. It throws out the file it will
                // load next, which the following thread loads at the same step.
                if (i % 10 == t)
                    cache.invalidate(paths[(k + 1) % 6]);
            }
        });
    // The threads use the cache, the paths and the counter by reference, so they have to end
    // before the count is read and before these locals go away.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_LE(cache.bytes(), cache.capacity());
}

// Each click has to do three things: store the setting, redraw once and announce the layers once,
// when switching off as well as on. The main refresh adds one redraw and resets the overlay box.
TEST_F(MapViewRender, SwitchesStoreRedrawAndRebuildTheLayerIcons)
{
    int icons = 0, overlayBox = 0;
    QObject::connect(renderer.get(), &MapRenderer::layersChanged, [&] { ++icons; });
    QObject::connect(renderer.get(), &MapRenderer::overlayBoxReset, [&] { ++overlayBox; });
    renderer->chGradClick(true);
    EXPECT_TRUE(settings.showGrid);
    renderer->chVectorClick(true);
    EXPECT_TRUE(settings.showVectorMaps);
    renderer->chVectorClick(false);
    EXPECT_FALSE(settings.showVectorMaps);
    EXPECT_EQ(renderer->redrawCount(), 3);
    EXPECT_EQ(icons, 3);
    renderer->refresh_main_screen();
    EXPECT_EQ(renderer->redrawCount(), 4);
    EXPECT_EQ(overlayBox, 1);
}

// The announcements only ask for a redraw, which comes later from the event loop. That is why the
// count is still 1 right after three of them.
TEST_F(MapViewRender, AChangedTileIsRedrawnSoonFromItsNewFile)
{
    writeTile("o3", 2, 2, 3, solidTile(Qt::red));
    renderer->refresh_screen();
    writeTile("o3", 2, 2, 3, solidTile(Qt::green));
    // Several changes in a row make one redraw.
    renderer->tileChanged(tilePath("o3", 2, 2, 3));
    renderer->tileChanged(tilePath("o3", 2, 2, 3));
    renderer->tileChanged(tilePath("o3", 1, 2, 3));
    EXPECT_EQ(renderer->redrawCount(), 1);
    ASSERT_TRUE(corvane::test::waitFor([this] { return renderer->redrawCount() == 2; }));
    // Waits for twice the collecting time after the first redraw, long enough for a second one to
    // show if the three announcements had not been merged.
    corvane::test::spin(2 * MapRenderer::kRefreshCoalesceMs);
    EXPECT_EQ(renderer->redrawCount(), 2);
    EXPECT_EQ(pixelOfTile(2, 2, 9, 9), qRgb(0, 255, 0));
}

}  // namespace
