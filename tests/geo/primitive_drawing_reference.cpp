// The drawing of the stored primitives as it was before the layer kept its
// label pictures and culled by bounding box: the reference the new drawing
// is compared with pixel for pixel. Kept as it was; do not speed it up.
#include "tests/geo/vector_drawing_reference.h"

#include "geo/primitive_art.h"
#include "map/projection.h"
#include "shell/numtext.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace corvane::reference {

namespace {

// The size is held at 1 to 4000 because Qt accepts only pixel sizes above zero. A label rounded to
// size 0 is drawn 1 pixel high instead of in a size Qt refused.
QFont old_labelFont(int pixels)
{
    QFont font(primitiveFontFamily());
    font.setPixelSize(std::clamp(pixels, 1, 4000));
    return font;
}

constexpr double kPi = 3.14159265358979323846;

// The outline of a label laid out at (0, 0): the same few labels come back
// on every redraw, so the outlines are kept per thread.
static const QPainterPath& old_labelPath(const QString& text, int font)
{
    // One kept outline with the two values it was made from. Family and style are not part of the
    // key, so only fonts made by old_labelFont may use the cache.
    struct Cached {
        QString text;
        int font;
        QPainterPath path;
    };
    // Each thread searches its own list, so no lock is needed. The returned reference points into
    // this vector, and a later call may move or overwrite the entry, so callers finish with it or
    // copy it before asking for another label.
    thread_local std::vector<Cached> cache;
    thread_local size_t next = 0;
    for (const Cached& c : cache)
        if (c.font == font && c.text == text)
            return c.path;
    QPainterPath path;
    path.addText(0, 0, old_labelFont(font), text);
    constexpr size_t kKept = 512;
    if (cache.size() < kKept) {
        cache.push_back(Cached{text, font, path});
        return cache.back().path;
    }
    // Once 512 outlines are held, the slots are overwritten in turn. The index moves before it is
    // used, so the first one replaced is slot 1, and slot 0 follows slot 511.
    next = (next + 1) % kKept;
    cache[next] = Cached{text, font, path};
    return cache[next].path;
}

// Measures the turned outline itself, not its upright box turned, and rounds both sides up to
// whole pixels. An outline 30 by 10 turned by 90 degrees gives about 10 by 30. Spaces have no
// outline, so those at the ends add nothing.
QSize old_labelBox(const QString& text, int font, double degrees)
{
    const QPainterPath& path = old_labelPath(text, font);
    const QRectF r = degrees == 0 ? path.boundingRect() : QTransform().rotate(degrees).map(path).boundingRect();
    return QSize(int(std::ceil(r.width())), int(std::ceil(r.height())));
}

std::optional<SegmentLabel> old_segmentLabel(QPointF p1, QPointF p2, const QString& comment, double f)
{
    if (comment.isEmpty())
        return std::nullopt;
    const double x1 = p1.x(), y1 = p1.y(), x2 = p2.x(), y2 = p2.y();
    // The angle points from p2 to p1. If p2 is the left end that already reads left to right;
    // otherwise half a turn is added and p1 is the start. From (0, 100) to (300, 100) atan2 gives
    // pi, which becomes 360 degrees; the same segment backwards gives 0. A vertical segment takes
    // the second branch and reads from p1 to p2.
    double a = std::atan2(y1 - y2, x1 - x2);
    QPointF anchor;
    if (x2 < x1) {
        anchor = p2;
    } else {
        anchor = p1;
        a += kPi;
    }
    const double degrees = a * 180 / kPi;
    const int font = int(Round(f));
    QString t = comment;
    QSize box = old_labelBox(t, font, degrees);
    qint64 d = Round(std::sqrt(double(box.width()) * box.width() + double(box.height()) * box.height()));
    const qint64 l = Round(std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2)));
    if (d >= l)
        return std::nullopt;
    // k tells how many label diagonals fit the segment. With a box of 40 by 10, d is 41, and a
    // length of 300 gives k = 7, so 7 / 2 - 1 = 2 copies are added and the text stands three
    // times. At k = 3 the integer division leaves no copy to add. The box must be measured again
    // afterwards, or the longer text would not be centred.
    const qint64 k = Round(double(l) / double(d));
    if (k > 2) {
        const QString copy = QString(comment.size(), QLatin1Char(' ')) + comment;
        for (qint64 i = 0; i < k / 2 - 1; ++i)
            t += copy;
        box = old_labelBox(t, font, degrees);
        d = Round(std::sqrt(double(box.width()) * box.width() + double(box.height()) * box.height()));
    }
    // The distance from the left end to the start of the text, which centres it: a length of 300
    // and a diagonal of 100 give 100.
    const double s = double(Round(double(l) / 2 - double(d) / 2));
    double x = double(Round(std::cos(a) * s + anchor.x()));
    double y = double(Round(std::sin(a) * s + anchor.y()));
    // Moves the start square to the segment by 0.7 of the font size, upwards for a level line.
    // With f = 12 that is 8.4, so a line at y = 100 gets its label's top at 92. The text is later
    // drawn downwards from this point.
    x = double(Round(x - std::cos(a + kPi / 2) * 0.7 * f));
    y = double(Round(y - std::sin(a + kPi / 2) * 0.7 * f));
    return SegmentLabel{t, QPoint(int(x), int(y)), degrees};
}

