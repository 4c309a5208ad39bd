/*
 * Paints into small in-memory images and reads the pixels back to test colour conversion, the
 * swatch fill and the gradient painter. The gradient tests start from a canvas filled with one
 * marker colour, so a pixel that still holds it was not painted. They end the painter, by scope or
 * by end(), before they read the image. A shared helper then compares the whole canvas with the
 * rect, which catches both gaps inside it and paint that ran over its edge.
 */
#include "shell/drawing.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// The alpha byte is FF because pixel() returns alpha as well and the painted colours are opaque.
// No colour painted in these tests may equal the marker, or a painted pixel would count as
// untouched.
constexpr QRgb kMarker = 0xFF123456;

QImage canvasImage(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(kMarker);
    return image;
}

// Every pixel outside the rect still holds the marker; every pixel inside
// was painted.
void expectOnlyInside(const QImage& image, const QRect& rect)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // An empty rect contains no point, so passing QRect() demands that the whole image is
            // untouched.
            const bool inside = rect.contains(x, y);
            EXPECT_EQ(image.pixel(x, y) == kMarker, !inside) << x << "," << y;
        }
}

TEST(Drawing, BgrColours)
{
    EXPECT_EQ(bgrToColor(0x000000FF), QColor(255, 0, 0));
    // Red sits in the low byte: 0x00FF8040 splits into red 0x40, green 0x80 and blue 0xFF. The
    // next line takes the same colour back, with the top byte zero.
    EXPECT_EQ(bgrToColor(0x00FF8040), QColor(0x40, 0x80, 0xFF));
    EXPECT_EQ(colorToBgr(QColor(0x40, 0x80, 0xFF)), 0x00FF8040u);
    EXPECT_EQ(colorToBgr(QColor(Qt::white)), 0x00FFFFFFu);
    // 0x80000005 is the window colour, 0x8000000F the button face.
    EXPECT_EQ(bgrToColor(0x80000005), QGuiApplication::palette().color(QPalette::Base));
    EXPECT_EQ(bgrToColor(0x8000000F), QGuiApplication::palette().color(QPalette::Button));
}

TEST(Drawing, DrawPicFillsTheSwatch)
{
    QImage image = canvasImage(17, 9);
    draw_pic(image, 0x0000FF00);  // green
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixel(x, y), qRgb(0, 255, 0)) << x << "," << y;
    // A null image has no pixels to compare; the call passes by returning.
    QImage null;
    draw_pic(null, 0);  // nothing to paint on
}

TEST(Drawing, HorizontalGradientRunsFromFirstToLastColour)
{
    QImage image = canvasImage(130, 40);
    // The rect is 101 wide, so right() is 110 and there are 100 steps from the first pixel to the
    // last. Pixel left + 50 is then exactly halfway: 255 * 0.5 = 127.5, cut to 127.
    const QRect rect(10, 5, 101, 20);
    {
        QPainter p(&image);
        DrawGradient(p, rect, {QColor(Qt::black), QColor(Qt::white)}, true);
    }
    expectOnlyInside(image, rect);
    EXPECT_EQ(image.pixel(rect.left(), 10), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(rect.right(), 10), qRgb(255, 255, 255));
    EXPECT_EQ(qRed(image.pixel(rect.left() + 50, 10)), 127);  // Trunc(255 * 0.5)
    // Stops before right() because the body also reads x + 1.
    for (int x = rect.left(); x < rect.right(); ++x) {
        EXPECT_LE(qRed(image.pixel(x, 10)), qRed(image.pixel(x + 1, 10))) << x;
        // Equal top and bottom rows show that the colour depends on x alone.
        EXPECT_EQ(image.pixel(x, rect.top()), image.pixel(x, rect.bottom())) << x;
    }
}

