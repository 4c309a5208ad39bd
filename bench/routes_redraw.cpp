// refresh_lines of 1,000 checked laid routes of 1,000 points each, spread
// over a city and its surroundings, on a 1920 x 1080 map picture with the
// default pen (2 pixels, opaque, solid, anti-aliased), in a view never drawn
// before: after a pan (the view moved to a place it has not been, at zoom
// 12) and after a zoom (to the next of zooms 11..13, at a place not drawn
// before). Each is measured against the same polylines drawn plainly in
// that view in the same run: QPainter drawing each route as one polyline
// with the layer's pen (the route's colour, 2 pixels, anti-aliased) on one
// painter. The plain side keeps the world pixels of the pan's zoom (a pan
// costs it no projection) and projects the points anew after a zoom.
// Goal: a new view at most 1.0 x the plain polylines. The redraw of a view
// drawn before (which the layer's kept strokes serve) and the plain
// cosmetic 1-pixel polylines are printed apart.
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QThread>

#include "bench/support/goal_line.h"
#include "bench/support/ratio_reporter.h"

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

// The k-th new place of a view: a walk over a grid of places 13 x 11
// pixels apart around the middle (each place once for the first 3,721
// views of a zoom).
QPoint newPlace(int k)
{
    return QPoint(((k % 61) - 30) * 13, (((k / 61) % 61) - 30) * 11);
}

constexpr int kPanZoom = 12;
constexpr int kFirstZoom = 11;
constexpr int kLastZoom = 13;

struct Bench {
    Settings settings;
    LaidRouteDraft draft;
    LaidRoutes routes{draft};
    int zoom = kPanZoom;
    RouteLayer layer{routes, settings, zoom};
    std::vector<QPen> pens;                     // the layer's pen of each route
    std::vector<std::vector<WorldPixel>> world;  // each route's world pixels at zoom 12
    QImage image{kW, kH, QImage::Format_ARGB32_Premultiplied};
    int panned = 0;
    int zoomed = 0;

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
        for (const ArtLaidRoute& r : routes.routes) {
            if (r.points.empty())
                continue;
            QColor c = bgrToColor(quint32(r.color) & 0xFFFFFFu);
            c.setAlpha(routeAlphaOf(settings.routeAlpha));
            pens.emplace_back(c, settings.routeWidth);
        }
        world = project(kPanZoom);
    }

    std::vector<std::vector<WorldPixel>> project(int z) const
    {
        std::vector<std::vector<WorldPixel>> out;
        out.reserve(routes.routes.size());
        for (const ArtLaidRoute& r : routes.routes) {
            if (r.points.empty())
                continue;
            std::vector<WorldPixel> pts;
            pts.reserve(r.points.size());
            for (const LonLatPoint& p : r.points) {
                WorldPixel w;
                calc_xy(p.lon, p.lat, z, kBase, w);
                pts.push_back(w);
            }
            out.push_back(std::move(pts));
        }
        return out;
    }

    // The world pixel of the view's top-left corner at `z`, moved by `by`.
    static std::pair<qint64, qint64> corner(int z, QPoint by)
    {
        WorldPixel c;
        calc_xy(kLon0 + kSpanLon / 2, kLat0 + kSpanLat / 2, z, kBase, c);
        return {c.x - kW / 2 + by.x(), c.y - kH / 2 + by.y()};
    }
};

Bench& bench()
{
    static Bench b;
    return b;
}

// The routes' polylines drawn plainly on one painter in the view whose
// top-left corner is world pixel (left, top).
void drawPlainly(Bench& b, const std::vector<std::vector<WorldPixel>>& world, qint64 left, qint64 top)
{
    b.image.fill(Qt::white);
    QPainter p(&b.image);
    p.setRenderHint(QPainter::Antialiasing, true);
    std::vector<QPoint> line;
    for (size_t i = 0; i < world.size(); ++i) {
        line.clear();
        for (const WorldPixel& w : world[i])
            line.emplace_back(int(w.x - left), int(w.y - top));
        p.setPen(b.pens[i]);
        p.drawPolyline(line.data(), int(line.size()));
    }
}

void BM_CosmeticPolylines(benchmark::State& state)
{
    Bench& b = bench();
    const auto [left, top] = Bench::corner(kPanZoom, QPoint());
    std::vector<std::vector<QPoint>> lines;
    for (const std::vector<WorldPixel>& r : b.world) {
        lines.emplace_back();
        for (const WorldPixel& w : r)
            lines.back().emplace_back(int(w.x - left), int(w.y - top));
    }
    for (auto _ : state) {
        b.image.fill(Qt::white);
        QPainter p(&b.image);
        p.setPen(QPen(Qt::black, 0));
        for (const std::vector<QPoint>& pl : lines)
            p.drawPolyline(pl.data(), int(pl.size()));
    }
}

