#include "geo/primitive_drawing.h"

#include "geo/primitive_art.h"
#include "geo/primitive_pieces.h"
#include "map/projection.h"
#include "shell/numtext.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace corvane {

QString primitiveFontFamily()
{
    return QStringLiteral("DejaVu Sans");
}

QColor primitiveColour(const PrimitiveColour& c)
{
    return QColor(c.r, c.g, c.b, 255 - c.a);
}

std::optional<PrimitiveSizes> primitiveSizes(const Primitive& p, int zoom)
{
    if (p.object_type != 1 && (zoom < p.m1 || zoom > p.m2))
        return std::nullopt;
    PrimitiveSizes s;
    s.width = p.contour_width;
    s.font = p.font_size;
    for (int level = zoom; level < p.m2; ++level) {
        s.width /= 2;
        s.font /= 2;
    }
    if (s.width < 1 && (p.object_type != 3 || p.contour_width > 0))
        s.width = 1;
    if (s.font < 8)
        s.font = 8;
    return s;
}

QPen primitivePen(const QColor& colour, double width, quint8 dash)
{
    QPen pen(colour, width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    switch (dash) {
    case 1: pen.setStyle(Qt::DashLine); break;
    case 2: pen.setStyle(Qt::DotLine); break;
    case 3: pen.setStyle(Qt::DashDotLine); break;
    case 4: pen.setStyle(Qt::DashDotDotLine); break;
    case 5: pen.setDashPattern({8, 3}); break;
    case 6: pen.setDashPattern({8, 3, 1, 3}); break;
    case 7: pen.setDashPattern({8, 3, 1, 3, 1, 3}); break;
    default: pen.setStyle(Qt::SolidLine); break;
    }
    return pen;
}

namespace {

QFont labelFont(int pixels)
{
    QFont font(primitiveFontFamily());
    font.setPixelSize(std::clamp(pixels, 1, 4000));
    return font;
}

constexpr double kPi = 3.14159265358979323846;

}  // namespace

namespace {

// A label's two pictures in little room: per row, the span from its first
// to its last covered pixel with each pixel's coverage by the shadow and by
// the face (a picture of an opaque colour holds the colour times the
// coverage, so its alpha is the coverage).
class LabelMask {
public:
    LabelMask() = default;
    LabelMask(const QImage& shadow, const QImage& face)
        : size_(shadow.size())
    {
        rows_.resize(size_t(size_.height()));
        for (int y = 0; y < size_.height(); ++y) {
            const QRgb* s = reinterpret_cast<const QRgb*>(shadow.constScanLine(y));
            const QRgb* f = reinterpret_cast<const QRgb*>(face.constScanLine(y));
            int first = size_.width(), last = -1;
            for (int x = 0; x < size_.width(); ++x)
                if (s[x] || f[x]) {
                    first = std::min(first, x);
                    last = x;
                }
            Row& row = rows_[size_t(y)];
            row.from = first;
            row.count = last - first + 1;
            row.at = int(cover_.size());
            for (int x = first; x <= last; ++x) {
                cover_.push_back(quint8(qAlpha(s[x])));
                cover_.push_back(quint8(qAlpha(f[x])));
            }
        }
        cover_.shrink_to_fit();
    }
    QSize size() const { return size_; }
    qint64 bytes() const { return qint64(cover_.size() + rows_.size() * sizeof(Row)) + 64; }

    // Blends the shadow and then the face into `dst` (32-bit premultiplied
    // or opaque pixels) with the picture's corner at `corner`, as painting
    // the pictures over it at full opacity does: a pixel of colour c times
    // coverage a goes over the destination d as c * a + d * (255 - a), in
    // the painter's integer arithmetic; wholly covered pixels take c.
    void lay(QImage& dst, QPoint corner) const
    {
        uchar* bits = const_cast<uchar*>(dst.constBits());
        const qsizetype line = dst.bytesPerLine();
        for (int y = 0; y < size_.height(); ++y) {
            const Row& row = rows_[size_t(y)];
            if (row.count <= 0)
                continue;
            quint32* d = reinterpret_cast<quint32*>(bits + (corner.y() + y) * line) + corner.x() + row.from;
            const quint8* c = cover_.data() + row.at;
            for (int x = 0; x < row.count; ++x, c += 2) {
                d[x] = over(d[x], quint32(c[0]) << 24, c[0]);
                d[x] = over(d[x], quint32(c[1]) * 0x01010101u, c[1]);
            }
        }
    }

private:
    static quint32 over(quint32 d, quint32 s, quint32 alpha)
    {
        if (alpha == 255)
            return s;
        if (alpha == 0)
            return d;
        return s + coverByteMul(d, 255 - alpha);
    }
    struct Row {
        int from = 0;
        int count = 0;
        int at = 0;
    };
    QSize size_;
    std::vector<Row> rows_;
    std::vector<quint8> cover_;
};

// What the labels of one thread keep between redraws, since the same
// labels come back on every one: the outline of a text at a pixel size,
// the measured box of a text at a size and angle, and the two pictures of
// a label at a size and angle (the black shadow one pixel up and left, the
// white face over it). A picture holds exactly what drawing the outline
// with the painter would blend into the map picture, so laying it over a
// map picture gives the pixels of drawing the outline there (see
// labelPicturesFit for where that holds). The pictures are kept up to a
// budget; past it the labels used longest ago go.
class LabelStore {
public:
    const QPainterPath& path(const QString& text, int font)
    {
        const PathKey key{text, font};
        auto it = paths_.find(key);
        if (it == paths_.end()) {
            if (paths_.size() >= kPathsKept)
                dropOlderHalfOf(paths_, [](const KeptPath&) { return 0; });
            KeptPath kept;
            kept.path.addText(0, 0, labelFont(font), text);
            it = paths_.insert(key, kept);
        }
        it->used = ++clock_;
        return it->path;
    }

    // The outline's bounds (QPainterPath::boundingRect), kept apart from
    // the outline itself: far more of them fit, and most labels need no
    // more than their bounds (a line label too long for its segment).
    QRectF bounds(const QString& text, int font)
    {
        const PathKey key{text, font};
        auto it = bounds_.find(key);
        if (it == bounds_.end()) {
            if (bounds_.size() >= kBoundsKept)
                dropOlderHalfOf(bounds_, [](const KeptBounds&) { return 0; });
            it = bounds_.insert(key, KeptBounds{path(text, font).boundingRect(), 0});
        }
        it->used = ++clock_;
        return it->rect;
    }

    QSize box(const QString& text, int font, double degrees)
    {
        if (degrees == 0) {
            const QRectF r = bounds(text, font);
            return QSize(int(std::ceil(r.width())), int(std::ceil(r.height())));
        }
        Art& art = entry(text, font, degrees);
        if (!art.hasBox) {
            const QPainterPath& p = path(text, font);
            const QRectF r = QTransform().rotate(degrees).map(p).boundingRect();
            art.box = QSize(int(std::ceil(r.width())), int(std::ceil(r.height())));
            art.hasBox = true;
        }
        return art.box;
    }

    struct Pictures {
        const LabelMask* mask = nullptr;  // null: none kept (draw the outline)
        bool empty = false;               // the label has no pixels
        QPoint anchor;                   // the label anchor's pixel in them
    };
    // The pictures of a label that draw_shadowed_text draws at (0, 0)
    // after the painter (not moved before) was moved to `anchor` and turned
    // by `degrees` (line labels). The painter maps the outline's points and
    // rounds each sum with the anchor, alike for two anchors only while the
    // sums stay in one binade (see placedPictures); so the pictures are kept
    // per text, size, angle and the binades of the label's place.
    Pictures pictures(const QString& text, int font, double degrees, QPoint anchor)
    {
        QRectF b;
        {
            Art& shape = entry(text, font, degrees);
            if (!shape.hasTurned) {
                const QPainterPath face = path(text, font).translated(0, ascent(font));
                shape.turned = QTransform().rotate(degrees).map(face.united(face.translated(-1, -1))).controlPointRect();
                shape.hasTurned = true;
            }
            b = shape.turned;
        }
        Pictures p;
        if (b.isEmpty()) {
            p.empty = true;
            return p;
        }
        const std::optional<int> bx = binade(anchor.x() + b.left() - 1, anchor.x() + b.right() + 1);
        const std::optional<int> by = binade(anchor.y() + b.top() - 1, anchor.y() + b.bottom() + 1);
        if (!bx || !by)
            return p;
        Art& art = entry(text, font, degrees, kTurnedPlaces + *bx * 64 + *by);
        if (!art.drawn) {
            if (!drawTurned(art, text, font, degrees, anchor, b))
                return p;
            art.drawn = true;
            bytes_ += art.mask.bytes();
        }
        p.mask = &art.mask;
        p.anchor = art.anchor;
        return p;
    }

    // The pictures of a label that draw_shadowed_text draws at `at` with
    // the outline moved there before it is filled (polygon labels), on a
    // painter that is not moved. Moving the outline rounds its points, and
    // alike only while every coordinate stays in one binade (the numbers of
    // one power of two up to the next): there adding a whole number shifts
    // each rounded point, and every point the filling makes of them, by that
    // number exactly. So the pictures are kept per text, size and the
    // binades of the outline's place, drawn once exactly as the painter
    // would draw the outline at the first such place; none where the outline
    // spans two binades, lies below 1 or beyond the scratch picture.
    Pictures placedPictures(const QString& text, int font, QPoint at)
    {
        const QPainterPath& outline = path(text, font);
        const QRectF bounds = outline.controlPointRect().translated(0, ascent(font));
        const std::optional<int> bx = binade(at.x() - 1 + bounds.left() - 1, at.x() + bounds.right() + 1);
        const std::optional<int> by = binade(at.y() - 1 + bounds.top() - 1, at.y() + bounds.bottom() + 1);
        if (!bx || !by || bounds.isEmpty())
            return Pictures{};
        Art& art = entry(text, font, 0, *bx * 64 + *by);
        if (!art.drawn) {
            if (!drawPlaced(art, text, font, at, bounds))
                return Pictures{};
            art.drawn = true;
            bytes_ += art.mask.bytes();
        }
        Pictures p;
        if (!art.mask.size().isEmpty()) {
            p.mask = &art.mask;
            p.anchor = art.anchor;
        }
        return p;
    }

private:
    struct PathKey {
        QString text;
        int font;
        bool operator==(const PathKey&) const = default;
    };
    friend size_t qHash(const PathKey& k, size_t seed) { return qHashMulti(seed, k.text, k.font); }
    struct ArtKey {
        QString text;
        int font;
        quint64 degrees;  // the angle's bits: labels of one angle share their art
        int place = -1;   // a moved label's binades (see placedPictures); -1 turned
        bool operator==(const ArtKey&) const = default;
    };
    friend size_t qHash(const ArtKey& k, size_t seed)
    {
        return qHashMulti(seed, k.text, k.font, k.degrees, k.place);
    }
    struct Art {
        bool hasBox = false;
        bool drawn = false;
        QSize box;
        LabelMask mask;
        bool hasTurned = false;
        QRectF turned;  // the turned outline's box about the anchor
        QPoint anchor;
        quint64 used = 0;
    };

    Art& entry(const QString& text, int font, double degrees, int place = -1)
    {
        const ArtKey key{text, font, std::bit_cast<quint64>(degrees), place};
        auto it = arts_.find(key);
        if (it == arts_.end()) {
            if (arts_.size() >= kArtsKept || bytes_ > kPictureBudget)
                bytes_ -= dropOlderHalfOf(arts_, [](const Art& a) { return a.mask.bytes(); });
            it = arts_.insert(key, Art{});
        }
        it->used = ++clock_;
        return it.value();
    }

    // The pictures of a label: the outline drawn as draw_shadowed_text draws
    // it at (0, 0) under a rotation by `degrees` about the anchor, with the
    // anchor at a whole pixel of the pictures.
    // Draws a turned label's pictures on the scratch picture exactly as the
    // painter draws it on the map picture at `anchor`.
    bool drawTurned(Art& art, const QString& text, int font, double degrees, QPoint anchor, const QRectF& bounds)
    {
        const QRect frame(QPoint(int(std::floor(anchor.x() + bounds.left())) - 2,
                                 int(std::floor(anchor.y() + bounds.top())) - 2),
                          QPoint(int(std::ceil(anchor.x() + bounds.right())) + 2,
                                 int(std::ceil(anchor.y() + bounds.bottom())) + 2));
        if (!scratchHolds(frame))
            return false;
        // As draw_shadowed_text draws it.
        const QPainterPath face = path(text, font).translated(0, QFontMetricsF(labelFont(font)).ascent());
        auto picture = [&](const QPainterPath& outline, const QColor& colour) {
            QPainter p(&scratch_);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.translate(anchor);
            p.rotate(degrees);
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawPath(outline);
            p.end();
            return takeScratch(frame);
        };
        const QImage shadow = picture(face.translated(-1, -1), QColor(0, 0, 0));
        art.mask = LabelMask(shadow, picture(face.translated(0, 0), QColor(255, 255, 255)));
        art.anchor = anchor - frame.topLeft();
        return true;
    }

    // Whether the scratch picture holds `frame` (grown as needed, up to its
    // largest side).
    bool scratchHolds(const QRect& frame)
    {
        constexpr int kScratchSide = 4096;
        if (frame.left() < 0 || frame.top() < 0 || frame.right() >= kScratchSide || frame.bottom() >= kScratchSide)
            return false;
        if (scratch_.width() <= frame.right() || scratch_.height() <= frame.bottom()) {
            const int w = std::min(kScratchSide, std::max(scratch_.width(), (frame.right() / 256 + 1) * 256));
            const int h = std::min(kScratchSide, std::max(scratch_.height(), (frame.bottom() / 256 + 1) * 256));
            scratch_ = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
            scratch_.fill(Qt::transparent);
        }
        return true;
    }

    // The frame of the scratch picture, which is cleared again.
    QImage takeScratch(const QRect& frame)
    {
        QImage img = scratch_.copy(frame);
        for (int y = frame.top(); y <= frame.bottom(); ++y)
            std::memset(scratch_.scanLine(y) + frame.left() * 4, 0, size_t(frame.width()) * 4);
        return img;
    }

    static std::optional<int> binade(double lo, double hi)
    {
        if (!(lo >= 1) || !(hi >= lo) || std::ilogb(lo) != std::ilogb(hi))
            return std::nullopt;
        return std::ilogb(lo);
    }

    double ascent(int font)
    {
        auto it = ascents_.find(font);
        if (it == ascents_.end())
            it = ascents_.insert(font, QFontMetricsF(labelFont(font)).ascent());
        return it.value();
    }

    // Draws a moved label's pictures on the scratch picture exactly as the
    // painter draws it on the map picture at `at`.
    bool drawPlaced(Art& art, const QString& text, int font, QPoint at, const QRectF& bounds)
    {
        const QRect frame(QPoint(int(std::floor(at.x() - 1 + bounds.left())) - 2,
                                 int(std::floor(at.y() - 1 + bounds.top())) - 2),
                          QPoint(int(std::ceil(at.x() + bounds.right())) + 2,
                                 int(std::ceil(at.y() + bounds.bottom())) + 2));
        if (!scratchHolds(frame))
            return false;
        // As draw_shadowed_text draws it.
        const QPainterPath moved = path(text, font).translated(0, QFontMetricsF(labelFont(font)).ascent());
        auto picture = [&](const QPainterPath& outline, const QColor& colour) {
            QPainter p(&scratch_);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawPath(outline);
            p.end();
            return takeScratch(frame);
        };
        const QImage shadow = picture(moved.translated(at.x() - 1, at.y() - 1), QColor(0, 0, 0));
        art.mask = LabelMask(shadow, picture(moved.translated(at.x(), at.y()), QColor(255, 255, 255)));
        art.anchor = at - frame.topLeft();
        return true;
    }

    static constexpr int kTurnedPlaces = 1 << 20;  // turned labels' places, apart from moved ones
    static constexpr qsizetype kPathsKept = 4096;
    static constexpr qsizetype kBoundsKept = 65536;
    static constexpr qsizetype kArtsKept = 16384;
    static constexpr qint64 kPictureBudget = 48LL * 1024 * 1024;

    struct KeptPath {
        QPainterPath path;
        quint64 used = 0;
    };
    struct KeptBounds {
        QRectF rect;
        quint64 used = 0;
    };
    QHash<PathKey, KeptPath> paths_;
    QHash<PathKey, KeptBounds> bounds_;
    QHash<int, double> ascents_;
    QImage scratch_;  // where moved labels are drawn as on the map picture
    QHash<ArtKey, Art> arts_;
    qint64 bytes_ = 0;
    quint64 clock_ = 0;
};

LabelStore& labelStore()
{
    thread_local LabelStore store;
    return store;
}

const QPainterPath& labelPath(const QString& text, int font)
{
    return labelStore().path(text, font);
}

}  // namespace

QSize labelBox(const QString& text, int font, double degrees)
{
    return labelStore().box(text, font, degrees);
}

std::optional<SegmentLabel> segmentLabel(QPointF p1, QPointF p2, const QString& comment, double f)
{
    if (comment.isEmpty())
        return std::nullopt;
    const double x1 = p1.x(), y1 = p1.y(), x2 = p2.x(), y2 = p2.y();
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
    const qint64 l = Round(std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2)));
    {
        // The turned box's diagonal d is at least the outline's widest
        // extent, and so at least its unturned width and height: a segment
        // no longer than those is told apart without turning the outline.
        const QRectF r = labelStore().bounds(comment, font);
        if (std::max(r.width(), r.height()) >= double(l) - 0.5 + 1e-6)
            return std::nullopt;
    }
    QString t = comment;
    QSize box = labelBox(t, font, degrees);
    qint64 d = Round(std::sqrt(double(box.width()) * box.width() + double(box.height()) * box.height()));
    if (d >= l)
        return std::nullopt;
    const qint64 k = Round(double(l) / double(d));
    if (k > 2) {
        const QString copy = QString(comment.size(), QLatin1Char(' ')) + comment;
        for (qint64 i = 0; i < k / 2 - 1; ++i)
            t += copy;
        box = labelBox(t, font, degrees);
        d = Round(std::sqrt(double(box.width()) * box.width() + double(box.height()) * box.height()));
    }
    const double s = double(Round(double(l) / 2 - double(d) / 2));
    double x = double(Round(std::cos(a) * s + anchor.x()));
    double y = double(Round(std::sin(a) * s + anchor.y()));
    x = double(Round(x - std::cos(a + kPi / 2) * 0.7 * f));
    y = double(Round(y - std::sin(a + kPi / 2) * 0.7 * f));
    return SegmentLabel{t, QPoint(int(x), int(y)), degrees};
}

