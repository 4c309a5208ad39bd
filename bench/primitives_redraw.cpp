// Redrawing 10,000 stored primitives (5,000 labelled, cased lines and 5,000
// hatched, labelled polygons spread over a city) at zoom 15 on a 1920 x 1080
// map picture, as the stored layer does on every redraw, against two
// baselines measured in the same run: QPainter drawing the same vertices as
// plain 1-pixel polylines, and QPainter drawing the same geometry once with
// the same pens and brushes (each line once with its outer pen, each
// polygon once with its fill and outline, anti-aliased as the layer draws,
// no casing and no labels; the points projected beforehand, every
// primitive given to QPainter as the plain polylines are). The layer's
// time is that of the redraws of one view after its first two (which draw
// and record what the later ones lay); those two are printed apart.
// Goal: at most 40 ms per redraw and at most 3 x the same-pen baseline.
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
constexpr double kGoalRatio = 3;

struct Bench {
    std::vector<Primitive> list;
    std::vector<std::vector<QPoint>> polylines;
    std::vector<std::vector<QPointF>> points;  // picture points, as the layer places them
    PrimitiveCanvas canvas;
    QImage image{kW, kH, QImage::Format_ARGB32_Premultiplied};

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
        WorldPixel c;
        calc_xy(kLon0 + kSpanLon / 2, kLat0 + kSpanLat / 2, kZoom, kBase, c);
        canvas.left = c.x - kW / 2;
        canvas.top = c.y - kH / 2;
        canvas.zoom = kZoom;
        canvas.baseMapType = kBase;
        canvas.clip = QRect(0, 0, kW, kH);
        for (const Primitive& p : list)
            points.push_back(picturePoints(p, canvas));
        for (const Primitive& p : list) {
            std::vector<QPoint> pts;
            for (const LonLatPoint& v : p.vertices) {
                WorldPixel w;
                calc_xy(v.lon, v.lat, kZoom, kBase, w);
                pts.emplace_back(int(w.x - canvas.left), int(w.y - canvas.top));
            }
            if (p.object_type == 3)
                pts.push_back(pts.front());
            polylines.push_back(std::move(pts));
        }
    }
};

Bench& bench()
{
    static Bench b;
    return b;
}

void BM_PlainPolylines(benchmark::State& state)
{
    Bench& b = bench();
    for (auto _ : state) {
        b.image.fill(Qt::white);
        QPainter p(&b.image);
        p.setPen(QPen(Qt::black, 1));
        for (const std::vector<QPoint>& pl : b.polylines)
            p.drawPolyline(pl.data(), int(pl.size()));
    }
}

// Each primitive's geometry once with its pen and brush at zoom 15.
void BM_SamePens(benchmark::State& state)
{
    Bench& b = bench();
    for (auto _ : state) {
        b.image.fill(Qt::white);
        QPainter p(&b.image);
        p.setRenderHint(QPainter::Antialiasing, true);
        for (size_t i = 0; i < b.list.size(); ++i) {
            const Primitive& pr = b.list[i];
            const std::vector<QPointF>& pts = b.points[i];
            const std::optional<PrimitiveSizes> s = primitiveSizes(pr, kZoom);
            const QColor contour = primitiveColour(pr.contour);
            if (pr.object_type == 2) {
                p.setBrush(Qt::NoBrush);
                p.setPen(primitivePen(contour, double(std::lround(s->width)), pr.contour_dash));
                p.drawPolyline(pts.data(), int(pts.size()));
            } else {
                QBrush brush = fillBrush(pr.paint_hatch, contour, primitiveColour(pr.fill));
                if (brush.style() == Qt::TexturePattern)
                    brush.setTransform(
                        QTransform::fromTranslate(-double(b.canvas.left % 16), -double(b.canvas.top % 16)));
                p.setBrush(brush);
                p.setPen(primitivePen(contour, s->width, pr.contour_dash));
                p.drawPolygon(pts.data(), int(pts.size()));
            }
        }
    }
}

// The first two redraws of a view: the first draws (and makes the kept
// label pictures), the second also records the pieces the later ones lay.
// Their times are printed apart.
double firstRedraws(const PrimitiveCanvas& c)
{
    Bench& b = bench();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 2; ++i) {
        b.image.fill(Qt::white);
        QPainter p(&b.image);
        refresh_primitive_list(p, b.list, c);
    }
    return double(t.nsecsElapsed()) / 1e6;
}

// Redraws of the same view, as the map repeats them; the first two (see
// firstRedraws) are left out of the time.
void BM_RefreshGrObjects(benchmark::State& state)
{
    Bench& b = bench();
    firstRedraws(b.canvas);
    for (auto _ : state) {
        b.image.fill(Qt::white);
        QPainter p(&b.image);
        refresh_primitive_list(p, b.list, b.canvas);
    }
}

// The off-screen rendering labels every segment, also off the view.
void BM_RefreshGrObjectsAllLabels(benchmark::State& state)
{
    Bench& b = bench();
    PrimitiveCanvas c = b.canvas;
    c.labelsEverywhere = true;
    firstRedraws(c);
    for (auto _ : state) {
        b.image.fill(Qt::white);
        QPainter p(&b.image);
        refresh_primitive_list(p, b.list, c);
    }
}

BENCHMARK(BM_PlainPolylines)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SamePens)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RefreshGrObjects)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RefreshGrObjectsAllLabels)->Unit(benchmark::kMillisecond)->MinTime(1.0);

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
    const double base = reporter.time("BM_PlainPolylines");
    const double pens = reporter.time("BM_SamePens");
    const double ours = reporter.time("BM_RefreshGrObjects");
    const double all = reporter.time("BM_RefreshGrObjectsAllLabels");
    // A view seen for the first time, a pixel away from the last.
    PrimitiveCanvas moved = bench().canvas;
    moved.left += 1;
    const double first = firstRedraws(moved);
    std::printf("\n%d primitives, zoom %d, %dx%d\n", kPrimitives, kZoom, kW, kH);
    if (base > 0 && ours > 0)
        std::printf("refresh_grObjects / plain polylines: %.1f ms / %.1f ms = %.2f\n", ours, base, ours / base);
    if (pens > 0 && ours > 0)
        std::printf("refresh_grObjects / same pens and brushes: %.1f ms / %.1f ms = %.2f (goal: <= %.0f and <= %.0f ms)"
                    " %s\n",
                    ours, pens, ours / pens, kGoalRatio, kGoalMs,
                    ours / pens <= kGoalRatio && ours <= kGoalMs ? "met" : "NOT MET");
    if (base > 0 && all > 0)
        std::printf("labels everywhere (off-screen rendering): %.1f ms = %.2f x plain, %.2f x same pens\n", all,
                    all / base, pens > 0 ? all / pens : 0.0);
    std::printf("a new view: the first two redraws together %.1f ms (the first draws, the second also records)\n",
                first);
    return 0;
}
