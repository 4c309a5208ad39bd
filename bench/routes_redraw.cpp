// refresh_lines of 1,000 checked laid routes of 1,000 points each, spread
// over a city and its surroundings, at zoom 12 on a 1920 x 1080 map picture
// with the default pen (2 pixels, opaque, solid, anti-aliased), against two
// baselines measured in the same run, the points projected beforehand:
// QPainter drawing each route as one cosmetic 1-pixel polyline, and
// QPainter drawing each route as one polyline with the layer's own pen (the
// route's colour, 2 pixels, anti-aliased) on one painter.
// Goal: at most 1.0 x the same-pen baseline and at most 100 ms per redraw.
// Also timed: redraws that each find a new view (panning), where every
// route's strokes on the canvas are recorded anew.
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QThread>

#include <benchmark/benchmark.h>

#include "geo/laid_routes.h"
#include "geo/route_layer.h"
#include "map/projection.h"
#include "shell/drawing.h"
#include "shell/settings.h"

namespace {

using namespace corvane;

constexpr int kRoutes = 1000;
constexpr int kPoints = 1000;
constexpr int kBase = 1;
constexpr int kW = 1920;
constexpr int kH = 1080;
constexpr double kLat0 = 55.55, kLon0 = 37.20;  // south-west corner
constexpr double kSpanLat = 0.40, kSpanLon = 0.80;

struct Bench {
    Settings settings;
    LaidRouteDraft draft;
    LaidRoutes routes{draft};
    int zoom = 12;
    RouteLayer layer{routes, settings, zoom};
    std::vector<std::vector<QPoint>> polylines;
    QImage image{kW, kH, QImage::Format_ARGB32_Premultiplied};
    qint64 left = 0;
    qint64 top = 0;