std::optional<QPoint> polygonLabelAt(std::span<const QPointF> points, QSize box)
{
    if (points.empty())
        return std::nullopt;
    const auto [minX, maxX, minY, maxY] = pointsBox(points);
    const double w = box.width(), h = box.height();
    if (w / 2 >= maxX - minX && h / 2 >= maxY - minY)
        return std::nullopt;
    return QPoint(int(Round(minX + (maxX - minX) / 2 - w / 2)), int(Round(minY + (maxY - minY) / 2 - h / 2)));
}

void draw_shadowed_text(QPainter& canvas, const QString& text, const QFont& font, int x, int y)
{
    // (x, y) is the top left of the text's line, as a string drawn at a point.
    QPainterPath path;
    if (font.pixelSize() > 0 && font.family() == primitiveFontFamily() && !font.bold() && !font.italic()) {
        path = labelPath(text, font.pixelSize()).translated(0, QFontMetricsF(font).ascent());
    } else {
        path.addText(0, QFontMetricsF(font).ascent(), font, text);
    }
    canvas.save();
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(QColor(0, 0, 0));
    canvas.drawPath(path.translated(x - 1, y - 1));
    canvas.setBrush(QColor(255, 255, 255));
    canvas.drawPath(path.translated(x, y));
    canvas.restore();
}

