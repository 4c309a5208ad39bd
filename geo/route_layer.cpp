#include "geo/route_layer.h"

#include "geo/each_on_threads.h"
#include "map/map_drawing.h"
#include "shell/drawing.h"
#include "shell/settings.h"

#include <QHashFunctions>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>

namespace corvane {

int routeAlphaOf(int transparency)
{
    return 255 - 25 * std::clamp(transparency, 0, 10);
}

RoutePixels routePixels(const std::vector<LonLatPoint>& points, int zoom, int baseMapType)
{
    RoutePixels out;
    out.pixels.reserve(points.size());
    for (const LonLatPoint& p : points) {
        // What calc_xy writes into a fresh pixel, bit for bit.
        WorldPixel w;
        quick_fraction_to_pixel(quick_world_fraction(p.lon, p.lat, baseMapType), p.lon, p.lat, zoom, baseMapType, w);
        if (out.pixels.empty()) {
            out.minX = out.maxX = w.x;
            out.minY = out.maxY = w.y;
        } else if (w == out.pixels.back()) {
            continue;
        }
        out.pixels.push_back(w);
        out.minX = std::min(out.minX, w.x);
        out.maxX = std::max(out.maxX, w.x);
        out.minY = std::min(out.minY, w.y);
        out.maxY = std::max(out.maxY, w.y);
    }
    out.pixels.shrink_to_fit();
    return out;
}

namespace {

QPen routePen(qint32 colourBgr, int transparency, int width, int style)
{
    QColor c = bgrToColor(quint32(colourBgr) & 0xFFFFFFu);
    c.setAlpha(routeAlphaOf(transparency));
    // Width 0: the thinnest line the device draws.
    QPen pen(c, std::max(0, width));
    setDash(pen, quint8(std::clamp(style, 0, 255)));
    return pen;
}

size_t pointsHash(const std::vector<LonLatPoint>& points)
{
    return qHashBits(points.data(), points.size() * sizeof(LonLatPoint), 0x9E3779B9u);
}

// One route as the pen gets it: its pen, the runs of screen points (legs
// whose box meets the canvas with a margin, consecutive ones joined) and
// the start circles on its first point.
struct Figure {
    QPen pen;
    int circleFrom = 0;
    const RoutePixels* px = nullptr;
    bool onCanvas = false;  // false: no leg's box meets the canvas
    bool circles = true;    // false: the circles cannot touch the picture
    QPoint first;
    std::vector<QPoint> points;  // the runs, one after another
    struct Run {
        int from = 0;
        int count = 0;
        QRect box;
    };
    std::vector<Run> runs;
    int reach = 0;  // how far the pen's pixels reach beyond a point
};

qint64 clampToCanvas(qint64 v)
{
    return std::clamp<qint64>(v, -1000000000, 1000000000);
}

// `device`: the painter's picture in canvas pixels, when known.
void layOut(Figure& f, qint64 dx, qint64 dy, const QRect& area, const std::optional<QRect>& device)
{
    const RoutePixels& px = *f.px;
    // The canvas with a margin for the pen.
    const int margin = f.pen.width() + 8;
    f.reach = margin;
    const QRect view = area.adjusted(-margin, -margin, margin, margin);
    if (px.pixels.empty())
        return;
    auto screen = [&](const WorldPixel& w) {
        return QPoint(int(clampToCanvas(w.x - dx)), int(clampToCanvas(w.y - dy)));
    };
    f.first = screen(px.pixels.front());
    // The circles' pixels lie within the margin of the first point.
    f.circles = !device || QRect(f.first, f.first).adjusted(-margin, -margin, margin, margin).intersects(*device);
    // A route whose box misses the canvas gives the pen no leg: every leg's
    // box lies in it.
    const QRect box(QPoint(int(clampToCanvas(px.minX - dx)), int(clampToCanvas(px.minY - dy))),
                    QPoint(int(clampToCanvas(px.maxX - dx)), int(clampToCanvas(px.maxY - dy))));
    f.onCanvas = box.intersects(view);
    if (!f.onCanvas)
        return;
    Figure::Run run;
    auto flush = [&] {
        if (run.count >= 2) {
            f.runs.push_back(run);
        } else if (run.count == 1) {
            f.points.pop_back();
        }
        run = Figure::Run{int(f.points.size()), 0, QRect()};
    };
    auto add = [&](const QPoint& p) {
        f.points.push_back(p);
        run.box = run.count == 0 ? QRect(p, p) : run.box.united(QRect(p, p));
        ++run.count;
    };
    QPoint prev = f.first;
    for (size_t i = 1; i < px.pixels.size(); ++i) {
        const QPoint p = screen(px.pixels[i]);
        if (p == prev)
            continue;
        // A leg whose box misses the canvas is left out.
        const QRect leg = QRect(prev, p).normalized();
        if (leg.intersects(view)) {
            if (run.count == 0)
                add(prev);
            add(p);
        } else {
            flush();
        }
        prev = p;
    }
    flush();
}

// Draws the figures in order on `canvas`; with `rows` (canvas rows from,
// to - 1), only what can reach them.
void drawFigures(QPainter& canvas, const std::vector<Figure>& figures, std::optional<std::pair<int, int>> rows)
{
    for (const Figure& f : figures) {
        if (f.px->pixels.empty())
            continue;
        auto reaches = [&](int top, int bottom) {
            return !rows || (top - f.reach < rows->second && bottom + f.reach >= rows->first);
        };
        canvas.setPen(f.pen);
        for (const Figure::Run& run : f.runs)
            if (reaches(run.box.top(), run.box.bottom()))
                canvas.drawPolyline(f.points.data() + run.from, run.count);
        if (f.circles && reaches(f.first.y(), f.first.y())) {
            canvas.setBrush(Qt::NoBrush);
            for (int i = f.circleFrom; i <= 2; ++i)
                canvas.drawEllipse(QRect(f.first.x() - i, f.first.y() - i, i + 3, i + 3));
        }
    }
}

// Records a figure's strokes as drawFigures draws them on a picture of
// `size` (its runs, then its start circles), each drawn with a white pen
// of the figure's shape on the scratch picture and its coverage read back,
// into `out`; strokes that touch no pixel are left out.
void recordStrokes(const Figure& f, CoverageScratch& scratch, QSize size, std::vector<Coverage>& out)
{
    if (f.px->pixels.empty())
        return;
    QPainter& s = scratch.painter(size);
    s.setRenderHint(QPainter::Antialiasing, true);
    QPen white = f.pen;
    white.setColor(QColor(255, 255, 255));
    s.setPen(white);
    s.setBrush(Qt::NoBrush);
    auto take = [&](const QRect& box) {
        Coverage c = scratch.take(box.adjusted(-f.reach, -f.reach, f.reach, f.reach));
        if (!c.rows.empty())
            out.push_back(std::move(c));
    };
    for (const Figure::Run& run : f.runs) {
        s.drawPolyline(f.points.data() + run.from, run.count);
        take(run.box);
    }
    if (f.circles)
        for (int i = f.circleFrom; i <= 2; ++i) {
            const QRect circle(f.first.x() - i, f.first.y() - i, i + 3, i + 3);
            s.drawEllipse(circle);
            take(circle);
        }
}

// The picture under the painter when bands of it may be drawn by painters
// of their own with the same pixels: a raster picture of 32-bit pixels,
// moved by whole pixels at most, drawn over at full opacity, nothing
// clipped, no background behind dashes. The bands of such a picture blend
// each pixel as the one painter would.
QImage* bandable(QPainter& canvas, QPoint& shift)
{
    QPaintDevice* device = canvas.device();
    const QPaintEngine* engine = canvas.paintEngine();
    if (!device || device->devType() != QInternal::Image || !engine || engine->type() != QPaintEngine::Raster)
        return nullptr;
    QImage* image = static_cast<QImage*>(device);
    if (image->depth() != 32 || image->devicePixelRatio() != 1.0)
        return nullptr;
    const QTransform t = canvas.deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()) ||
        std::fabs(t.dx()) > 1e6 || std::fabs(t.dy()) > 1e6)
        return nullptr;
    if (canvas.opacity() != 1.0 || canvas.compositionMode() != QPainter::CompositionMode_SourceOver ||
        canvas.hasClipping() || canvas.backgroundMode() != Qt::TransparentMode)
        return nullptr;
    shift = QPoint(int(t.dx()), int(t.dy()));
    return image;
}