    Bench()
    {
        settings.baseMapType = kBase;
        std::mt19937 rng(2026);
        std::uniform_real_distribution<double> uni(0, 1);
        for (int i = 0; i < kRoutes; ++i) {
            ArtLaidRoute r;
            r.id = i + 1;
            r.name = QStringLiteral("Маршрут %1").arg(i);
            r.checked = true;
            r.color = qint32(rng() & 0xFFFFFF);
            double lon = kLon0 + uni(rng) * kSpanLon;
            double lat = kLat0 + uni(rng) * kSpanLat;
            double dLon = (uni(rng) - 0.5) * 0.001;
            double dLat = (uni(rng) - 0.5) * 0.0006;
            for (int k = 0; k < kPoints; ++k) {
                r.points.push_back({lon, lat});
                // A road: mostly straight on, turning now and then.
                if (uni(rng) < 0.05) {
                    dLon = (uni(rng) - 0.5) * 0.001;
                    dLat = (uni(rng) - 0.5) * 0.0006;
                }
                lon += dLon;
                lat += dLat;
            }
            BookmarkRow row;
            row.id = r.id;
            row.group = QStringLiteral("Группа %1").arg(i % 20);
            row.name = r.name;
            row.checked = true;
            const int n = routes.tree.addRow(row);
            routes.routes.resize(size_t(routes.tree.size()));
            routes.routes[size_t(n)] = std::move(r);
        }
        WorldPixel c;
        calc_xy(kLon0 + kSpanLon / 2, kLat0 + kSpanLat / 2, zoom, kBase, c);
        left = c.x - kW / 2;
        top = c.y - kH / 2;
        for (const ArtLaidRoute& r : routes.routes) {
            if (r.points.empty())
                continue;
            std::vector<QPoint> pts;
            pts.reserve(r.points.size());
            for (const LonLatPoint& p : r.points) {
                WorldPixel w;
                calc_xy(p.lon, p.lat, zoom, kBase, w);
                pts.emplace_back(int(w.x - left), int(w.y - top));
            }
            polylines.push_back(std::move(pts));
        }
    }
};

Bench& bench()
{
    static Bench b;
    return b;
}

void BM_CosmeticPolylines(benchmark::State& state)
{
    Bench& b = bench();
    for (auto _ : state) {
        b.image.fill(Qt::white);
        QPainter p(&b.image);
        p.setPen(QPen(Qt::black, 0));
        for (const std::vector<QPoint>& pl : b.polylines)
            p.drawPolyline(pl.data(), int(pl.size()));
    }
}

void BM_SamePen(benchmark::State& state)
{
    Bench& b = bench();
    std::vector<QPen> pens;
    for (const ArtLaidRoute& r : b.routes.routes) {
        if (r.points.empty())
            continue;
        QColor c = bgrToColor(quint32(r.color) & 0xFFFFFFu);
        c.setAlpha(routeAlphaOf(b.settings.routeAlpha));
        pens.emplace_back(c, b.settings.routeWidth);
    }
    for (auto _ : state) {
        b.image.fill(Qt::white);
        QPainter p(&b.image);
        p.setRenderHint(QPainter::Antialiasing, true);
        for (size_t i = 0; i < b.polylines.size(); ++i) {
            p.setPen(pens[i]);
            p.drawPolyline(b.polylines[i].data(), int(b.polylines[i].size()));
        }
    }
}

void BM_RefreshLines(benchmark::State& state)
{
    Bench& b = bench();
    for (auto _ : state) {
        b.image.fill(Qt::white);
        QPainter p(&b.image);
        b.layer.refresh_lines(p, b.left, b.top, b.image.rect());
    }
}

// The map panned by a few pixels between redraws, as while dragging: no
// redraw finds the view of the last one.
void BM_RefreshLinesPanning(benchmark::State& state)
{
    Bench& b = bench();
    int k = 0;
    for (auto _ : state) {
        ++k;
        b.image.fill(Qt::white);
        QPainter p(&b.image);
        b.layer.refresh_lines(p, b.left + (k % 41) - 20, b.top + (k % 29) - 14, b.image.rect());
    }
}

// The same on one painter, no bands: the layer's work without threads.
void BM_RefreshLinesOnePainter(benchmark::State& state)
{
    Bench& b = bench();
    b.layer.setThreads(1);
    for (auto _ : state) {
        b.image.fill(Qt::white);
        QPainter p(&b.image);
        b.layer.refresh_lines(p, b.left, b.top, b.image.rect());
    }
    b.layer.setThreads(QThread::idealThreadCount());
}

BENCHMARK(BM_CosmeticPolylines)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SamePen)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RefreshLines)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RefreshLinesPanning)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RefreshLinesOnePainter)->Unit(benchmark::kMillisecond)->MinTime(1.0);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double base = reporter.times["BM_CosmeticPolylines"];
    const double pen = reporter.times["BM_SamePen"];
    const double ours = reporter.times["BM_RefreshLines"];
    const double one = reporter.times["BM_RefreshLinesOnePainter"];
    const double panning = reporter.times["BM_RefreshLinesPanning"];
    std::printf("\n%d routes of %d points, zoom 12, %dx%d, pen %d px anti-aliased\n", kRoutes, kPoints, kW, kH,
                bench().settings.routeWidth);
    if (base > 0 && ours > 0)
        std::printf("refresh_lines / cosmetic polylines: %.1f ms / %.1f ms = %.2f\n", ours, base, ours / base);
    if (pen > 0 && ours > 0)
        std::printf("refresh_lines / one polyline per route with the same pen: %.1f ms / %.1f ms = %.2f"
                    " (goal: <= 1.0 and <= 100 ms) %s\n",
                    ours, pen, ours / pen, ours / pen <= 1.0 && ours <= 100 ? "met" : "NOT MET");
    if (pen > 0 && panning > 0)
        std::printf("panning, a new view each redraw: %.1f ms = %.2f x the same pen\n", panning, panning / pen);
    if (pen > 0 && one > 0)
        std::printf("on one painter (no bands): %.1f ms = %.2f x the same pen\n", one, one / pen);
    return 0;
}