std::vector<QPointF> picturePoints(const Primitive& p, const PrimitiveCanvas& c)
{
    std::vector<QPointF> out;
    out.reserve(p.vertices.size());
    for (const LonLatPoint& v : p.vertices) {
        // calc_xy's pixel, bit for bit, quicker.
        WorldPixel w;
        quick_fraction_to_pixel(quick_world_fraction(v.lon, v.lat, c.baseMapType), v.lon, v.lat, c.zoom,
                                c.baseMapType, w);
        out.emplace_back(double(w.x - c.left), double(w.y - c.top));
    }
    return out;
}

namespace {

void drawPoint(QPainter& canvas, const Primitive& p, const PrimitiveCanvas& c)
{
    const QImage symbol = pointSymbol(p.paint_hatch);
    if (symbol.isNull() || p.vertices.empty())
        return;
    const std::vector<QPointF> pts = picturePoints(p, c);
    canvas.drawImage(QPointF(std::round(pts[0].x()) - 8, std::round(pts[0].y()) - 8), symbol);
}

// Whether a label's pictures give the pixels of drawing its outline on
// this painter: a raster picture of 32-bit premultiplied or opaque pixels,
// not moved or turned, drawn over at full opacity with nothing
// clipped. There both ways blend each pixel alike (the outline's coverage
// times the colour, over what is there).
bool labelPicturesFit(const QPainter& canvas)
{
    return coverageFits(canvas) && canvas.testRenderHint(QPainter::Antialiasing);
}

// Whether a picture placed at `r` lies wholly on the painter's device: the
// rasteriser treats an outline that crosses the device's edge otherwise.
bool inside(const QPainter& canvas, const QRect& r)
{
    const QPaintDevice* device = canvas.device();
    const QTransform t = canvas.deviceTransform();
    return device && QRect(0, 0, device->width(), device->height())
                         .contains(r.translated(int(t.dx()), int(t.dy())).adjusted(-2, -2, 2, 2));
}

// Lays a label's pictures on the painter's picture (labelPicturesFit) with
// their corner at `corner` of the painter's coordinates, wholly inside it.
// The pixels are written into the buffer the painter paints, which it
// keeps unshared while it paints.
void layOnDevice(QPainter& canvas, const LabelMask& mask, QPoint corner)
{
    const QTransform t = canvas.deviceTransform();
    mask.lay(*static_cast<QImage*>(canvas.device()), corner + QPoint(int(t.dx()), int(t.dy())));
}

// A label as draw_shadowed_text draws it at (0, 0) after the painter was
// moved to `anchor` and turned by `degrees`: from its kept pictures where
// they give the same pixels, else from its outline.
void drawLabel(PiecePen& out, QPainter& canvas, bool pictures, const QString& text, int font, QPoint anchor,
               double degrees)
{
    if (pictures && !out.recording()) {
        const LabelStore::Pictures art = labelStore().pictures(text, font, degrees, anchor);
        if (art.empty)
            return;  // no pixels
        const QPoint corner = anchor - art.anchor;
        if (art.mask && inside(canvas, QRect(corner, art.mask->size()))) {
            layOnDevice(canvas, *art.mask, corner);
            return;
        }
    }
    if (!out.recording()) {
        canvas.save();
        canvas.translate(anchor);
        canvas.rotate(degrees);
        draw_shadowed_text(canvas, text, labelFont(font), 0, 0);
        canvas.restore();
        return;
    }
    // As draw_shadowed_text draws it under that move and turn.
    QTransform t;
    t.translate(anchor.x(), anchor.y());
    t.rotate(degrees);
    const QPainterPath path = labelPath(text, font).translated(0, QFontMetricsF(labelFont(font)).ascent());
    out.path(path.translated(-1, -1), t, QColor(0, 0, 0));
    out.path(path, t, QColor(255, 255, 255));
}

bool onscreen(const QPoint& p, const QRect& clip)
{
    return p.x() >= clip.left() && p.x() < clip.left() + clip.width() && p.y() >= clip.top() &&
           p.y() < clip.top() + clip.height();
}

void drawLine(PiecePen& out, QPainter& canvas, const Primitive& p, const PrimitiveCanvas& c, const PrimitiveSizes& s)
{
    const std::vector<QPointF> pts = picturePoints(p, c);
    if (pts.empty())
        return;
    const QColor contour = primitiveColour(p.contour);
    const QColor paint = primitiveColour(p.fill);
    const bool casing = s.width > 1 && contour != paint;
    const double w = double(Round(s.width));
    out.polyline(pts, primitivePen(contour, w, casing ? 0 : p.contour_dash));
    if (casing)
        out.polyline(pts, primitivePen(paint, std::max(0.0, w - 2), p.contour_dash));
    if (p.comment.isEmpty())
        return;
    const int font = int(Round(s.font));
    const bool pictures = labelPicturesFit(canvas);
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const std::optional<SegmentLabel> label = segmentLabel(pts[i], pts[i + 1], p.comment, s.font);
        if (label && (c.labelsEverywhere || onscreen(label->anchor, c.clip)))
            drawLabel(out, canvas, pictures, label->text, font, label->anchor, label->degrees);
    }
}

