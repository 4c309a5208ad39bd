// Redrawing 10,000 stored primitives (5,000 labelled, cased lines and 5,000
// hatched, labelled polygons spread over a city) at zoom 15 on a 1920 x 1080
// map picture, as the stored layer does on every redraw, against QPainter
// drawing the same vertices as plain 1-pixel polylines in the same run.
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "bench/support/ratio_reporter.h"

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

struct Bench {
    std::vector<Primitive> list;
    std::vector<std::vector<QPoint>> polylines;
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

void BM_RefreshGrObjects(benchmark::State& state)
{
    Bench& b = bench();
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
    for (auto _ : state) {
        b.image.fill(Qt::white);
        QPainter p(&b.image);
        refresh_primitive_list(p, b.list, c);
    }
}

BENCHMARK(BM_PlainPolylines)->Unit(benchmark::kMillisecond)->MinTime(1.0);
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
    const double ours = reporter.time("BM_RefreshGrObjects");
    const double all = reporter.time("BM_RefreshGrObjectsAllLabels");
    std::printf("\n%d primitives, zoom %d, %dx%d\n", kPrimitives, kZoom, kW, kH);
    if (base > 0 && ours > 0)
        std::printf("refresh_grObjects / plain polylines: %.1f ms / %.1f ms = %.2f\n", ours, base, ours / base);
    if (base > 0 && all > 0)
        std::printf("labels everywhere (off-screen rendering): %.1f ms = %.2f\n", all, all / base);
    return 0;
}
