#include "geo/primitive_drawing.h"

#include "geo/each_on_threads.h"
#include "geo/primitive_art.h"
#include "geo/primitive_labels.h"
#include "geo/primitive_pieces.h"
#include "map/projection.h"
#include "shell/numtext.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QThread>
#include <QTransform>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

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

constexpr double kPi = 3.14159265358979323846;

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
        path = labelStore().path(text, font.pixelSize()).translated(0, QFontMetricsF(font).ascent());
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

// A line's pens: the contour, and the paint inside it (the casing) when
// the line is wider than a pixel and the colours differ.
void drawLineGeometry(PiecePen& out, const std::vector<QPointF>& pts, const Primitive& p, const PrimitiveSizes& s)
{
    const QColor contour = primitiveColour(p.contour);
    const QColor paint = primitiveColour(p.fill);
    const bool casing = s.width > 1 && contour != paint;
    const double w = double(Round(s.width));
    out.polyline(pts, primitivePen(contour, w, casing ? 0 : p.contour_dash));
    if (casing)
        out.polyline(pts, primitivePen(paint, std::max(0.0, w - 2), p.contour_dash));
}

// A polygon's fill and outline.
void drawPolygonGeometry(PiecePen& out, const std::vector<QPointF>& pts, const Primitive& p, const PrimitiveCanvas& c,
                         const PrimitiveSizes& s)
{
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
}

// Where a point's symbol goes: its middle on the vertex's pixel.
QPointF symbolCorner(const QPointF& vertex)
{
    return QPointF(std::round(vertex.x()) - 8, std::round(vertex.y()) - 8);
}

bool onscreen(const QPoint& p, const QRect& clip)
{
    return p.x() >= clip.left() && p.x() < clip.left() + clip.width() && p.y() >= clip.top() &&
           p.y() < clip.top() + clip.height();
}

// One label of a primitive: a line segment's, turned about its anchor, or
// a polygon's, at the top left of its line.
struct LabelPlace {
    QString text;
    int font = 0;
    QPoint at;
    double degrees = 0;
    bool turned = false;
};

// The labels a line or polygon carries at picture points `pts`.
void labelsOf(const Primitive& p, const std::vector<QPointF>& pts, const PrimitiveCanvas& c, const PrimitiveSizes& s,
              std::vector<LabelPlace>& out)
{
    if (p.comment.isEmpty() || pts.empty())
        return;
    const int font = int(Round(s.font));
    if (p.object_type == 2) {
        // segmentLabel's first test, with the outline's bounds looked up
        // once for all segments.
        const QRectF bounds = labelStore().bounds(p.comment, font);
        const double reach = std::max(bounds.width(), bounds.height());
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            const double dx = pts[i].x() - pts[i + 1].x(), dy = pts[i].y() - pts[i + 1].y();
            if (reach >= double(Round(std::sqrt(dx * dx + dy * dy))) - 0.5 + 1e-6)
                continue;
            std::optional<SegmentLabel> label = segmentLabel(pts[i], pts[i + 1], p.comment, s.font);
            if (label && (c.labelsEverywhere || onscreen(label->anchor, c.clip)))
                out.push_back(LabelPlace{std::move(label->text), font, label->anchor, label->degrees, true});
        }
        return;
    }
    const QSize box = labelBox(p.comment, font);
    if (const std::optional<QPoint> at = polygonLabelAt(pts, box))
        out.push_back(LabelPlace{p.comment, font, *at, 0, false});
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

// Whether anything of a primitive at picture points `pts` can show on the
// area: their box, grown by the drawing margin, meets it.
bool mayShow(const QRectF& area, const Primitive& p, const std::vector<QPointF>& pts, int zoom)
{
    if (pts.empty())
        return true;
    const auto [minX, maxX, minY, maxY] = pointsBox(pts);
    const double margin = drawingMargin(p, zoom);
    return QRectF(minX - margin, minY - margin, maxX - minX + 2 * margin, maxY - minY + 2 * margin).intersects(area);
}