void drawPolygon(PiecePen& out, QPainter& canvas, const Primitive& p, const PrimitiveCanvas& c, const PrimitiveSizes& s)
{
    const std::vector<QPointF> pts = picturePoints(p, c);
    if (pts.empty())
        return;
    const QColor contour = primitiveColour(p.contour);
    const QColor paint = primitiveColour(p.fill);
    const QBrush brush = fillBrush(p.paint_hatch, contour, paint);
    if (brush.style() != Qt::NoBrush) {
        // Hatches and textures stay put on the world, not on the picture.
        QBrush b = brush;
        if (b.style() == Qt::TexturePattern)
            b.setTransform(QTransform::fromTranslate(-double(c.left % 16), -double(c.top % 16)));
        out.fill(pts, b);
    }
    if (p.contour_width > 0)
        out.outline(pts, primitivePen(contour, s.width, p.contour_dash));
    if (p.comment.isEmpty())
        return;
    const int font = int(Round(s.font));
    const QSize box = labelBox(p.comment, font);
    if (const std::optional<QPoint> at = polygonLabelAt(pts, box)) {
        if (out.recording()) {
            const QPainterPath path = labelPath(p.comment, font).translated(0, QFontMetricsF(labelFont(font)).ascent());
            out.path(path.translated(at->x() - 1, at->y() - 1), QTransform(), QColor(0, 0, 0));
            out.path(path.translated(at->x(), at->y()), QTransform(), QColor(255, 255, 255));
            return;
        }
        if (labelPicturesFit(canvas)) {
            const LabelStore::Pictures art = labelStore().placedPictures(p.comment, font, *at);
            if (art.mask && inside(canvas, QRect(*at - art.anchor, art.mask->size()))) {
                layOnDevice(canvas, *art.mask, *at - art.anchor);
                return;
            }
        }
        draw_shadowed_text(canvas, p.comment, labelFont(font), at->x(), at->y());
    }
}

}  // namespace

