// Geometry of the map view, the download queue order and the small drawing
// operations around the view.
#include <gtest/gtest.h>

#include <set>

#include <QPainter>
#include <QRandomGenerator>

#include <cmath>

#include "map/map_drawing.h"
#include "map/star_background.h"
#include "map/tile_queue_order.h"
#include "map/view_geometry.h"

using namespace corvane;

TEST(MapViewGeometry, ViewAroundTheOriginOfTheWorld)
{
    struct Case {
        int zoom;
        qint64 originX, originY;
        int firstColumn, firstRow;
    };
    // zoom 3: a world of 1024 pixels; zoom 4: 2048 pixels.
    const Case cases[] = {{3, 112, 212, 0, 0}, {4, 624, 724, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        const ViewGeometry g = computeViewGeometry(QSize(800, 600), 0, 0, c.zoom, 1);
        EXPECT_EQ(g.cx, 400);
        EXPECT_EQ(g.cy, 300);
        EXPECT_EQ(g.screenOriginX, c.originX);
        EXPECT_EQ(g.screenOriginY, c.originY);
        EXPECT_EQ(g.columns, 4);
        EXPECT_EQ(g.rows, 4);
        EXPECT_EQ(g.firstColumn, c.firstColumn);
        EXPECT_EQ(g.firstRow, c.firstRow);
        EXPECT_EQ(g.tileOffsetX, 112);
        EXPECT_EQ(g.tileOffsetY, 212);
        EXPECT_EQ(g.bigBitmapSize(), QSize(3072, 3072));
        EXPECT_EQ(g.visibleInBig(), QPoint(1024 + 112, 1024 + 212));
        EXPECT_EQ(g.bigOriginX(), c.originX - 1024 - 112);
        // Cell (i, j) shows world pixels from 256 (first + i): its screen
        // position is that world pixel minus the origin.
        for (int i = 0; i < g.columns; ++i)
            EXPECT_EQ(g.cellPosition(i, 1).x(), 256 * (g.firstColumn + i) - g.screenOriginX);
    }
}

TEST(MapViewGeometry, GridCoversThePictureForOddSizesAndOffsets)
{
    // For any size and centre, the grid covers the picture and no more than
    // one tile column or row is spare on each side.
    QRandomGenerator random(7);
    for (int k = 0; k < 200; ++k) {
        const QSize size(1 + int(random.bounded(2000)), 1 + int(random.bounded(1200)));
        const double lon = random.bounded(340.0) - 170.0;
        const double lat = random.bounded(160.0) - 80.0;
        const int zoom = 3 + int(random.bounded(20));
        const ViewGeometry g = computeViewGeometry(size, lon, lat, zoom, k % 2 ? 1 : 6);
        SCOPED_TRACE(QStringLiteral("%1x%2 z%3").arg(size.width()).arg(size.height()).arg(zoom).toStdString());
        const QPoint first = g.cellPosition(0, 0);
        const QPoint last = g.cellPosition(g.columns - 1, g.rows - 1) + QPoint(256, 256);
        EXPECT_LE(first.x(), 0);
        EXPECT_LE(first.y(), 0);
        EXPECT_GT(first.x(), -256);
        EXPECT_GT(first.y(), -256);
        EXPECT_GE(last.x(), size.width());
        EXPECT_GE(last.y(), size.height());
        EXPECT_LT(last.x() - 256, size.width());
        EXPECT_LT(last.y() - 256, size.height());
        // The centre pixel of the picture is the current point.
        EXPECT_EQ(g.screenOriginX + g.cx, g.centre.x);
        EXPECT_EQ(g.screenOriginY + g.cy, g.centre.y);
    }
}

TEST(MapViewGeometry, CurrentPointIsClampedIntoTheWorld)
{
    struct Case {
        double lon, lat, wantLon, wantLat;
    };
    const Case cases[] = {
        {10, 89, 10, 85.051128},
        {-200, -89, -180, -85.051128},
        {181, 0, 180, 0},
        {std::nan(""), std::nan(""), -180, 85.051128},
        {-180, 85.051128, -180, 85.051128},
    };
    for (const Case& c : cases) {
        double lon = c.lon, lat = c.lat;
        clampCenter(lon, lat);
        EXPECT_EQ(lon, c.wantLon);
        EXPECT_EQ(lat, c.wantLat);
    }
}

TEST(MapViewGeometry, TilesOutsideTheWorld)
{
    EXPECT_TRUE(tileInWorld(0, 0, 1));
    EXPECT_FALSE(tileInWorld(1, 0, 1));
    EXPECT_FALSE(tileInWorld(-1, 0, 3));
    EXPECT_FALSE(tileInWorld(0, 4, 3));
    EXPECT_TRUE(tileInWorld(3, 3, 3));
}

TEST(TileQueueOrder, NearestTheCentreCellFirstStable)
{
    // A 5 x 3 grid: the centre cell is (2, 1).
    TileQueue q;
    int n = 0;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 5; ++i)
            q.append(blk{QString::number(n++), QString(), i, j});
    order_tile_queue(q, 5, 3);
    QStringList order;
    for (const blk& b : q)
        order << QStringLiteral("%1,%2").arg(b.column).arg(b.row);
    EXPECT_EQ(order.mid(0, 5), QStringList({"2,1", "2,0", "1,1", "3,1", "2,2"}));
    // Distances never decrease along the queue.
    for (int k = 1; k < q.size(); ++k) {
        auto d = [](const blk& b) { return (b.column - 2) * (b.column - 2) + (b.row - 1) * (b.row - 1); };
        EXPECT_LE(d(q[k - 1]), d(q[k]));
    }
}