// Rows of a band: enough that a route's pen is not made up again too often
// for bands it merely crosses.
constexpr int kBandRows = 96;
constexpr int kBandMargin = 32;

}  // namespace

RouteLayer::RouteLayer(const LaidRoutes& routes, const Settings& settings, const int& zoom)
    : MapLayer(LayerSlot::Lines),
      routes_(routes),
      settings_(settings),
      zoom_(zoom),
      threads_(std::clamp(QThread::idealThreadCount(), 1, 8))
{
}

const RouteLayer::Kept* RouteLayer::keptPixels(KeptZooms& kept, const std::vector<LonLatPoint>& points, int zoom,
                                                int base)
{
    const size_t hash = pointsHash(points);
    for (Kept& k : kept)
        if (k.zoom == zoom && k.baseMapType == base && k.data == points.data() && k.count == points.size() &&
            k.hash == hash && k.used != 0) {
            k.used = redraw_;
            return &k;
        }
    return nullptr;
}

const RouteLayer::Kept& RouteLayer::pixelsOf(KeptZooms& kept, const std::vector<LonLatPoint>& points, int zoom, int base)
{
    if (const Kept* k = keptPixels(kept, points, zoom, base))
        return *k;
    // The slot used longest ago.
    Kept& slot = *std::min_element(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.used < b.used; });
    slot.data = points.data();
    slot.count = points.size();
    slot.hash = pointsHash(points);
    slot.zoom = zoom;
    slot.baseMapType = base;
    slot.px = routePixels(points, zoom, base);
    slot.made = ++made_;
    slot.used = redraw_;
    return slot;
}