namespace {

// The device's area in the painter's coordinates; none without a device.
std::optional<QRectF> deviceArea(QPainter& canvas)
{
    const QPaintDevice* device = canvas.device();
    if (!device)
        return std::nullopt;
    QRectF area(0, 0, device->width(), device->height());
    if (!canvas.transform().isIdentity())
        area = canvas.transform().inverted().mapRect(area);
    return area;
}

// The room around a primitive's points that its drawing may take: the
// pen, the labels beside the line, a point's symbol.
double drawingMargin(const Primitive& p, int zoom)
{
    double margin = 16;
    if (const std::optional<PrimitiveSizes> s = primitiveSizes(p, zoom))
        margin += s->width + 3 * s->font;
    return margin;
}

// Whether anything of a primitive can show on the painter's device: its
// picture points' box, grown by the drawing margin, meets the device.
bool mayShow(QPainter& canvas, const Primitive& p, const PrimitiveCanvas& c)
{
    const std::optional<QRectF> area = deviceArea(canvas);
    if (!area || p.vertices.empty())
        return area.has_value();
    const std::vector<QPointF> pts = picturePoints(p, c);
    const auto [minX, maxX, minY, maxY] = pointsBox(pts);
    const double margin = drawingMargin(p, c.zoom);
    return QRectF(minX - margin, minY - margin, maxX - minX + 2 * margin, maxY - minY + 2 * margin).intersects(*area);
}

// Whether a primitive surely stays off `area`, told from the box of its
// longitudes and latitudes before any vertex is projected: the projection
// keeps the order of longitudes in x and of latitudes (reversed) in y, so
// the box's corners bound every vertex's pixel, give or take the pixel its
// roundings may move one. What the box cannot tell (no vertices, values
// the projection does not place) is left to mayShow.
bool surelyOff(const Primitive& p, const PrimitiveCanvas& c, const QRectF& area)
{
    if (p.vertices.empty())
        return false;
    constexpr double kLatitudeLimit = 85.0;
    constexpr double kLongitudeLimit = 360.0;
    double west = p.vertices[0].lon, east = west, south = p.vertices[0].lat, north = south;
    for (const LonLatPoint& v : p.vertices) {
        // NaNs fail both tests.
        if (!(std::fabs(v.lon) <= kLongitudeLimit) || !(std::fabs(v.lat) <= kLatitudeLimit))
            return false;
        west = std::min(west, v.lon);
        east = std::max(east, v.lon);
        south = std::min(south, v.lat);
        north = std::max(north, v.lat);
    }
    // calc_xy's pixels, bit for bit, quicker.
    WorldPixel nw, se;
    if (!quick_fraction_to_pixel(quick_world_fraction(west, north, c.baseMapType), west, north, c.zoom,
                                 c.baseMapType, nw) ||
        !quick_fraction_to_pixel(quick_world_fraction(east, south, c.baseMapType), east, south, c.zoom,
                                 c.baseMapType, se))
        return false;
    const double margin = drawingMargin(p, c.zoom) + 1;
    const double minX = double(nw.x - c.left) - margin, maxX = double(se.x - c.left) + margin;
    const double minY = double(nw.y - c.top) - margin, maxY = double(se.y - c.top) + margin;
    return !QRectF(minX, minY, maxX - minX, maxY - minY).intersects(area);
}

}  // namespace