// Draws one primitive with the painter, as it comes.
void drawOnPainter(QPainter& canvas, const Primitive& p, const PrimitiveCanvas& c)
{
    const std::optional<QRectF> area = deviceArea(canvas);
    if (!area)
        return;
    const std::vector<QPointF> pts = picturePoints(p, c);
    if (!mayShow(*area, p, pts, c.zoom))
        return;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    canvas.setRenderHint(QPainter::TextAntialiasing, true);
    PiecePen out(canvas);
    if (p.object_type == 1) {
        const QImage symbol = pointSymbol(p.paint_hatch);
        if (!symbol.isNull() && !pts.empty())
            out.symbol(symbol, symbolCorner(pts[0]));
    } else if ((p.object_type == 2 || p.object_type == 3) && !pts.empty()) {
        if (const std::optional<PrimitiveSizes> s = primitiveSizes(p, c.zoom)) {
            if (p.object_type == 2)
                drawLineGeometry(out, pts, p, *s);
            else
                drawPolygonGeometry(out, pts, p, c, *s);
            std::vector<LabelPlace> labels;
            labelsOf(p, pts, c, *s, labels);
            for (const LabelPlace& l : labels) {
                if (!l.turned) {
                    draw_shadowed_text(canvas, l.text, labelFont(l.font), l.at.x(), l.at.y());
                    continue;
                }
                canvas.save();
                canvas.translate(l.at);
                canvas.rotate(l.degrees);
                draw_shadowed_text(canvas, l.text, labelFont(l.font), 0, 0);
                canvas.restore();
            }
        }
    }
    canvas.restore();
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

// ------------------------------------------------------------ laid drawing
//
// On a picture where laid coverage gives the painter's pixels, a list is
// drawn in three steps. First each primitive's picture points, and the
// pieces its drawing was recorded as in a view it served before (the same
// view, or one moved by whole pixels within the binades of its box, see
// PrimitivePieceStore), or else its pieces recorded now, on a few threads,
// each on a scratch picture of its own; the labels' places and their kept
// pictures, on the calling thread, with the pictures not kept made on the
// threads too. Then the picture is laid in bands of rows, one thread each:
// every band takes every piece that reaches it, in the list's order, so
// each pixel sees the same blends in the same order as one painter would
// give it, and the painter's own pens (those not laid) are drawn by a
// painter of the band on the same pixels, clipped to its rows (the
// painter clips shapes to the picture, not to its clip, before it
// rasterises them; the clip only drops the pixels outside it). Lists with
// wide dashed pens draw their pens on the caller's painter, in one band:
// the painter's stroker keeps settings of the last wide solid pen that its
// dashed pens use.

// The drawing threads: at most 8.
int drawingThreads()
{
    return std::clamp(QThread::idealThreadCount(), 1, 8);
}

// Fewer primitives than this are drawn on the calling thread alone.
constexpr size_t kThreadedFrom = 48;

// One label on its way to the picture.
struct LaidLabel {
    LabelStore::Pictures pictures;
    QPoint at;       // the anchor or place
    int request = -1;  // pictures made in this redraw (index into the makes)
    std::shared_ptr<const LabelMask> mask;
    std::shared_ptr<const LabelOutline> outline;  // without pictures
    bool filled = false;  // the outline filled in this redraw
};

// One primitive on its way to the picture.
struct LaidPrimitive {
    const Primitive* p = nullptr;
    bool show = false;
    std::optional<PrimitiveSizes> s;
    std::vector<QPointF> pts;
    QImage symbol;
    PrimitivePieceStore::Key key;
    PrimitivePieceStore::Place place;
    PrimitivePieceStore::Kept kept;
    QPoint by;         // the kept pieces' move to this view
    bool fresh = false;  // recorded in this redraw
    bool onPicture = false;  // its pens and fills reach the picture
    bool geometry = false;   // they are drawn
    int top = 0, bottom = -1;  // the rows its pens may touch
    size_t labelsFrom = 0, labelsTo = 0;
};

// The place of a drawing whose points span `b` and whose pens reach `m`
// past them, on a picture of `size`.
PrimitivePieceStore::Place placeOf(const PointsBox& b, double m, const PrimitiveCanvas& c, QSize size)
{
    auto axis = [](qint64 origin, double lo, double hi, int side) {
        PrimitivePieceStore::Axis a;
        a.origin = origin;
        a.inside = lo >= 3 && hi <= side - 4;
        if (a.inside)
            a.binade = binade(lo, hi);
        return a;
    };
    return PrimitivePieceStore::Place{axis(c.left, b.minX - m, b.maxX + m, size.width()),
                                      axis(c.top, b.minY - m, b.maxY + m, size.height())};
}

void prepare(LaidPrimitive& job, const PrimitiveCanvas& c, const QRectF& area, QSize size)
{
    const Primitive& p = *job.p;
    job.pts = picturePoints(p, c);
    if (job.pts.empty() || !mayShow(area, p, job.pts, c.zoom))
        return;
    if (p.object_type == 1) {
        job.symbol = pointSymbol(p.paint_hatch);
        if (job.symbol.isNull())
            return;
        const QPointF at = symbolCorner(job.pts[0]);
        job.top = int(std::floor(std::clamp(at.y(), -1e9, 1e9)));
        job.bottom = job.top + job.symbol.height();
        job.show = true;
        return;
    }
    if (p.object_type != 2 && p.object_type != 3)
        return;
    job.s = primitiveSizes(p, c.zoom);
    if (!job.s)
        return;
    job.show = true;
    const PointsBox b = pointsBox(job.pts);
    const double m = job.s->width + 4;
    job.top = int(std::clamp(std::floor(b.minY - m), -1e9, 1e9));
    job.bottom = int(std::clamp(std::ceil(b.maxY + m), -1e9, 1e9));
    // Pens wholly off the picture draw nothing there (but see drawLaid).
    job.onPicture = QRectF(b.minX - m, b.minY - m, b.maxX - b.minX + 2 * m, b.maxY - b.minY + 2 * m)
                        .intersects(QRectF(QPointF(0, 0), QSizeF(size)));
    job.place = placeOf(b, m, c, size);
    job.key = PrimitivePieceStore::keyOf(p);
}

// The kept pieces of a primitive, when any serve this view.
void findKept(LaidPrimitive& job, const PrimitivePieceStore& store, const PrimitivePieceStore::Frame& frame)
{
    if (!job.geometry)
        return;
    if (std::optional<PrimitivePieceStore::Found> found = store.find(job.key, frame, job.place)) {
        job.kept = std::move(found->kept);
        job.by = found->by;
    }
}

// Work for the drawing threads, the largest first so that none is left to
// one thread at the end.
struct LayingTask {
    enum { Record, Make, Outline } kind;
    size_t index;
    double size;  // pixels the drawing spans, as a measure of its work
};

void largestFirst(std::vector<LayingTask>& tasks)
{
    std::stable_sort(tasks.begin(), tasks.end(),
                     [](const LayingTask& a, const LayingTask& b) { return a.size > b.size; });
}

// One laid redraw of a list, its steps in the order draw() takes them.
class ListLaying {
public:
    ListLaying(QPainter& canvas, std::span<const Primitive> list, const PrimitiveCanvas& c, const QRectF& area)
        : canvas_(canvas), list_(list), c_(c), area_(area), dst_(*static_cast<QImage*>(canvas.device())),
          size_(dst_.size()), device_(QPoint(0, 0), size_), store_(primitivePieceStore()), labels_(labelStore())
    {
    }

    void draw()
    {
        if (!collect())
            return;
        findKeptPieces();
        recordAndLabel();
        keepForNext();
        lay();
    }

private:
    static constexpr size_t kRun = 128;

    // What may show, with its points (on the threads, in runs of the
    // list). The symbols and textures are made on this thread first (the
    // symbols with text). False when nothing shows.
    bool collect()
    {
        (void)pointSymbol(0);
        (void)fillTexture(0);
        const int threads = list_.size() >= kThreadedFrom ? drawingThreads() : 1;
        const int runs = int((list_.size() + kRun - 1) / kRun);
        std::vector<std::vector<LaidPrimitive>> shownRuns(static_cast<size_t>(runs));
        std::vector<char> dashedRuns(static_cast<size_t>(runs), 0);
        eachOnThreads(runs, threads, [&](int k, int) {
            const size_t end = std::min(list_.size(), size_t(k + 1) * kRun);
            std::vector<LaidPrimitive>& out = shownRuns[size_t(k)];
            for (size_t i = size_t(k) * kRun; i < end; ++i) {
                const Primitive& p = list_[i];
                if (surelyOff(p, c_, area_))
                    continue;
                if (wideDashes(p, c_))
                    dashedRuns[size_t(k)] = 1;
                LaidPrimitive job;
                job.p = &p;
                prepare(job, c_, area_, size_);
                if (job.show)
                    out.push_back(std::move(job));
            }
        });
        dashes_ = std::find(dashedRuns.begin(), dashedRuns.end(), 1) != dashedRuns.end();
        size_t n = 0;
        for (const auto& r : shownRuns)
            n += r.size();
        jobs_.reserve(n);
        for (auto& r : shownRuns)
            for (LaidPrimitive& job : r)
                jobs_.push_back(std::move(job));
        if (jobs_.empty())
            return false;
        threads_ = jobs_.size() >= kThreadedFrom ? drawingThreads() : 1;
        for (int w = 0; w < threads_; ++w)
            store_.scratch(size_t(w));
        return true;
    }

    // The kept pieces (the store only read). Pens off the picture are
    // drawn too where the painter draws the pens: its stroker keeps
    // settings of the last wide solid pen for the dashed ones.
    void findKeptPieces()
    {
        for (LaidPrimitive& job : jobs_)
            job.geometry = job.s && (job.onPicture || dashes_);
        frame_ = PrimitivePieceStore::Frame{c_.zoom, c_.baseMapType, size_, int(dst_.format()), !dashes_};
        const int chunks = int((jobs_.size() + kRun - 1) / kRun);
        eachOnThreads(chunks, threads_, [&](int k, int) {
            const size_t end = std::min(jobs_.size(), size_t(k + 1) * kRun);
            for (size_t i = size_t(k) * kRun; i < end; ++i)
                findKept(jobs_[i], store_, frame_);
        });
    }

    // What is not kept: recorded on the threads. The primitives' pieces
    // are recorded while this thread finds the labels' places and
    // pictures, and the labels' pictures after them.
    void recordAndLabel()
    {
        const QRectF picture(QPointF(0, 0), QSizeF(size_));
        for (size_t i = 0; i < jobs_.size(); ++i)
            if (jobs_[i].geometry && !jobs_[i].kept) {
                const PointsBox b = pointsBox(jobs_[i].pts);
                const double m = jobs_[i].s->width + 4;
                const QRectF span =
                    QRectF(b.minX - m, b.minY - m, b.maxX - b.minX + 2 * m, b.maxY - b.minY + 2 * m) & picture;
                records_.push_back({LayingTask::Record, i, 64 + span.width() * span.height()});
            }
        largestFirst(records_);
        std::atomic<size_t> nextRecord{0}, nextLabel{0};
        std::atomic<bool> labelled{false};
        auto work = [&](int worker) {
            for (size_t k = nextRecord++; k < records_.size(); k = nextRecord++)
                run(records_[k], worker);
            labelled.wait(false);
            for (size_t k = nextLabel++; k < labelTasks_.size(); k = nextLabel++)
                run(labelTasks_[k], worker);
        };
        // The helpers are let go and joined however this block ends.
        struct Helpers {
            std::atomic<bool>& labelled;
            std::vector<std::thread> threads;
            ~Helpers()
            {
                labelled = true;
                labelled.notify_all();
                for (std::thread& t : threads)
                    t.join();
            }
        } helpers{labelled, {}};
        if (!records_.empty())
            for (int w = 1; w < threads_; ++w)
                helpers.threads.emplace_back(work, w);
        placeLabels();
        if (helpers.threads.empty() && !labelTasks_.empty())
            for (int w = 1; w < threads_; ++w)
                helpers.threads.emplace_back(work, w);
        labelled = true;
        labelled.notify_all();
        work(0);
    }

    // The labels' places and pictures, on this thread (the outlines are
    // laid out here only), and the tasks that make what is not kept.
    void placeLabels()
    {
        labels_.beginRedraw();
        std::vector<LabelPlace> places;
        for (LaidPrimitive& job : jobs_) {
            job.labelsFrom = laid_.size();
            if (job.show && job.s) {
                places.clear();
                labelsOf(*job.p, job.pts, c_, *job.s, places);
                for (LabelPlace& l : places) {
                    LaidLabel out;
                    out.at = l.at;
                    out.pictures = l.turned ? labels_.turned(l.text, l.font, l.degrees, l.at, device_)
                                            : labels_.placed(l.text, l.font, l.at, device_);
                    if (out.pictures.empty)
                        continue;
                    out.mask = out.pictures.mask;
                    out.outline = out.pictures.outlined;
                    out.request = out.pictures.pending;
                    if (out.pictures.make) {
                        out.request = int(makes_.size());
                        makes_.push_back(laid_.size());
                        labels_.setPending(out.pictures.key, out.request);
                    }
                    laid_.push_back(std::move(out));
                }
            }
            job.labelsTo = laid_.size();
        }
        for (size_t i : makes_) {
            const QRect box = laid_[i].pictures.frame;
            labelTasks_.push_back({LayingTask::Make, i, 64 + 4.0 * box.width() * box.height()});
        }
        for (size_t i = 0; i < laid_.size(); ++i)
            if (!laid_[i].mask && laid_[i].request < 0 && !laid_[i].outline) {
                const QRectF r = laid_[i].pictures.outline.controlPointRect();
                labelTasks_.push_back({LayingTask::Outline, i, 64 + 4.0 * r.width() * r.height()});
            }
        largestFirst(labelTasks_);
    }

    // One task on a drawing thread, with that thread's scratch picture.
    void run(const LayingTask& t, int worker)
    {
        CoverageScratch& scratch = store_.scratch(size_t(worker));
        if (t.kind == LayingTask::Make) {
            LaidLabel& l = laid_[t.index];
            l.mask = LabelStore::make(l.pictures, scratch, size_);
            return;
        }
        if (t.kind == LayingTask::Outline) {
            LaidLabel& l = laid_[t.index];
            l.outline = LabelStore::fill(l.pictures, scratch, size_);
            l.filled = true;
            return;
        }
        LaidPrimitive& job = jobs_[t.index];
        auto r = std::make_shared<PrimitivePieceStore::Recording>();
        r->frame = frame_;
        r->place = job.place;
        PiecePen out(scratch, size_, frame_.strokes, r->pieces);
        if (job.p->object_type == 2)
            drawLineGeometry(out, job.pts, *job.p, *job.s);
        else
            drawPolygonGeometry(out, job.pts, *job.p, c_, *job.s);
        r->anywhere = out.wholeNumbers();
        r->count();
        job.kept = std::move(r);
        job.fresh = true;
    }

    // Kept for the next redraws.
    void keepForNext()
    {
        for (size_t i : makes_) {
            LaidLabel& l = laid_[i];
            labels_.keep(l.pictures.key, l.mask, l.at, l.pictures.corner);
        }
        for (LaidLabel& l : laid_) {
            if (!l.mask && l.request >= 0)
                l.mask = laid_[makes_[size_t(l.request)]].mask;
            if (l.filled)
                labels_.keepOutline(l.pictures.outlineKey, l.outline, l.at);
        }
        for (LaidPrimitive& job : jobs_) {
            if (!job.kept)
                continue;
            if (job.fresh)
                store_.keep(job.key, job.kept);
            else
                store_.use(*job.kept);
        }
    }

    // The rows fromY..toY of every piece and label in the list's order.
    // `every`: all pieces, also those off the rows (their pens still pass
    // through the painter's stroker).
    void layBand(QPainter& painter, int fromY, int toY, bool every) const
    {
        for (const LaidPrimitive& job : jobs_) {
            if (!job.show)
                continue;
            if (every || (job.bottom >= fromY && job.top < toY)) {
                if (!job.symbol.isNull())
                    painter.drawImage(symbolCorner(job.pts[0]), job.symbol);
                else if (job.kept)
                    for (const PrimitivePiece& piece : job.kept->pieces)
                        piece.lay(painter, dst_, job.by, fromY, toY);
            }
            for (size_t i = job.labelsFrom; i < job.labelsTo; ++i) {
                const LaidLabel& l = laid_[i];
                if (l.mask) {
                    l.mask->lay(dst_, l.pictures.corner, fromY, toY);
                } else if (l.outline) {
                    const QPoint by = l.filled ? QPoint() : l.pictures.outlineMove;
                    l.outline->shadow.layColour(dst_, 0xff000000u, by, fromY, toY);
                    l.outline->face.layColour(dst_, 0xffffffffu, by, fromY, toY);
                }
            }
        }
    }

    // Laid in bands, one thread each, or in one band on the caller's
    // painter.
    void lay()
    {
        const bool banded = threads_ > 1 && !dashes_ && canvas_.backgroundMode() == Qt::TransparentMode;
        if (!banded) {
            canvas_.save();
            canvas_.setRenderHint(QPainter::Antialiasing, true);
            canvas_.setRenderHint(QPainter::TextAntialiasing, true);
            layBand(canvas_, 0, size_.height(), true);
            canvas_.restore();
            return;
        }
        const int bands = std::max(1, std::min(threads_ * 2, size_.height() / 16));
        uchar* bits = const_cast<uchar*>(dst_.constBits());
        eachOnThreads(bands, threads_, [&](int b, int) {
            const int fromY = int(qint64(size_.height()) * b / bands);
            const int toY = int(qint64(size_.height()) * (b + 1) / bands);
            if (toY <= fromY)
                return;
            // A picture of its own on the same pixels: a painter of its own.
            QImage picture(bits, size_.width(), size_.height(), dst_.bytesPerLine(), dst_.format());
            QPainter painter(&picture);
            painter.setClipRect(QRect(0, fromY, size_.width(), toY - fromY));
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setRenderHint(QPainter::TextAntialiasing, true);
            layBand(painter, fromY, toY, false);
        });
    }

    QPainter& canvas_;
    std::span<const Primitive> list_;
    const PrimitiveCanvas& c_;
    const QRectF area_;
    QImage& dst_;
    const QSize size_;
    const QRect device_;
    PrimitivePieceStore& store_;
    LabelStore& labels_;
    int threads_ = 1;
    bool dashes_ = false;
    PrimitivePieceStore::Frame frame_{};
    std::vector<LaidPrimitive> jobs_;
    std::vector<LaidLabel> laid_;
    std::vector<size_t> makes_;  // labels whose pictures are made
    std::vector<LayingTask> records_, labelTasks_;
};

void drawLaid(QPainter& canvas, std::span<const Primitive> list, const PrimitiveCanvas& c, const QRectF& area)
{
    ListLaying(canvas, list, c, area).draw();
}

// Whether a list may be laid on this painter's picture.
bool laidFits(const QPainter& canvas)
{
    return piecesFit(canvas);
}

}  // namespace

void refresh_grObject(QPainter& canvas, const Primitive& p, const PrimitiveCanvas& c)
{
    refresh_primitive_list(canvas, std::span<const Primitive>(&p, 1), c);
}

void refresh_primitive_list(QPainter& canvas, std::span<const Primitive> list, const PrimitiveCanvas& c)
{
    const std::optional<QRectF> area = deviceArea(canvas);
    if (!area)
        return;
    if (laidFits(canvas)) {
        drawLaid(canvas, list, c, *area);
        return;
    }
    for (const Primitive& p : list)
        if (!surelyOff(p, c, *area))
            drawOnPainter(canvas, p, c);
}

}  // namespace corvane
