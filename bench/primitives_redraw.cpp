// Redrawing 10,000 stored primitives (5,000 labelled, cased lines and 5,000
// hatched, labelled polygons spread over a city) on a 1920 x 1080 map
// picture, as the stored layer does, in a view never drawn before: after a
// pan (the view moved to a place it has not been) and after a zoom (to one
// of zooms 13..17, at a place not drawn before). Each is measured against
// the same primitives drawn from scratch in that view with plain QPainter
// calls, in the same run: every line with its outer pen and its inner
// (casing) pen, every polygon with its brush and outline, anti-aliased, each
// segment's and polygon's label drawn where the layer puts it as text in
// black and in white (QPainter::drawText). The plain side keeps the world pixels of every zoom's vertices (a
// pan costs it no projection) and projects them anew after a zoom.
// Goal: at most 40 ms per redraw of a new view. The redraw of a view drawn
// before (which the layer's kept pieces serve) is printed apart.
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "bench/support/goal_line.h"
#include "bench/support/ratio_reporter.h"

#include "geo/primitive_art.h"
#include "geo/primitive_drawing.h"
#include "map/projection.h"

namespace {

using namespace corvane;

constexpr int kPrimitives = 10000;
constexpr int kZoom = 15;
constexpr int kBase = 1;
constexpr int kW = 1920;
constexpr int kH = 1080;
constexpr double kLat0 = 55.70, kLon0 = 37.40;  // south-west corner of the city
constexpr double kSpanLat = 0.18, kSpanLon = 0.45;  // about 20 x 28 km

constexpr double kGoalMs = 40;
constexpr int kFirstZoom = 13;
constexpr int kLastZoom = 17;

// The world pixel at the middle of the view at `zoom`.
WorldPixel cityCentre(int zoom)
{
    WorldPixel c;
    calc_xy(kLon0 + kSpanLon / 2, kLat0 + kSpanLat / 2, zoom, kBase, c);
    return c;
}

// The k-th new place of a view: a walk over a grid of places 31 x 29
// pixels apart around the middle of the city (within about 1,900 x 1,800
// pixels at zoom 15, so the view stays over the city), each place once for
// the first 3,721 views of a zoom.
QPoint newPlace(int k)
{
    return QPoint(((k % 61) - 30) * 31, (((k / 61) % 61) - 30) * 29);
}

struct Bench {
    std::vector<Primitive> list;
    // The world pixels of every primitive's vertices at each zoom, as the
    // plain side keeps them (a polygon's first vertex repeated last).
    std::map<int, std::vector<std::vector<WorldPixel>>> world;
    PrimitiveCanvas canvas;  // the view at zoom 15 in the middle of the city
    QImage image{kW, kH, QImage::Format_ARGB32_Premultiplied};
    int panned = 0;  // views reached by a pan so far
    int zoomed = 0;  // views reached by a zoom so far

    Bench()
    {
        std::mt19937 rng(2026);
        std::uniform_real_distribution<double> uni(0, 1);
        list.reserve(kPrimitives);
        for (int i = 0; i < kPrimitives; ++i) {
            Primitive p;
            const bool line = i % 2 == 0;
            p.object_type = line ? 2 : 3;
            p.m1 = 12;
            p.m2 = 17;
            p.contour = {90, 60, 20, 0};
            p.fill = line ? PrimitiveColour{250, 210, 90, 0} : PrimitiveColour{120, 200, 120, 60};
            p.contour_width = line ? 24 : 4;  // 6 and 1 pixels at zoom 15
            p.font_size = 48;                 // 12 pixels at zoom 15
            p.paint_hatch = quint8(i % 53);
            p.comment = line ? QStringLiteral("Улица %1").arg(i) : QStringLiteral("Квартал %1").arg(i);
            const double lat = kLat0 + uni(rng) * kSpanLat;
            const double lon = kLon0 + uni(rng) * kSpanLon;
            if (line) {
                double a = lon, b = lat;
                for (int v = 0; v < 8; ++v) {
                    p.vertices.push_back({a, b});
                    a += (uni(rng) - 0.3) * 0.004;
                    b += (uni(rng) - 0.5) * 0.003;
                }
            } else {
                const double r = 0.0008 + uni(rng) * 0.0015;
                for (int v = 0; v < 6; ++v) {
                    const double t = v * 2 * 3.14159265358979 / 6;
                    p.vertices.push_back({lon + r * 1.7 * std::cos(t), lat + r * std::sin(t)});
                }
            }
            list.push_back(std::move(p));
        }
        canvas = viewAt(kZoom, QPoint());
        for (int z = kFirstZoom; z <= kLastZoom; ++z)
            world[z] = project(z);
    }

    static PrimitiveCanvas viewAt(int zoom, QPoint moved)
    {
        const WorldPixel c = cityCentre(zoom);
        PrimitiveCanvas v;
        v.left = c.x - kW / 2 + moved.x();
        v.top = c.y - kH / 2 + moved.y();
        v.zoom = zoom;
        v.baseMapType = kBase;
        v.clip = QRect(0, 0, kW, kH);
        return v;
    }