void refresh_grObject(QPainter& canvas, const Primitive& p, const PrimitiveCanvas& c)
{
    if (!mayShow(canvas, p, c))
        return;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    canvas.setRenderHint(QPainter::TextAntialiasing, true);
    if (p.object_type == 1) {
        drawPoint(canvas, p, c);
    } else if (p.object_type == 2 || p.object_type == 3) {
        if (const std::optional<PrimitiveSizes> s = primitiveSizes(p, c.zoom)) {
            // The pieces kept from the last redraws of this view, laid
            // again; else drawn (recorded the second time).
            PrimitivePieceStore::Entry* kept = nullptr;
            if (piecesFit(canvas)) {
                const QImage* image = static_cast<const QImage*>(canvas.device());
                const PrimitivePieceStore::View view{c.left, c.top, c.zoom, c.baseMapType, image->size(), c.clip,
                                            c.labelsEverywhere, int(image->format()),
                                            primitivePieceStore().strokesLaid()};
                kept = &primitivePieceStore().entry(p, view);
                if (kept->recorded) {
                    QImage& dst = *static_cast<QImage*>(canvas.device());
                    for (const PrimitivePiece& piece : kept->pieces)
                        piece.lay(canvas, dst);
                    canvas.restore();
                    return;
                }
            }
            const bool record = kept && kept->seen;
            if (kept)
                kept->seen = true;
            PiecePen out(canvas, record ? &kept->pieces : nullptr);
            if (p.object_type == 2)
                drawLine(out, canvas, p, c, *s);
            else
                drawPolygon(out, canvas, p, c, *s);
            if (record) {
                kept->recorded = true;
                primitivePieceStore().grew(*kept);
            }
        }
    }
    canvas.restore();
}