// The baseline after a pan: the kept world pixels placed in a new view and
// drawn.
void BM_PlainAfterPan(benchmark::State& state)
{
    Bench& b = bench();
    int k = 0;
    for (auto _ : state) {
        const auto [left, top] = Bench::corner(kPanZoom, newPlace(k++));
        drawPlainly(b, b.world, left, top);
    }
}

// The baseline after a zoom: the points projected at the new zoom, then
// drawn.
void BM_PlainAfterZoom(benchmark::State& state)
{
    Bench& b = bench();
    int k = 0;
    constexpr int span = kLastZoom - kFirstZoom + 1;
    for (auto _ : state) {
        const int z = kFirstZoom + k % span;
        const auto [left, top] = Bench::corner(z, newPlace(k / span));
        ++k;
        drawPlainly(b, b.project(z), left, top);
    }
}

// The layer after a pan: every redraw in a view it has not drawn before.
void BM_RefreshLinesAfterPan(benchmark::State& state)
{
    Bench& b = bench();
    b.zoom = kPanZoom;
    {
        // The routes' pixels at this zoom, made once before: a pan keeps
        // the zoom.
        const auto [left, top] = Bench::corner(kPanZoom, QPoint(6, 5));
        b.image.fill(Qt::white);
        QPainter p(&b.image);
        b.layer.refresh_lines(p, left, top, b.image.rect());
    }
    for (auto _ : state) {
        const auto [left, top] = Bench::corner(kPanZoom, newPlace(b.panned++));
        b.image.fill(Qt::white);
        QPainter p(&b.image);
        b.layer.refresh_lines(p, left, top, b.image.rect());
    }
}

// The layer after a zoom: every redraw at another zoom than the last (of
// three; the layer keeps the pixels of two), in a view not drawn before.
void BM_RefreshLinesAfterZoom(benchmark::State& state)
{
    Bench& b = bench();
    constexpr int span = kLastZoom - kFirstZoom + 1;
    for (auto _ : state) {
        const int k = b.zoomed++;
        b.zoom = kFirstZoom + k % span;
        const auto [left, top] = Bench::corner(b.zoom, newPlace(k / span));
        b.image.fill(Qt::white);
        QPainter p(&b.image);
        b.layer.refresh_lines(p, left, top, b.image.rect());
    }
    b.zoom = kPanZoom;
}

// Redraws of one view drawn before, as the map repeats them.
void BM_RefreshLinesSameView(benchmark::State& state)
{
    Bench& b = bench();
    b.zoom = kPanZoom;
    const auto [left, top] = Bench::corner(kPanZoom, QPoint());
    for (auto _ : state) {
        b.image.fill(Qt::white);
        QPainter p(&b.image);
        b.layer.refresh_lines(p, left, top, b.image.rect());
    }
}

BENCHMARK(BM_CosmeticPolylines)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_PlainAfterPan)->Unit(benchmark::kMillisecond)->Iterations(9)->UseRealTime();
BENCHMARK(BM_RefreshLinesAfterPan)->Unit(benchmark::kMillisecond)->Iterations(9)->UseRealTime();
BENCHMARK(BM_PlainAfterZoom)->Unit(benchmark::kMillisecond)->Iterations(9)->UseRealTime();
BENCHMARK(BM_RefreshLinesAfterZoom)->Unit(benchmark::kMillisecond)->Iterations(9)->UseRealTime();
BENCHMARK(BM_RefreshLinesSameView)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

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
    std::printf("\n%d routes of %d points, %dx%d, pen %d px anti-aliased, %d threads\n", kRoutes, kPoints, kW, kH,
                bench().settings.routeWidth, QThread::idealThreadCount());
    const double pan = reporter.printRatio("after a pan (new view, zoom 12): refresh_lines / plain polylines",
                                           "BM_RefreshLinesAfterPan", "BM_PlainAfterPan");
    const double zoom = reporter.printRatio("after a zoom (new view, zooms 11..13): refresh_lines / plain polylines",
                                            "BM_RefreshLinesAfterZoom", "BM_PlainAfterZoom");
    reporter.printRatio("a view drawn before: refresh_lines / plain polylines after a pan", "BM_RefreshLinesSameView",
                        "BM_PlainAfterPan");
    reporter.printRatio("plain cosmetic 1-pixel polylines / plain polylines with the pen", "BM_CosmeticPolylines",
                        "BM_PlainAfterPan");
    if (pan > 0)
        print_goal("1,000 routes x 1,000 points, new view after a pan / plain polylines", pan, GoalKind::AtMost, 1.0);
    if (zoom > 0)
        print_goal("1,000 routes x 1,000 points, new view after a zoom / plain polylines", zoom, GoalKind::AtMost,
                   1.0);
    return 0;
}