std::optional<QPoint> old_polygonLabelAt(std::span<const QPointF> points, QSize box)
{
    if (points.empty())
        return std::nullopt;
    double minX = points[0].x(), maxX = minX, minY = points[0].y(), maxY = minY;
    for (const QPointF& p : points) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    const double w = box.width(), h = box.height();
    // The label is dropped only when half of it reaches the polygon's extent in both directions.
    // One roomy direction is enough to keep it, even if the text then sticks out in the other.
    if (w / 2 >= maxX - minX && h / 2 >= maxY - minY)
        return std::nullopt;
    return QPoint(int(Round(minX + (maxX - minX) / 2 - w / 2)), int(Round(minY + (maxY - minY) / 2 - h / 2)));
}

void old_draw_shadowed_text(QPainter& canvas, const QString& text, const QFont& font, int x, int y)
{
    // (x, y) is the top left of the text's line, as a string drawn at a point.
    QPainterPath path;
    // The cache holds only plain outlines in the primitives' own family, so any other font builds
    // its path afresh. Both paths have their origin on the baseline, and adding the ascent makes y
    // the top of the line.
    if (font.pixelSize() > 0 && font.family() == primitiveFontFamily() && !font.bold() && !font.italic()) {
        path = old_labelPath(text, font.pixelSize()).translated(0, QFontMetricsF(font).ascent());
    } else {
        path.addText(0, QFontMetricsF(font).ascent(), font, text);
    }
    canvas.save();
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(QColor(0, 0, 0));
    // The black copy lies one pixel up and to the left and must come first, so that the white text
    // covers all but its edge.
    canvas.drawPath(path.translated(x - 1, y - 1));
    canvas.setBrush(QColor(255, 255, 255));
    canvas.drawPath(path.translated(x, y));
    canvas.restore();
}

std::vector<QPointF> old_picturePoints(const Primitive& p, const PrimitiveCanvas& c)
{
    std::vector<QPointF> out;
    out.reserve(p.vertices.size());
    for (const LonLatPoint& v : p.vertices) {
        WorldPixel w;
        calc_xy(v.lon, v.lat, c.zoom, c.baseMapType, w);
        // The canvas origin is subtracted before the conversion to double, so the picture
        // coordinates stay small even where world pixels are large.
        out.emplace_back(double(w.x - c.left), double(w.y - c.top));
    }
    return out;
}