namespace {

// Whether a line or polygon is drawn with a dashed pen wider than a pixel
// at the canvas's zoom.
bool wideDashes(const Primitive& p, const PrimitiveCanvas& c)
{
    if ((p.object_type != 2 && p.object_type != 3) || p.contour_dash == 0 || p.contour_dash > 7)
        return false;
    const std::optional<PrimitiveSizes> s = primitiveSizes(p, c.zoom);
    if (!s)
        return false;
    if (p.object_type == 3)
        return p.contour_width > 0 && s->width > 1;
    const double w = double(Round(s->width));
    const bool casing = s->width > 1 && primitiveColour(p.contour) != primitiveColour(p.fill);
    return casing ? w - 2 > 1 : w > 1;
}

}  // namespace

void refresh_primitive_list(QPainter& canvas, std::span<const Primitive> list, const PrimitiveCanvas& c)
{
    const std::optional<QRectF> area = deviceArea(canvas);
    std::vector<const Primitive*> shown;
    shown.reserve(list.size());
    bool dashes = false;
    for (const Primitive& p : list)
        if (!area || !surelyOff(p, c, *area)) {
            shown.push_back(&p);
            dashes = dashes || wideDashes(p, c);
        }
    PrimitivePieceStore& store = primitivePieceStore();
    store.setStrokesLaid(!dashes);
    for (const Primitive* p : shown)
        refresh_grObject(canvas, *p, c);
    store.setStrokesLaid(false);
}

}  // namespace corvane