TEST(TileQueueOrder, JobsOfOneCellKeepTheirQueueingOrder)
{
    // Base map and overlays of a cell are queued in that order and stay so.
    TileQueue q;
    q.append(blk{"far", "", 0, 0});
    q.append(blk{"base", "", 1, 1});
    q.append(blk{"overlay1", "", 1, 1});
    q.append(blk{"overlay2", "", 1, 1});
    order_tile_queue(q, 3, 3);
    ASSERT_EQ(q.size(), 4);
    EXPECT_EQ(q[0].url, "base");
    EXPECT_EQ(q[1].url, "overlay1");
    EXPECT_EQ(q[2].url, "overlay2");
    EXPECT_EQ(q[3].url, "far");
}

TEST(MapDrawing, DashCodes)
{
    EXPECT_EQ(calc_dash(0), Qt::SolidLine);
    EXPECT_EQ(calc_dash(1), Qt::DashLine);
    EXPECT_EQ(calc_dash(2), Qt::DotLine);
    EXPECT_EQ(calc_dash(3), Qt::DashDotLine);
    EXPECT_EQ(calc_dash(4), Qt::DashDotDotLine);
    EXPECT_EQ(calc_dash(5), Qt::CustomDashLine);
    EXPECT_EQ(calc_dash(6), Qt::CustomDashLine);
    EXPECT_EQ(calc_dash(7), Qt::CustomDashLine);
    EXPECT_EQ(calc_dash(8), Qt::SolidLine);
    EXPECT_EQ(calc_dash(255), Qt::SolidLine);
}

// The eight pen styles of the settings draw eight different lines: no two
// codes share a dash pattern, and only code 0 is solid.
TEST(MapDrawing, EveryOfferedPenStyleDrawsItsOwnPattern)
{
    std::set<QList<qreal>> seen;
    for (int code = 0; code < kPenStyleCount; ++code) {
        QPen pen(Qt::black, 2);
        setDash(pen, quint8(code));
        const QList<qreal> pattern = code == 0 ? QList<qreal>() : pen.dashPattern();
        EXPECT_EQ(pattern.isEmpty(), code == 0) << code;
        EXPECT_TRUE(seen.insert(pattern).second) << "code " << code << " repeats another style";
    }
    // The long dashes are longer than Qt's dash.
    EXPECT_GT(dashPattern(5).front(), QPen(Qt::DashLine).dashPattern().front());
}