    std::vector<std::vector<WorldPixel>> project(int zoom) const
    {
        std::vector<std::vector<WorldPixel>> out;
        out.reserve(list.size());
        for (const Primitive& p : list) {
            std::vector<WorldPixel> pts;
            pts.reserve(p.vertices.size() + 1);
            for (const LonLatPoint& v : p.vertices) {
                WorldPixel w;
                calc_xy(v.lon, v.lat, zoom, kBase, w);
                pts.push_back(w);
            }
            if (p.object_type == 3 && !pts.empty())
                pts.push_back(pts.front());
            out.push_back(std::move(pts));
        }
        return out;
    }

    // The next view after a pan: at zoom 15, in a place not drawn before.
    PrimitiveCanvas nextPan() { return viewAt(kZoom, newPlace(panned++)); }
    // The next view after a zoom: the next of zooms 13..17, in a place not
    // drawn before at that zoom.
    PrimitiveCanvas nextZoom()
    {
        const int span = kLastZoom - kFirstZoom + 1;
        const int k = zoomed++;
        return viewAt(kFirstZoom + k % span, newPlace(k / span));
    }
};

Bench& bench()
{
    static Bench b;
    return b;
}

// A label as plain QPainter calls draw it: the text in black a pixel up and
// left, then in white, its line's top left at `at`.
void shadowedText(QPainter& p, const QString& text, const QFont& font, QPoint at)
{
    p.setFont(font);
    const int ascent = p.fontMetrics().ascent();
    p.setPen(Qt::black);
    p.drawText(at.x() - 1, at.y() - 1 + ascent, text);
    p.setPen(Qt::white);
    p.drawText(at.x(), at.y() + ascent, text);
}

// The primitives drawn in view `c` with plain QPainter calls from their
// world pixels `world`: what the layer draws, with nothing kept between
// redraws.
void drawPlainly(QPainter& p, const Bench& b, const std::vector<std::vector<WorldPixel>>& world,
                 const PrimitiveCanvas& c)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    std::vector<QPointF> pts;
    QFont labels(primitiveFontFamily());
    const QRectF area(-64, -64, kW + 128, kH + 128);
    for (size_t i = 0; i < b.list.size(); ++i) {
        const Primitive& pr = b.list[i];
        pts.clear();
        for (const WorldPixel& w : world[i])
            pts.emplace_back(double(w.x - c.left), double(w.y - c.top));
        if (pts.empty())
            continue;
        double minX = pts[0].x(), maxX = minX, minY = pts[0].y(), maxY = minY;
        for (const QPointF& q : pts) {
            minX = std::min(minX, q.x());
            maxX = std::max(maxX, q.x());
            minY = std::min(minY, q.y());
            maxY = std::max(maxY, q.y());
        }
        if (!QRectF(minX, minY, maxX - minX, maxY - minY).intersects(area))
            continue;
        const std::optional<PrimitiveSizes> s = primitiveSizes(pr, c.zoom);
        if (!s)
            continue;
        const QColor contour = primitiveColour(pr.contour);
        const QColor paint = primitiveColour(pr.fill);
        labels.setPixelSize(int(std::nearbyint(s->font)));
        if (pr.object_type == 2) {
            const double w = std::nearbyint(s->width);
            const bool casing = s->width > 1 && contour != paint;
            p.setBrush(Qt::NoBrush);
            p.setPen(primitivePen(contour, w, casing ? 0 : pr.contour_dash));
            p.drawPolyline(pts.data(), int(pts.size()));
            if (casing) {
                p.setPen(primitivePen(paint, std::max(0.0, w - 2), pr.contour_dash));
                p.drawPolyline(pts.data(), int(pts.size()));
            }
            for (size_t k = 0; k + 1 < pts.size(); ++k) {
                const std::optional<SegmentLabel> l = segmentLabel(pts[k], pts[k + 1], pr.comment, s->font);
                if (!l || !c.clip.contains(l->anchor))
                    continue;
                p.save();
                p.translate(l->anchor);
                p.rotate(l->degrees);
                shadowedText(p, l->text, labels, QPoint(0, 0));
                p.restore();
            }
        } else {
            QBrush brush = fillBrush(pr.paint_hatch, contour, paint);
            if (brush.style() == Qt::TexturePattern)
                brush.setTransform(QTransform::fromTranslate(-double(c.left % 16), -double(c.top % 16)));
            p.setBrush(brush);
            p.setPen(primitivePen(contour, s->width, pr.contour_dash));
            p.drawPolygon(pts.data(), int(pts.size()));
            const QSize box = labelBox(pr.comment, labels.pixelSize());
            if (const std::optional<QPoint> at = polygonLabelAt(pts, box))
                shadowedText(p, pr.comment, labels, *at);
        }
    }
}