void RouteLayer::refresh_lines(QPainter& canvas, qint64 dx, qint64 dy, const QRect& area)
{
    ++redraw_;
    const int zoom = zoom_;
    const int base = settings_.baseMapType;
    const LaidRoutes& r = routes_;
    kept_.resize(r.routes.size());
    strokes_.resize(r.routes.size());

    // What is drawn, in order.
    struct Source {
        const std::vector<LonLatPoint>* points;
        KeptZooms* kept;
        KeptStrokes* strokes;
    };
    std::vector<Figure> figures;
    std::vector<Source> sources;
    for (int n = 0; n < r.tree.size() && n < int(r.routes.size()); ++n) {
        const ArtLaidRoute& route = r.routes[size_t(n)];
        if (!r.isChecked(n) || route.id < 0 || no_route(route) || route.points.empty())
            continue;
        Figure f;
        f.pen = routePen(route.color, settings_.routeAlpha, settings_.routeWidth, settings_.routeStyle);
        figures.push_back(std::move(f));
        sources.push_back({&route.points, &kept_[size_t(n)], &strokes_[size_t(n)]});
    }
    const LaidRouteDraft& d = r.draft;
    if (!d.newRoutePoints.empty() && d.chLength) {
        Figure f;
        f.pen = routePen(settings_.newRouteColor, settings_.newRouteAlpha, settings_.newRouteWidth,
                         settings_.newRouteStyle);
        f.circleFrom = 1;
        figures.push_back(std::move(f));
        sources.push_back({&d.newRoutePoints, &keptDraft_, &strokesDraft_});
    }
    size_t points = 0;
    for (const Source& s : sources)
        points += s.points->size();
    const int threads = points >= bandedFrom_ ? threads_ : 1;

    // Strokes are laid from coverage and bands drawn only for wide solid
    // pens: thin pens are drawn by the cosmetic stroker, which clips each
    // line to the picture's edge before stepping along it and may blend a
    // pixel twice, and dashes are laid out only within the picture; both
    // come out otherwise in a band than in the whole picture. Those draw
    // on one painter.
    const bool wideSolid = std::all_of(figures.begin(), figures.end(), [](const Figure& f) {
        return f.pen.widthF() > 1 && !f.pen.isCosmetic() && f.pen.style() == Qt::SolidLine &&
               f.pen.brush().style() == Qt::SolidPattern;
    });
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    const QSize deviceSize = canvas.device() ? QSize(canvas.device()->width(), canvas.device()->height()) : QSize();
    const Canvas seen{dx, dy, area, deviceSize, zoom, base};
    const bool again = seen == lastCanvas_;
    lastCanvas_ = seen;
    if (wideSolid && again && coverageFits(canvas)) {
        // Each route's strokes from what was kept for this view, else
        // recorded on the threads; then laid in drawing order. The pixels
        // are written into the buffer the painter paints, which it keeps
        // unshared while it paints.
        QImage& dst = *static_cast<QImage*>(canvas.device());
        const QSize size = dst.size();
        const std::optional<QRect> device = QRect(QPoint(0, 0), size);
        // Which routes' kept strokes still hold, found on this thread: a
        // redraw of an unchanged view starts no thread.
        std::vector<int> todo;
        for (int k = 0; k < int(figures.size()); ++k) {
            const Source& s = sources[size_t(k)];
            const Kept* px = keptPixels(*s.kept, *s.points, zoom, base);
            const KeptStrokes& kept = *s.strokes;
            if (!px || !kept.valid ||
                !(kept.view == StrokesView{dx, dy, area, size, figures[size_t(k)].pen.widthF(),
                                           figures[size_t(k)].circleFrom, px->made}))
                todo.push_back(k);
        }
        const int recorders = std::max(1, std::min(threads, int(todo.size())));
        while (int(scratches_.size()) < recorders)
            scratches_.push_back(std::make_unique<CoverageScratch>());
        eachOnThreads(int(todo.size()), threads, [&](int t, int worker) {
            const int k = todo[size_t(t)];
            Figure& f = figures[size_t(k)];
            const Source& s = sources[size_t(k)];
            const Kept& px = pixelsOf(*s.kept, *s.points, zoom, base);
            f.px = &px.px;
            const StrokesView view{dx, dy, area, size, f.pen.widthF(), f.circleFrom, px.made};
            KeptStrokes& kept = *s.strokes;
            if (kept.valid && kept.view == view)
                return;
            kept.valid = false;
            kept.strokes.clear();
            layOut(f, dx, dy, area, device);
            recordStrokes(f, *scratches_[size_t(worker)], size, kept.strokes);
            kept.view = view;
            kept.valid = true;
        });
        for (size_t k = 0; k < figures.size(); ++k) {
            const quint32 colour = spanColour(figures[k].pen.color());
            for (const Coverage& c : sources[k].strokes->strokes)
                c.layColour(dst, colour);
        }
        canvas.restore();
        return;
    }

    QPoint shift;
    QImage* image = bandable(canvas, shift);
    std::optional<QRect> device;
    if (image)
        device = QRect(-shift, image->size());

    // Each figure's pixels (kept, or made on the spot) and runs.
    eachOnThreads(int(figures.size()), threads, [&](int k, int) {
        Figure& f = figures[size_t(k)];
        const Source& s = sources[size_t(k)];
        f.px = &pixelsOf(*s.kept, *s.points, zoom, base).px;
        layOut(f, dx, dy, area, device);
    });

    if (!image || threads <= 1 || !wideSolid) {
        drawFigures(canvas, figures, std::nullopt);
        canvas.restore();
        return;
    }
    // Bands of the picture, each drawn by a painter of its own on the same
    // pixels. The picture's pixels are written through its painter's own
    // buffer, which a painter keeps unshared while it paints.
    uchar* bits = const_cast<uchar*>(image->constBits());
    const qsizetype line = image->bytesPerLine();
    const int height = image->height();
    const int bands = (height + kBandRows - 1) / kBandRows;
    eachOnThreads(bands, threads, [&](int b, int) {
        const int top = b * kBandRows;
        const int rows = std::min(kBandRows, height - top);
        // The painter's picture reaches kBandMargin rows past the band on
        // either side and is clipped to the band: the rows near a picture's
        // edge are rasterised otherwise than inside it, the clip only drops
        // the pixels outside it.
        const int from = std::max(0, top - kBandMargin);
        const int to = std::min(height, top + rows + kBandMargin);
        QImage band(bits + from * line, image->width(), to - from, line, image->format());
        QPainter p(&band);
        p.setClipRect(QRect(0, top - from, image->width(), rows));
        p.setRenderHint(QPainter::Antialiasing, true);
        p.translate(shift.x(), shift.y() - from);
        // The band's rows on the canvas.
        drawFigures(p, figures, std::pair(top - shift.y(), top - shift.y() + rows));
    });
    canvas.restore();
}

}  // namespace corvane