void old_drawPoint(QPainter& canvas, const Primitive& p, const PrimitiveCanvas& c)
{
    const QImage symbol = pointSymbol(p.paint_hatch);
    if (symbol.isNull() || p.vertices.empty())
        return;
    const std::vector<QPointF> pts = old_picturePoints(p, c);
    // Half of a 16 pixel symbol is taken off to centre it on the first vertex. Rounding first puts
    // it on whole pixels, so it is not smeared by smoothing.
    canvas.drawImage(QPointF(std::round(pts[0].x()) - 8, std::round(pts[0].y()) - 8), symbol);
}

// Text under a rotation about its anchor.
void old_drawRotatedLabel(QPainter& canvas, const SegmentLabel& label, const QFont& font)
{
    canvas.save();
    // Moving comes before turning: the rotation then acts about the anchor, and the text can be
    // drawn at (0, 0). In the other order the anchor itself would be swung round the picture's
    // corner.
    canvas.translate(label.anchor);
    canvas.rotate(label.degrees);
    old_draw_shadowed_text(canvas, label.text, font, 0, 0);
    canvas.restore();
}

bool old_onscreen(const QPoint& p, const QRect& clip)
{
    return p.x() >= clip.left() && p.x() < clip.left() + clip.width() && p.y() >= clip.top() &&
           p.y() < clip.top() + clip.height();
}

void old_drawLine(QPainter& canvas, const Primitive& p, const PrimitiveCanvas& c, const PrimitiveSizes& s)
{
    const std::vector<QPointF> pts = old_picturePoints(p, c);
    if (pts.empty())
        return;
    const QColor contour = primitiveColour(p.contour);
    const QColor paint = primitiveColour(p.fill);
    // Two colours need two strokes: the contour at full width, then the paint 2 pixels narrower,
    // which leaves one pixel of contour on each side. A width of 10 gives an inner line of 8. The
    // dash goes to the inner stroke only, so the contour colour fills its gaps.
    const bool casing = s.width > 1 && contour != paint;
    const double w = double(Round(s.width));
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(primitivePen(contour, w, casing ? 0 : p.contour_dash));
    canvas.drawPolyline(pts.data(), int(pts.size()));
    if (casing) {
        // A width of 1.4 still counts as cased but rounds to 1, and 1 - 2 would be negative, hence
        // the floor at 0.
        canvas.setPen(primitivePen(paint, std::max(0.0, w - 2), p.contour_dash));
        canvas.drawPolyline(pts.data(), int(pts.size()));
    }
    if (p.comment.isEmpty())
        return;
    const QFont font = old_labelFont(int(Round(s.font)));
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const std::optional<SegmentLabel> label = old_segmentLabel(pts[i], pts[i + 1], p.comment, s.font);
        if (label && (c.labelsEverywhere || old_onscreen(label->anchor, c.clip)))
            old_drawRotatedLabel(canvas, *label, font);
    }
}

void old_drawPolygon(QPainter& canvas, const Primitive& p, const PrimitiveCanvas& c, const PrimitiveSizes& s)
{
    const std::vector<QPointF> pts = old_picturePoints(p, c);
    if (pts.empty())
        return;
    const QColor contour = primitiveColour(p.contour);
    const QColor paint = primitiveColour(p.fill);
    const QBrush brush = fillBrush(p.paint_hatch, contour, paint);
    if (brush.style() != Qt::NoBrush) {
        canvas.setPen(Qt::NoPen);
        // Hatches and textures stay put on the world, not on the picture.
        QBrush b = brush;
        // The pattern repeats every 16 pixels, so only the remainder of the origin matters. With
        // left = 35 the shift is -3, and picture column 0 shows pattern column 3, as world column
        // 35 should. Without it the pattern would slide over the ground while panning.
        if (b.style() == Qt::TexturePattern)
            b.setTransform(QTransform::fromTranslate(-double(c.left % 16), -double(c.top % 16)));
        canvas.setBrush(b);
        canvas.drawPolygon(pts.data(), int(pts.size()));
    }
    // The stored width decides here, because a Qt pen of width 0 would still draw a hairline.
    if (p.contour_width > 0) {
        canvas.setBrush(Qt::NoBrush);
        canvas.setPen(primitivePen(contour, s.width, p.contour_dash));
        canvas.drawPolygon(pts.data(), int(pts.size()));
    }
    if (p.comment.isEmpty())
        return;
    const int font = int(Round(s.font));
    const QSize box = old_labelBox(p.comment, font, 0);
    if (const std::optional<QPoint> at = old_polygonLabelAt(pts, box))
        old_draw_shadowed_text(canvas, p.comment, old_labelFont(font), at->x(), at->y());
}