TEST(Drawing, VerticalGradientPassesThroughEveryColour)
{
    QImage image = canvasImage(30, 120);
    // Three colours make two segments, so 100 rows give 50 each: red at y 10, pure green at y 60,
    // and pure blue on the last row, y 109.
    const QRect rect(3, 10, 20, 100);
    {
        QPainter p(&image);
        DrawGradient(p, rect, {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}, false);
    }
    expectOnlyInside(image, rect);
    EXPECT_EQ(image.pixel(10, rect.top()), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(10, rect.top() + 50), qRgb(0, 255, 0));  // segment length 50
    EXPECT_EQ(image.pixel(10, rect.bottom()), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(rect.left(), 40), image.pixel(rect.right(), 40));
}

TEST(Drawing, GradientNeedsTwoColoursAndLeavesCanvasAlone)
{
    QImage image = canvasImage(20, 20);
    QPainter p(&image);
    // Colour, width and style all differ from a default pen, so a pen that was replaced or reset
    // shows up in the comparison below.
    const QPen pen(QColor(Qt::red), 3, Qt::DashLine);
    p.setPen(pen);
    // No colours and a single colour must both throw; reaching the line after the call is itself
    // the failure.
    for (const QVector<QColor>& colours : {QVector<QColor>{}, QVector<QColor>{QColor(Qt::red)}}) {
        try {
            DrawGradient(p, QRect(0, 0, 20, 20), colours, true);
            ADD_FAILURE() << "no error for " << colours.size() << " colours";
        } catch (const GradientError& e) {
            EXPECT_STREQ(e.what(), "Es mussen mindestens zwei Farben angegeben werden.");
        }
    }
    // The same painter must still work after the two refused calls. This rect ends at 11, so pixel
    // (15, 15) would only lose its marker if a refused call had painted its 20 x 20 rect or this
    // one ran over.
    DrawGradient(p, QRect(2, 2, 10, 10), {QColor(Qt::red), QColor(Qt::blue)}, true);
    EXPECT_EQ(p.pen(), pen);  // the caller's pen is kept
    p.end();
    EXPECT_EQ(image.pixel(15, 15), kMarker);
}

TEST(Drawing, RectSmallerThanTheSegmentsStaysInside)
{
    struct Case {
        int size;
        int colours;
        bool horizontal;
    };
    // Segment lengths of 0 and 1, last segments of length 0 and below.
    const Case cases[] = {{3, 6, true}, {2, 6, false}, {1, 2, true}, {1, 5, false},
                          {5, 4, true}, {4, 3, false}, {7, 8, true}};
    for (const Case& c : cases) {
        QImage image = canvasImage(20, 20);
        // The tested size lies along the gradient's direction and the other side stays 8. For {3,
        // 6, true} five segments have to share three columns.
        const QRect rect = c.horizontal ? QRect(5, 4, c.size, 8) : QRect(4, 5, 8, c.size);
        QVector<QColor> colours;
        for (int i = 0; i < c.colours; ++i)
            colours.append(QColor(i * 40, 255 - i * 40, 100));
        {
            QPainter p(&image);
            DrawGradient(p, rect, colours, c.horizontal);
        }
        // Adds the case to the message of a failing pixel, which by itself names only x and y.
        SCOPED_TRACE(testing::Message() << c.size << " px, " << c.colours << " colours");
        expectOnlyInside(image, rect);
    }
    // One line, two colours: a segment without length ends in its end colour.
    QImage image = canvasImage(5, 5);
    {
        QPainter p(&image);
        DrawGradient(p, QRect(2, 0, 1, 5), {QColor(Qt::black), QColor(Qt::white)}, true);
    }
    EXPECT_EQ(image.pixel(2, 2), qRgb(255, 255, 255));
    // An empty rect draws nothing.
    QImage untouched = canvasImage(5, 5);
    {
        QPainter p(&untouched);
        DrawGradient(p, QRect(2, 0, 0, 5), {QColor(Qt::black), QColor(Qt::white)}, true);
    }
    expectOnlyInside(untouched, QRect());
}

}  // namespace
}  // namespace corvane
