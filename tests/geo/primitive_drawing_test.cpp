// Drawing graphic primitives: the sizes per zoom, the labels along line
// segments, the polygon fills and labels, and a fixture picture for a
// person to look at.
#include "geo/primitive_art.h"
#include "geo/primitive_drawing.h"
#include "map/projection.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace corvane {
namespace CORVANE_TU {

// Also the m2 of the figures built by line() and square(), so at this zoom their stored widths are
// drawn without being halved.
constexpr int kZoom = 15;

// A canvas at zoom 15 whose top-left corner is the world pixel of (30, 50).
PrimitiveCanvas canvasAt(int zoom = kZoom)
{
    // The base map type 1 must match the one set on the canvas below, because the vertices are
    // turned into degrees and back with that value.
    WorldPixel o;
    calc_xy(30.0, 50.0, zoom, 1, o);
    PrimitiveCanvas c;
    c.left = o.x;
    c.top = o.y;
    c.zoom = zoom;
    c.baseMapType = 1;
    c.clip = QRect(0, 0, 400, 300);
    return c;
}

// The longitude and latitude of picture pixel (x, y) of the canvas.
LonLatPoint at(const PrimitiveCanvas& c, double x, double y)
{
    LonLatPoint p;
    // Whole world pixels go in, so that projecting the vertex again should land on the same pixel.
    // The pixel checks below depend on that round trip.
    calc_LonLat(c.left + qint64(std::llround(x)), c.top + qint64(std::llround(y)), c.zoom, c.baseMapType,
                p.lon, p.lat);
    return p;
}

// The size and format are shared by all rendered pictures, so two of them can be compared with ==.
// The white ground stands for "nothing drawn" in the tests.
QImage blank()
{
    QImage img(400, 300, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    return img;
}

QImage render(const Primitive& p, const PrimitiveCanvas& c)
{
    QImage img = blank();
    QPainter painter(&img);
    refresh_grObject(painter, p, c);
    // Ended before the picture is handed out, so no painter is still active on it when it is
    // copied or compared.
    painter.end();
    return img;
}

Primitive line(const PrimitiveCanvas& c, std::initializer_list<QPointF> pts)
{
    Primitive p;
    p.object_type = 2;
    p.m1 = 1;
    p.m2 = 24;
    for (const QPointF& q : pts)
        p.vertices.push_back(at(c, q.x(), q.y()));
    // Contour and fill are the same, so a line is drawn as one stroke unless a test changes one of
    // them.
    p.contour = {200, 0, 0, 0};
    p.fill = {200, 0, 0, 0};
    p.contour_width = 2;
    p.font_size = 12;
    p.m2 = kZoom;
    return p;
}

TEST(PrimitiveSizes, WidthsAndFontsHalvePerLevelBelowTheLastAndStopAtTheirFloors)
{
    Primitive p;
    p.object_type = 2;
    p.m1 = 1;
    p.m2 = 24;
    p.contour_width = 14;
    p.font_size = 12;
    const struct {
        int zoom;
        double width;
        double font;
    } rows[] = {{24, 14, 12}, {23, 7, 8}, {21, 1.75, 8}, {20, 1, 8}, {5, 1, 8}};
    for (const auto& r : rows) {
        const auto s = primitiveSizes(p, r.zoom);
        ASSERT_TRUE(s) << r.zoom;
        EXPECT_DOUBLE_EQ(s->width, r.width) << "zoom " << r.zoom;
        EXPECT_DOUBLE_EQ(s->font, r.font) << "zoom " << r.zoom;
    }
    // 1.75 is drawn 2 wide.
    EXPECT_EQ(std::lround(primitiveSizes(p, 21)->width), 2);
}

TEST(PrimitiveSizes, LinesAndPolygonsShowOnlyInsideTheirZoomRangePointsAlways)
{
    Primitive p;
    p.m1 = 10;
    p.m2 = 16;
    p.contour_width = 2;
    for (quint8 type : {quint8(2), quint8(3)}) {
        p.object_type = type;
        // Both ends of the range are inside it, so the zooms checked are the two limits and the
        // ones just beyond them.
        EXPECT_FALSE(primitiveSizes(p, 9));
        EXPECT_TRUE(primitiveSizes(p, 10));
        EXPECT_TRUE(primitiveSizes(p, 16));
        EXPECT_FALSE(primitiveSizes(p, 17));
    }
    p.object_type = 1;
    // The range is still 10 to 16 here, and 1, 9, 17 and 24 all lie outside it, which shows that
    // points ignore it.
    for (int zoom : {1, 9, 17, 24})
        EXPECT_TRUE(primitiveSizes(p, zoom)) << zoom;
    // A range with m1 above m2 is never drawn.
    p.object_type = 2;
    p.m1 = 18;
    p.m2 = 12;
    // No zoom is both at least 18 and at most 12, so the whole scale is tried.
    for (int zoom = 1; zoom <= 24; ++zoom)
        EXPECT_FALSE(primitiveSizes(p, zoom)) << zoom;
}

TEST(PrimitiveSizes, APolygonOfWidthZeroKeepsNoOutline)
{
    Primitive p;
    p.object_type = 3;
    p.m1 = 1;
    p.m2 = 24;
    p.contour_width = 0;
    // At this zoom a thin line would be raised to width 1. A polygon must keep its 0, because that
    // value means no outline.
    EXPECT_DOUBLE_EQ(primitiveSizes(p, 20)->width, 0);
}

TEST(LineLabels, ASegmentShorterThanTheLabelsDiagonalGetsNone)
{
    const QString text = QStringLiteral("Дорога");
    const QSize box = labelBox(text, 12);
    const double diagonal = std::hypot(box.width(), box.height());
    // The label and the segment are compared as rounded lengths, so the segments are taken 2 below
    // and 3 above the diagonal, where rounding cannot change the answer.
    EXPECT_FALSE(segmentLabel(QPointF(10, 100), QPointF(10 + diagonal - 2, 100), text, 12));
    EXPECT_TRUE(segmentLabel(QPointF(10, 100), QPointF(10 + diagonal + 3, 100), text, 12));
}

TEST(LineLabels, ASegmentSixTimesTheLabelCarriesTheTextThreeTimes)
{
    const QString text = QStringLiteral("Road");
    const QSize box = labelBox(text, 12);
    // Rounded as the placement rounds it, so that the segment lengths below are exact multiples of
    // it.
    const double diagonal = std::round(std::hypot(box.width(), box.height()));
    const auto label = segmentLabel(QPointF(0, 100), QPointF(6 * diagonal, 100), text, 12);
    ASSERT_TRUE(label);
    const QString gap(text.size(), QLatin1Char(' '));
    // A ratio of 6 gives 6 / 2 - 1 = 2 further copies, each led by as many spaces as the text has
    // letters. The shorter segment has a ratio of 2, and repeating starts only above that.
    EXPECT_EQ(label->text, text + gap + text + gap + text);
    // Twice as long: once.
    const auto shorter = segmentLabel(QPointF(0, 100), QPointF(2 * diagonal, 100), text, 12);
    ASSERT_TRUE(shorter);
    EXPECT_EQ(shorter->text, text);
}

TEST(LineLabels, ARightToLeftSegmentIsLabelledReadingLeftToRightFromItsLeftEnd)
{
    const QString text = QStringLiteral("Road");
    const auto ltr = segmentLabel(QPointF(50, 100), QPointF(350, 100), text, 12);
    const auto rtl = segmentLabel(QPointF(350, 100), QPointF(50, 100), text, 12);
    ASSERT_TRUE(ltr);
    ASSERT_TRUE(rtl);
    // The same place and an upright text either way.
    EXPECT_EQ(rtl->anchor, ltr->anchor);
    // An upright label may come out as 0 or as 360 degrees depending on the segment's direction,
    // so the angle is compared after taking off full turns.
    EXPECT_NEAR(std::fmod(rtl->degrees + 360.0, 360.0), 0.0, 1e-9);
    EXPECT_LT(rtl->anchor.x(), 200) << "starts in the left half";
    EXPECT_LT(rtl->anchor.y(), 100) << "above the line";
}

TEST(LineLabels, ALabelOffTheClipIsSkippedUnlessTheFlagIsSet)
{
    PrimitiveCanvas c = canvasAt();
    Primitive p = line(c, {QPointF(20, 150), QPointF(380, 150)});
    p.comment = QStringLiteral("Дорога");
    const QImage onClip = render(p, c);
    // The clip only decides about labels, not about the line itself. With the clip in the corner
    // the picture must therefore equal the one without a comment, not a blank one.
    c.clip = QRect(0, 0, 10, 10);
    const QImage offClip = render(p, c);
    c.labelsEverywhere = true;
    const QImage flagged = render(p, c);
    p.comment.clear();
    c.labelsEverywhere = false;
    const QImage bare = render(p, c);
    EXPECT_NE(onClip, bare) << "the label is drawn";
    EXPECT_EQ(offClip, bare) << "its anchor is off the clip";
    EXPECT_EQ(flagged, onClip) << "the flag labels every segment";
}

TEST(LineDrawing, DifferentColoursDrawACasingWithThePaintInside)
{
    PrimitiveCanvas c = canvasAt();
    Primitive p = line(c, {QPointF(20, 150), QPointF(380, 150)});
    p.contour = {0, 0, 200, 0};
    p.fill = {250, 250, 0, 0};
    p.contour_width = 10;
    const QImage img = render(p, c);
    // The line is 10 wide around y = 150 and covers 145 to 155. The inner stroke is 8 wide and
    // starts at 146, so row 145 is the only one above it that shows the casing.
    EXPECT_EQ(img.pixelColor(200, 150), QColor(250, 250, 0)) << "the inner line";
    EXPECT_EQ(img.pixelColor(200, 145), QColor(0, 0, 200)) << "the casing";
    p.fill = p.contour;
    EXPECT_EQ(render(p, c).pixelColor(200, 150), QColor(0, 0, 200)) << "one colour: drawn once";
}

// A square from (100, 50) to (300, 250), whose middle (200, 150) is the point the fill tests read.
// It has no comment, so no label can cover that pixel.
Primitive square(const PrimitiveCanvas& c, int fill, quint16 width = 2)
{
    Primitive p;
    p.object_type = 3;
    p.m1 = 1;
    p.m2 = kZoom;
    for (QPointF q : {QPointF(100, 50), QPointF(300, 50), QPointF(300, 250), QPointF(100, 250)})
        p.vertices.push_back(at(c, q.x(), q.y()));
    p.contour = {0, 0, 0, 0};
    p.fill = {30, 160, 30, 0};
    p.contour_width = width;
    p.paint_hatch = quint8(fill);
    p.font_size = 12;
    return p;
}

TEST(PolygonDrawing, FillValuesGiveHatchSolidTextureOrNothing)
{
    const QColor contour(0, 0, 0), paint(30, 160, 30);
    // The checks sit at the edges of the ranges: 0 to 52 are hatches drawn as textures, 53 is
    // solid, and 54 to 78 are the pictures, numbered from 54, so 78 gives picture 24. Values
    // outside these give no brush.
    EXPECT_EQ(fillBrush(0, contour, paint).style(), Qt::TexturePattern);
    EXPECT_EQ(fillBrush(52, contour, paint).style(), Qt::TexturePattern);
    EXPECT_EQ(fillBrush(53, contour, paint).style(), Qt::SolidPattern);
    EXPECT_EQ(fillBrush(54, contour, paint).textureImage(), fillTexture(0));
    EXPECT_EQ(fillBrush(78, contour, paint).textureImage(), fillTexture(24));
    EXPECT_EQ(fillBrush(79, contour, paint).style(), Qt::NoBrush);
    EXPECT_EQ(fillBrush(-1, contour, paint).style(), Qt::NoBrush);

    const PrimitiveCanvas c = canvasAt();
    EXPECT_EQ(render(square(c, 53), c).pixelColor(200, 150), paint);
    EXPECT_EQ(render(square(c, 79), c).pixelColor(200, 150), QColor(Qt::white)) << "no fill";
    // A hatch shows both colours inside.
    const QImage hatched = render(square(c, 12), c);
    // Compares two neighbouring pixels of one row, so it needs a hatch whose colour changes
    // between these two columns. Moving the square or choosing another hatch may need other
    // pixels.
    EXPECT_NE(hatched.pixelColor(200, 150), hatched.pixelColor(201, 150));
    // Every hatch differs from the others.
    for (int i = 0; i < kHatchCount; ++i)
        for (int j = i + 1; j < kHatchCount; ++j)
            EXPECT_NE(std::memcmp(hatchPattern(i), hatchPattern(j), 8), 0) << i << " " << j;
}

TEST(PolygonDrawing, WidthZeroHasNoOutline)
{
    const PrimitiveCanvas c = canvasAt();
    EXPECT_EQ(render(square(c, 79, 0), c), blank());
    // The second picture guards the first: it shows that the square is in view and in its zoom
    // range, so the blank one is due to the width alone.
    EXPECT_NE(render(square(c, 79, 2), c), blank());
}

TEST(PolygonLabels, TheLabelHidesOnlyWhenBothHalvesReachTheBox)
{
    const QSize box(40, 10);
    const std::vector<QPointF> big = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
    const auto placed = polygonLabelAt(big, box);
    ASSERT_TRUE(placed);
    // The middle of the polygon is (50, 25); half the box, 20 and 5, taken off gives (30, 20).
    EXPECT_EQ(*placed, QPoint(30, 20));
    // Narrower than half the label, but tall enough: still labelled.
    const std::vector<QPointF> thin = {{0, 0}, {15, 0}, {15, 50}, {0, 50}};
    EXPECT_TRUE(polygonLabelAt(thin, box));
    const std::vector<QPointF> flat = {{0, 0}, {100, 0}, {100, 4}, {0, 4}};
    EXPECT_TRUE(polygonLabelAt(flat, box));
    const std::vector<QPointF> tiny = {{0, 0}, {20, 0}, {20, 5}, {0, 5}};
    // Half the label is 20 by 5, exactly the polygon's size. Reaching the extent already counts,
    // so equality in both directions hides the label.
    EXPECT_FALSE(polygonLabelAt(tiny, box));
}

TEST(PrimitiveDrawing, BadValuesDrawWhatTheyCanAndNeverStop)
{
    const PrimitiveCanvas c = canvasAt();
    Primitive empty;
    empty.object_type = 3;
    empty.m2 = 24;
    EXPECT_EQ(render(empty, c), blank()) << "no vertices";
    Primitive oddPoint = square(c, 0);
    oddPoint.object_type = 1;
    oddPoint.paint_hatch = 255;  // no such symbol
    EXPECT_EQ(render(oddPoint, c), blank());
    Primitive wild = square(c, 200, 65535);
    wild.contour_dash = 99;
    wild.font_size = 65535;
    wild.comment = QStringLiteral("x");
    // Only the absence of an exception is checked; what such values look like is left open.
    EXPECT_NO_THROW(render(wild, c));
    // The solid fill would be plain to see if type 9 were taken for a polygon.
    Primitive unknown = square(c, 53);
    unknown.object_type = 9;
    EXPECT_EQ(render(unknown, c), blank());
}

TEST(PrimitiveDrawing, APointShowsItsSymbolCentredAtEveryZoom)
{
    for (int zoom : {1, 15, 24}) {
        const PrimitiveCanvas c = canvasAt(zoom);
        Primitive p;
        p.object_type = 1;
        // None of the zooms tried lies within 20 to 22, so the symbol appears only if the range is
        // ignored for points.
        p.m1 = 20;
        p.m2 = 22;
        p.paint_hatch = 7;
        p.vertices = {at(c, 200, 150)};
        const QImage img = render(p, c);
        // The symbol is 16 pixels wide and centred on (200, 150), so it starts at 200 - 8 and 150
        // - 8. The expected picture is painted over white as well, because transparent parts must
        // show the ground, and both are brought to one format before comparing.
        EXPECT_EQ(img.copy(192, 142, 16, 16).convertToFormat(QImage::Format_ARGB32),
                  [&] {
                      QImage expect(16, 16, QImage::Format_ARGB32_Premultiplied);
                      expect.fill(Qt::white);
                      QPainter q(&expect);
                      q.drawImage(0, 0, pointSymbol(7));
                      q.end();
                      return expect.convertToFormat(QImage::Format_ARGB32);
                  }())
            << "zoom " << zoom;
    }
}

TEST(PrimitiveArt, NamesAndPicturesAreComplete)
{
    ASSERT_EQ(pointTypeNames().size(), kPointTypeCount);
    EXPECT_EQ(pointTypeNames().front(), QStringLiteral("Airport            "));
    EXPECT_EQ(pointTypeNames().back(), QStringLiteral("Zoo                "));
    // Names are filled up with spaces to one fixed width, so a new name must be padded too.
    for (const QString& n : pointTypeNames())
        EXPECT_EQ(n.size(), kPointNameWidth) << n.toStdString();
    ASSERT_EQ(textureNames().size(), kTextureCount);
    EXPECT_EQ(textureNames().front(), QStringLiteral("Морские водоросли"));
    EXPECT_EQ(textureNames().back(), QStringLiteral("Поваленные ветром деревья"));
    for (int i = 0; i < kPointTypeCount; ++i)
        EXPECT_EQ(pointSymbol(i).size(), QSize(16, 16));
    for (int i = 0; i < kTextureCount; ++i)
        EXPECT_EQ(fillTexture(i).size(), QSize(16, 16));
    // The first index past the end gives a null image, on which drawing relies to skip unknown
    // symbols.
    EXPECT_TRUE(pointSymbol(kPointTypeCount).isNull());
}

// A picture of every fill kind, a cased labelled line and a few point
// symbols, kept in the build folder for a person to look at.
TEST(PrimitiveDrawing, FixturePictureForAPerson)
{
    QImage img(900, 620, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(236, 232, 220));
    QPainter painter(&img);
    PrimitiveCanvas c = canvasAt();
    // The clip must grow with the picture: the road runs to x = 880, and labels starting outside
    // the usual 400 by 300 would be left out.
    c.clip = img.rect();
    for (int fill = 0; fill <= 79; ++fill) {
        // Sixteen squares of 48 pixels to a row, 55 apart. Fill 79 is the last one, in column 15
        // and row 4, at (835, 230), which leaves the space below free for the road and the
        // symbols.
        const double x = 10 + (fill % 16) * 55, y = 10 + (fill / 16) * 55;
        Primitive p;
        p.object_type = 3;
        p.m1 = 1;
        p.m2 = kZoom;
        for (QPointF q : {QPointF(x, y), QPointF(x + 48, y), QPointF(x + 48, y + 48), QPointF(x, y + 48)})
            p.vertices.push_back(at(c, q.x(), q.y()));
        p.contour = {40, 40, 140, 0};
        p.fill = {220, 220, 160, 0};
        p.contour_width = 1;
        p.paint_hatch = quint8(fill);
        p.font_size = 9;
        p.comment = QString::number(fill);
        refresh_grObject(painter, p, c);
    }
    Primitive road = line(c, {QPointF(20, 480), QPointF(300, 440), QPointF(600, 520), QPointF(880, 460)});
    road.contour = {90, 60, 20, 0};
    road.fill = {250, 210, 90, 0};
    road.contour_width = 12;
    road.font_size = 13;
    road.comment = QStringLiteral("Дорога");
    refresh_grObject(painter, road, c);
    for (int i = 0; i < 40; ++i) {
        Primitive pt;
        pt.object_type = 1;
        pt.paint_hatch = quint8(i * 5);
        // Forty symbols 22 pixels apart end at x = 20 + 39 * 22 = 878, inside the picture.
        pt.vertices = {at(c, 20 + i * 22, 580)};
        refresh_grObject(painter, pt, c);
    }
    painter.end();
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("primitives_fixture.png"));
    // The test fails only if the picture cannot be written; its content is judged by eye.
    ASSERT_TRUE(img.save(path)) << path.toStdString();
}

}  // namespace
}  // namespace corvane
