// Rubber-band pixel lists and the hit tests of the mouse tools.
#include <gtest/gtest.h>

#include <QImage>
#include <QRandomGenerator>

#include <vector>

#include "map/rubber_band.h"

namespace corvane {
namespace CORVANE_TU {

std::vector<QPoint> pts(std::initializer_list<QPoint> l) { return std::vector<QPoint>(l); }

QImage noiseImage(QSize size, quint32 seed)
{
    QImage img(size, QImage::Format_RGB32);
    QRandomGenerator r(seed);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(x, y, 0xFF000000u | (r.generate() & 0xFFFFFFu));
    return img;
}

TEST(LinePixels, BresenhamFromFirstEndToSecond)
{
    struct Case {
        int x1, y1, x2, y2;
        std::vector<QPoint> expected;
    };
    const Case cases[] = {
        {0, 0, 5, 2, pts({{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}})},
        // Steep: y is the driving axis.
        {0, 0, 2, 5, pts({{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}})},
        // Backwards: from (5, 2) to (0, 0), starting at the first end.
        {5, 2, 0, 0, pts({{5, 2}, {4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}})},
        {3, 3, 3, 6, pts({{3, 3}, {3, 4}, {3, 5}, {3, 6}})},
        {2, 4, 5, 4, pts({{2, 4}, {3, 4}, {4, 4}, {5, 4}})},
        {0, 0, 3, 3, pts({{0, 0}, {1, 1}, {2, 2}, {3, 3}})},
        // Zero length: no pixels at all.
        {4, 4, 4, 4, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(line_pixels(c.x1, c.y1, c.x2, c.y2, QSize(100, 100)), c.expected)
            << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
}

TEST(LinePixels, KeepsOnlyPixelsInsideThePicture)
{
    // A line from outside on the left to inside: only x >= 0 survives.
    const PixelList list = line_pixels(-3, 1, 4, 1, QSize(10, 10));
    EXPECT_EQ(list, pts({{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}));
    // A line wholly outside gives nothing.
    EXPECT_TRUE(line_pixels(20, 20, 30, 25, QSize(10, 10)).empty());
    // The right and bottom edges are outside (0 <= x < W).
    EXPECT_EQ(line_pixels(8, 9, 10, 9, QSize(10, 10)), pts({{8, 9}, {9, 9}}));
}

TEST(RubberBand, CrossingLinesRestoreThePictureBitForBit)
{
    const QImage original = noiseImage(QSize(64, 48), 7);
    QImage picture = original;
    RubberBand band;
    // Three frames of two crossing lines that move, drawn the band's way:
    // restore, save every line, then paint every line.
    const int frames[3][8] = {
        {0, 0, 63, 47, 0, 47, 63, 0},
        {5, 2, 60, 40, 2, 45, 61, 3},
        {-10, 20, 80, 20, 30, -5, 30, 60},  // partly outside the picture
    };
    for (const auto& f : frames) {
        band.restore_line_pixels(picture);
        EXPECT_EQ(picture, original);
        band.rubber_line(picture, f[0], f[1], f[2], f[3], false, 0x0000FF);
        band.rubber_line(picture, f[4], f[5], f[6], f[7], false, 0x0000FF);
        band.rubber_line(picture, f[0], f[1], f[2], f[3], true, 0x0000FF);
        band.rubber_line(picture, f[4], f[5], f[6], f[7], true, 0x0000FF);
        EXPECT_NE(picture, original);
        EXPECT_EQ(picture.pixel(f[0] < 0 ? 0 : f[0], f[1] < 0 ? 0 : f[1]) & 0xFFFFFF, 0xFF0000u)
            << "the band is painted in red (0x0000FF as 0x00BBGGRR)";
    }
    band.restore_line_pixels(picture);
    EXPECT_EQ(picture, original);
    EXPECT_TRUE(band.empty());
}

TEST(RubberBand, RestoringNothingChangesNothingAndDiscardForgets)
{
    const QImage original = noiseImage(QSize(16, 16), 3);
    QImage picture = original;
    RubberBand band;
    band.restore_line_pixels(picture);
    EXPECT_EQ(picture, original);

    band.rubber_line(picture, 1, 1, 1, 1, false, 0);  // zero length: nothing saved
    EXPECT_TRUE(band.empty());

    band.rubber_line(picture, 0, 5, 15, 5, false, 0);
    band.rubber_line(picture, 0, 5, 15, 5, true, 0);
    EXPECT_EQ(band.savedPixels().size(), 16u);
    band.discard();
    band.restore_line_pixels(picture);
    EXPECT_NE(picture, original) << "a discarded band is not put back";
}

TEST(RubberBand, RectangleOutlineOfThePickingBand)
{
    const PixelList list = rectangle_pixels(QPoint(3, 4), QPoint(1, 2));
    // Rows 2..4 at x 1 and 3, then columns 1..3 at y 2 and 4.
    EXPECT_EQ(list, pts({{1, 2}, {3, 2}, {1, 3}, {3, 3}, {1, 4}, {3, 4},
                         {1, 2}, {1, 4}, {2, 2}, {2, 4}, {3, 2}, {3, 4}}));
    // A band whose pixels are saved twice still restores exactly.
    const QImage original = noiseImage(QSize(8, 8), 11);
    QImage picture = original;
    RubberBand band;
    band.save_line_pixels(picture, list);
    RubberBand::paint_line_pixels(picture, list, 0x00FF00);
    EXPECT_EQ(picture.pixel(1, 2) & 0xFFFFFF, 0x00FF00u);
    band.restore_line_pixels(picture);
    EXPECT_EQ(picture, original);
}

TEST(CursorOnLine, ToleranceAroundAHorizontalSegment)
{
    struct Case {
        int px, py;
        bool on;
    };
    const Case cases[] = {
        {5, 3, true}, {5, 4, false}, {5, -3, true}, {5, -4, false},
        {-3, 0, true}, {-4, 0, false}, {13, 0, true}, {14, 0, false}, {0, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CursorOnLine(c.px, c.py, 0, 0, 10, 0, 4), c.on) << c.px << "," << c.py;
}

TEST(CursorOnLine, SlantedAndZeroLengthSegments)
{
    // Along the diagonal (0,0)-(10,10): the point (5,5) is on it, (5,12) is
    // about 4.9 pixels off it.
    EXPECT_TRUE(CursorOnLine(5, 5, 0, 0, 10, 10, 3));
    EXPECT_FALSE(CursorOnLine(5, 12, 0, 0, 10, 10, 4));
    EXPECT_TRUE(CursorOnLine(5, 12, 0, 0, 10, 10, 6));
    // Zero length: the open square of half-side tolerance.
    EXPECT_TRUE(CursorOnLine(7, 7, 5, 5, 5, 5, 3));
    EXPECT_FALSE(CursorOnLine(8, 5, 5, 5, 5, 5, 3));
    // World pixels at zoom 24 do not overflow.
    const qint64 big = 2147483000;
    EXPECT_TRUE(CursorOnLine(big + 50, big + 2, big, big, big + 100, big, 4));
    EXPECT_FALSE(CursorOnLine(big + 50, big + 9, big, big, big + 100, big, 4));
}

std::vector<WorldPixel> square(qint64 x0, qint64 y0, qint64 side)
{
    return {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
}

TEST(PointInRegion, SquareEdgesAndOutside)
{
    const auto sq = square(0, 0, 10);
    struct Case {
        qint64 x, y;
        bool inside;
    };
    const Case cases[] = {
        {5, 5, true}, {15, 5, false}, {5, 10, false}, {5, 0, true}, {-1, 5, false},
        {0, 5, false},  // on the left edge: outside that edge's count
        {10, 5, true},  // right edge: the ray crosses the left edge only
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointInRegion(sq, {c.x, c.y}), c.inside) << c.x << "," << c.y;
    EXPECT_FALSE(PointInRegion({}, {0, 0}));
}

TEST(PointInRegion, ConcavePolygonAndCoordinatesNear2To31)
{
    // A "U": the notch (4..6, 3..10) is outside.
    const std::vector<WorldPixel> u = {{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 3}, {4, 3}, {4, 10}, {0, 10}};
    EXPECT_TRUE(PointInRegion(u, {2, 5}));
    EXPECT_FALSE(PointInRegion(u, {5, 5}));
    EXPECT_TRUE(PointInRegion(u, {8, 8}));

    // World pixels at zoom 24: a thin triangle near the world's far corner
    // whose edge products exceed 32 bits by far.
    const qint64 m = 2147483647;
    const std::vector<WorldPixel> tri = {{m - 3000000, m - 3000000}, {m, m - 2999999}, {m - 1, m}};
    EXPECT_TRUE(PointInRegion(tri, {m - 10, m - 100}));
    EXPECT_FALSE(PointInRegion(tri, {m - 2000000, m - 10}));
    // A polygon spanning the whole world.
    const std::vector<WorldPixel> world = square(0, 0, m);
    EXPECT_TRUE(PointInRegion(world, {m / 2, m / 2}));
    EXPECT_TRUE(PointInRegion(world, {m - 1, 1}));
    EXPECT_FALSE(PointInRegion(world, {m + 1, m / 2}));
    // Negative neighbours of the world (west of the date line) too.
    const std::vector<WorldPixel> across = {{-m, -m}, {m, -m}, {m, m}, {-m, m}};
    EXPECT_TRUE(PointInRegion(across, {0, 0}));
    EXPECT_TRUE(PointInRegion(across, {-m + 1, m - 1}));
}

TEST(PolygonSquare, AreaWhateverTheOrientation)
{
    EXPECT_DOUBLE_EQ(PolygonSquare(square(0, 0, 10)), 100.0);
    std::vector<WorldPixel> cw = square(0, 0, 10);
    std::reverse(cw.begin(), cw.end());
    EXPECT_DOUBLE_EQ(PolygonSquare(cw), 100.0);
    const std::vector<WorldPixel> two = {{0, 0}, {10, 10}};
    EXPECT_DOUBLE_EQ(PolygonSquare(two), 0.0);
    const std::vector<WorldPixel> tri = {{0, 0}, {4, 0}, {0, 3}};
    EXPECT_DOUBLE_EQ(PolygonSquare(tri), 6.0);
    EXPECT_DOUBLE_EQ(PolygonSquare({}), 0.0);
}

TEST(PolygonSquare, LargeWorldPixelPolygonsDoNotOverflow)
{
    const qint64 m = 2147483647;
    // The whole world at zoom 24: m^2 = 4611686014132420609.
    const long double exact = (long double)m * (long double)m;
    EXPECT_DOUBLE_EQ(PolygonSquare(square(0, 0, m)), double(exact));
    // A small square far out: its area must not suffer from the large
    // coordinates.
    EXPECT_DOUBLE_EQ(PolygonSquare(square(m - 1000, m - 1000, 1000)), 1000000.0);
    // Symmetric around the origin, coordinates of both signs.
    const std::vector<WorldPixel> across = {{-m, -m}, {m, -m}, {m, m}, {-m, m}};
    EXPECT_DOUBLE_EQ(PolygonSquare(across), double(4 * exact));
}

}  // namespace
}  // namespace corvane