TEST(MapDrawing, BigBitmapAllocation)
{
    QImage big;
    ASSERT_TRUE(SetBigBitmapSize(big, 3072, 1536));
    EXPECT_EQ(big.size(), QSize(3072, 1536));
    EXPECT_EQ(big.depth(), 32);
    EXPECT_FALSE(SetBigBitmapSize(big, 0, 10));
    EXPECT_TRUE(big.isNull());
}

TEST(MapDrawing, StarsAreWhitePixelsOnBlack)
{
    struct Case {
        int w, h, stars;
    };
    // Round(w/256) * Round(h/256) * 3, halves to the even neighbour.
    const Case cases[] = {{800, 600, 18}, {640, 384, 12}, {100, 100, 0}, {1920, 1080, 96}};
    for (const Case& c : cases) {
        EXPECT_EQ(starCount(c.w, c.h), c.stars) << c.w << "x" << c.h;
        QImage img(c.w, c.h, QImage::Format_RGB32);
        img.fill(Qt::black);
        QRandomGenerator random(1);
        fill_stars(img, c.w, c.h, random);
        int white = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const QRgb p = img.pixel(x, y);
                ASSERT_TRUE(p == qRgb(0, 0, 0) || p == qRgb(255, 255, 255));
                white += p == qRgb(255, 255, 255);
            }
        EXPECT_GE(white, 0.8 * c.stars);  // a pixel may be hit twice
        EXPECT_LE(white, c.stars);
    }
}

TEST(MapDrawing, PlaceholderGradientFrameAndKey)
{
    QImage img(256, 256, QImage::Format_RGB32);
    img.fill(Qt::black);
    {
        QPainter p(&img);
        drawTilePlaceholder(p, 0, 0, QStringLiteral("tqt"));
    }
    const QColor light = colourFromBgr(kPlaceholderLightBgr);
    const QColor dark = colourFromBgr(kPlaceholderDarkBgr);
    EXPECT_EQ(light, QColor(0xA2, 0xC3, 0xEC));
    auto near = [](QRgb a, QColor b) {
        return qAbs(qRed(a) - b.red()) <= 3 && qAbs(qGreen(a) - b.green()) <= 3
               && qAbs(qBlue(a) - b.blue()) <= 3;
    };
    EXPECT_TRUE(near(img.pixel(20, 1), light));
    EXPECT_TRUE(near(img.pixel(20, 128), dark));
    EXPECT_TRUE(near(img.pixel(20, 254), light));
    // One-pixel frame of the label colour on all four sides.
    const QRgb frame = colourFromBgr(kTileLabelBgr).rgb();
    for (int k : {0, 100, 255}) {
        EXPECT_EQ(img.pixel(k, 0), frame);
        EXPECT_EQ(img.pixel(k, 255), frame);
        EXPECT_EQ(img.pixel(0, k), frame);
        EXPECT_EQ(img.pixel(255, k), frame);
    }
    // The key in white near the middle.
    int white = 0;
    for (int y = 100; y < 156; ++y)
        for (int x = 100; x < 156; ++x)
            white += img.pixel(x, y) == qRgb(255, 255, 255);
    EXPECT_GT(white, 5);
}

TEST(MapDrawing, CornerLabelSitsFivePixelsIn)
{
    QImage img(256, 256, QImage::Format_RGB32);
    img.fill(Qt::black);
    {
        QPainter p(&img);
        p.setPen(Qt::red);
        put_text(p, QStringLiteral("N10 E20"), TextMode::Corner, 0, 0);
    }
    // White text only right of and below (5, 5) minus the outline.
    int whiteInCorner = 0, whiteNear = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            if (img.pixel(x, y) != qRgb(255, 255, 255))
                continue;
            if (x < 5 || y < 5)
                ++whiteInCorner;
            else
                ++whiteNear;
        }
    EXPECT_EQ(whiteInCorner, 0);
    EXPECT_GT(whiteNear, 5);
    EXPECT_EQ(img.pixel(128, 0), qRgb(255, 0, 0));  // frame in the painter's pen
    EXPECT_EQ(img.pixel(128, 128), qRgb(0, 0, 0));  // no fill
}