// Before the first timed redraw: the fonts and glyphs made once, by a plain
// drawing and a redraw of the layer in a view apart from the timed ones.
void warmUp(benchmark::State&)
{
    static bool done = false;
    if (done)
        return;
    done = true;
    Bench& b = bench();
    const PrimitiveCanvas c = Bench::viewAt(kZoom, QPoint(15, 14));
    for (int i = 0; i < 2; ++i) {
        b.image.fill(Qt::white);
        QPainter p(&b.image);
        if (i == 0)
            drawPlainly(p, b, b.project(kZoom), c);
        else
            refresh_primitive_list(p, b.list, c);
    }
}

// The baseline after a pan: the plain drawing in a new view at zoom 15,
// from the kept world pixels.
void BM_PlainAfterPan(benchmark::State& state)
{
    Bench& b = bench();
    int k = 0;
    warmUp(state);
    for (auto _ : state) {
        const PrimitiveCanvas c = Bench::viewAt(kZoom, newPlace(k++));
        b.image.fill(Qt::white);
        QPainter p(&b.image);
        drawPlainly(p, b, b.world.at(kZoom), c);
    }
}

// The baseline after a zoom: the vertices projected at the new zoom, then
// the plain drawing.
void BM_PlainAfterZoom(benchmark::State& state)
{
    Bench& b = bench();
    int k = 0;
    warmUp(state);
    constexpr int span = kLastZoom - kFirstZoom + 1;
    for (auto _ : state) {
        const PrimitiveCanvas c = Bench::viewAt(kFirstZoom + k % span, newPlace(k / span));
        ++k;
        const std::vector<std::vector<WorldPixel>> world = b.project(c.zoom);
        b.image.fill(Qt::white);
        QPainter p(&b.image);
        drawPlainly(p, b, world, c);
    }
}

// The layer's redraw after a pan: every redraw in a view not drawn before.
void BM_RefreshGrObjectsAfterPan(benchmark::State& state)
{
    Bench& b = bench();
    warmUp(state);
    for (auto _ : state) {
        const PrimitiveCanvas c = b.nextPan();
        b.image.fill(Qt::white);
        QPainter p(&b.image);
        refresh_primitive_list(p, b.list, c);
    }
}

// The layer's redraw after a zoom: every redraw at another zoom than the
// last, in a view not drawn before.
void BM_RefreshGrObjectsAfterZoom(benchmark::State& state)
{
    Bench& b = bench();
    warmUp(state);
    for (auto _ : state) {
        const PrimitiveCanvas c = b.nextZoom();
        b.image.fill(Qt::white);
        QPainter p(&b.image);
        refresh_primitive_list(p, b.list, c);
    }
}

// Redraws of one view drawn before, as the map repeats them (the layer
// lays the pieces it kept from the first two).
void BM_RefreshGrObjectsSameView(benchmark::State& state)
{
    Bench& b = bench();
    for (int i = 0; i < 2; ++i) {
        b.image.fill(Qt::white);
        QPainter p(&b.image);
        refresh_primitive_list(p, b.list, b.canvas);
    }
    for (auto _ : state) {
        b.image.fill(Qt::white);
        QPainter p(&b.image);
        refresh_primitive_list(p, b.list, b.canvas);
    }
}

BENCHMARK(BM_PlainAfterPan)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_RefreshGrObjectsAfterPan)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_PlainAfterZoom)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_RefreshGrObjectsAfterZoom)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_RefreshGrObjectsSameView)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench();
    corvane::RatioReporter reporter;
    if (!corvane::run_benchmarks(&argc, argv, reporter))
        return 1;
    std::printf("\n%d primitives, %dx%d\n", kPrimitives, kW, kH);
    reporter.printRatio("after a pan (new view, zoom 15): refresh_grObjects / plain QPainter from scratch",
                        "BM_RefreshGrObjectsAfterPan", "BM_PlainAfterPan");
    reporter.printRatio("after a zoom (new view, zooms 13..17): refresh_grObjects / plain QPainter from scratch",
                        "BM_RefreshGrObjectsAfterZoom", "BM_PlainAfterZoom");
    const double same = reporter.time("BM_RefreshGrObjectsSameView");
    if (same > 0)
        std::printf("a view drawn before (kept pieces laid again): %.1f ms\n", same);
    const double pan = reporter.time("BM_RefreshGrObjectsAfterPan");
    const double zoom = reporter.time("BM_RefreshGrObjectsAfterZoom");
    if (pan > 0)
        print_goal("10,000 primitives, full-HD redraw of a new view after a pan", pan, GoalKind::AtMost, kGoalMs,
                   "ms");
    if (zoom > 0)
        print_goal("10,000 primitives, full-HD redraw of a new view after a zoom", zoom, GoalKind::AtMost, kGoalMs,
                   "ms");
    return 0;
}