// Whether anything of a primitive can show on the painter's device: its
// picture points' box, grown by what is drawn around them (the pen, the
// labels beside the line, a point's symbol), meets the device.
bool old_mayShow(QPainter& canvas, const Primitive& p, const PrimitiveCanvas& c)
{
    const QPaintDevice* device = canvas.device();
    // Without a device nothing shows. Without vertices the answer is yes, which keeps pts[0] below
    // from being read; the drawing functions then return by themselves.
    if (!device || p.vertices.empty())
        return device != nullptr;
    QRectF area(0, 0, device->width(), device->height());
    // The device's rectangle is brought into the painter's coordinates, the ones the picture
    // points are in, so the comparison also holds for a moved or scaled painter.
    if (!canvas.transform().isIdentity())
        area = canvas.transform().inverted().mapRect(area);
    const std::vector<QPointF> pts = old_picturePoints(p, c);
    double minX = pts[0].x(), maxX = minX, minY = pts[0].y(), maxY = minY;
    for (const QPointF& q : pts) {
        minX = std::min(minX, q.x());
        maxX = std::max(maxX, q.x());
        minY = std::min(minY, q.y());
        maxY = std::max(maxY, q.y());
    }
    // Width 2 and font 12 give a margin of 16 + 2 + 36 = 54. The margin also gives a single point
    // or a level line an area, since QRectF never reports an intersection for a rectangle without
    // width or height.
    double margin = 16;
    if (const std::optional<PrimitiveSizes> s = primitiveSizes(p, c.zoom))
        margin += s->width + 3 * s->font;
    return QRectF(minX - margin, minY - margin, maxX - minX + 2 * margin, maxY - minY + 2 * margin).intersects(area);
}

}  // namespace

// Draws one primitive by its type, after the visibility test. Lines and polygons without sizes at
// this zoom draw nothing, and neither do unknown types. The save and restore pair keeps pens,
// brushes and hints from leaking into the next primitive.
void old_refresh_grObject(QPainter& canvas, const Primitive& p, const PrimitiveCanvas& c)
{
    if (!old_mayShow(canvas, p, c))
        return;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    canvas.setRenderHint(QPainter::TextAntialiasing, true);
    if (p.object_type == 1) {
        old_drawPoint(canvas, p, c);
    } else if (p.object_type == 2 || p.object_type == 3) {
        if (const std::optional<PrimitiveSizes> s = primitiveSizes(p, c.zoom)) {
            if (p.object_type == 2)
                old_drawLine(canvas, p, c, *s);
            else
                old_drawPolygon(canvas, p, c, *s);
        }
    }
    canvas.restore();
}

// The list order is the stacking order: later primitives cover earlier ones.
void old_refresh_primitive_list(QPainter& canvas, std::span<const Primitive> list, const PrimitiveCanvas& c)
{
    for (const Primitive& p : list)
        old_refresh_grObject(canvas, p, c);
}

// Makes the label placement, which is private to this namespace block, callable from outside.
std::optional<SegmentLabel> old_segment_label(QPointF p1, QPointF p2, const QString& comment, double f)
{
    return old_segmentLabel(p1, p2, comment, f);
}

}  // namespace corvane::reference
