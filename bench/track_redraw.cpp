// Redrawing a track of 1,000,000 points at zoom 12 on a 1920 x 1080 map
// picture: refresh_groute (pixels already cached for the zoom, as on every
// redraw but the first) against QPainter drawing the same points as one
// polyline with a 1-pixel pen, measured in the same run. The first redraw
// after a selection (working copies, leg styles, the projection of every
// point) is measured against projecting the same points with a plain double
// Mercator and drawing them as that polyline.
//
// The track: bench/support/city_track.h.
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QThread>

#include <benchmark/benchmark.h>

#include "bench/support/city_track.h"
#include "bench/support/goal_line.h"
#include "bench/support/ratio_reporter.h"

#include "map/projection.h"
#include "monitor/track_drawing.h"
#include "shell/daycount.h"
#include "shell/settings.h"
#include "tests/support/fake_track_layer_host.h"

namespace {

using namespace corvane;

constexpr int kPoints = 1000000;
constexpr int kZoom = 12;
constexpr int kBase = 1;
constexpr int kW = 1920;
constexpr int kH = 1080;

struct Bench {
    Settings settings;
    Selection sel;
    test::FakeTrackLayerHost host;
    TrackLayer layer{sel, settings};
    std::vector<QPoint> polyline;
    qint64 ox = 0, oy = 0;
    QImage canvas{kW, kH, QImage::Format_ARGB32_Premultiplied};

    Bench()
    {
        makeCityTrack(sel.trackPoints, kPoints);
        sel.objectIndex = 0;
        sel.changed();

        host.attach(layer);
        host.hooks.zoom = [] { return kZoom; };
        host.hooks.baseMapType = [] { return kBase; };
        WorldPixel c;
        calc_xy(CityTrack::centreLon(), CityTrack::centreLat(), kZoom, kBase, c);
        ox = c.x - kW / 2;
        oy = c.y - kH / 2;
        polyline.reserve(kPoints);
        for (const TrackPoint& p : sel.trackPoints.records()) {
            WorldPixel w;
            calc_xy(p.lon, p.lat, kZoom, kBase, w);
            polyline.emplace_back(int(w.x - ox), int(w.y - oy));
        }
    }
};

Bench& bench()
{
    static Bench b;
    return b;
}

void BM_PolylineBaseline(benchmark::State& state)
{
    Bench& b = bench();
    for (auto _ : state) {
        b.canvas.fill(Qt::white);
        QPainter p(&b.canvas);
        p.setPen(QPen(Qt::yellow, 1));
        p.drawPolyline(b.polyline.data(), int(b.polyline.size()));
    }
}

// The map panned by a few pixels between redraws, as while dragging.
void BM_RefreshGroute(benchmark::State& state)
{
    Bench& b = bench();
    {
        QPainter warm(&b.canvas);
        b.layer.refresh_groute(warm, b.ox, b.oy);
    }
    int k = 0;
    for (auto _ : state) {
        ++k;
        b.canvas.fill(Qt::white);
        QPainter p(&b.canvas);
        b.layer.refresh_groute(p, b.ox + (k % 41) - 20, b.oy + (k % 29) - 14);
    }
}

// Every redraw with the player at another point.
void BM_RefreshGroutePlayerMoving(benchmark::State& state)
{
    Bench& b = bench();
    int position = 0;
    b.host.hooks.slider = [&position] { return std::pair<int, int>(kPoints, position); };
    for (auto _ : state) {
        position = kPoints - 1 - (position + 1) % 1000;
        b.canvas.fill(Qt::white);
        QPainter p(&b.canvas);
        b.layer.refresh_groute(p, b.ox, b.oy);
    }
    b.host.hooks.slider = nullptr;
}

// The baseline of the first redraw: every point projected with the plain
// double spherical Mercator, then the 1-pixel polyline.
void BM_ProjectAndPolylineBaseline(benchmark::State& state)
{
    Bench& b = bench();
    std::vector<QPoint> line;
    for (auto _ : state) {
        const double w = double(worldSize[kZoom]);
        line.resize(b.sel.trackPoints.records().size());
        size_t k = 0;
        for (const TrackPoint& p : b.sel.trackPoints.records()) {
            const double s = std::sin(p.lat * (M_PI / 180.0));
            const double x = (p.lon + 180.0) / 360.0 * w;
            const double y = (0.5 - std::log((1.0 + s) / (1.0 - s)) / (4.0 * M_PI)) * w;
            line[k++] = QPoint(int(std::lround(x - double(b.ox))), int(std::lround(y - double(b.oy))));
        }
        b.canvas.fill(Qt::white);
        QPainter p(&b.canvas);
        p.setPen(QPen(Qt::yellow, 1));
        p.drawPolyline(line.data(), int(line.size()));
    }
}

// The first redraw after a selection: nothing of the layer's is kept.
void BM_FirstRedraw(benchmark::State& state)
{
    Bench& b = bench();
    for (auto _ : state) {
        b.sel.changed();
        b.canvas.fill(Qt::white);
        QPainter p(&b.canvas);
        b.layer.refresh_groute(p, b.ox, b.oy);
    }
}

BENCHMARK(BM_ProjectAndPolylineBaseline)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FirstRedraw)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PolylineBaseline)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RefreshGroute)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RefreshGroutePlayerMoving)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Zooming between 12 and 13 and back: the pixels and pictures of both
// zooms are kept.
void BM_RefreshGrouteZoomChange(benchmark::State& state)
{
    Bench& b = bench();
    int zoom = kZoom;
    b.host.hooks.zoom = [&zoom] { return zoom; };
    for (auto _ : state) {
        zoom = zoom == kZoom ? kZoom + 1 : kZoom;
        const qint64 f = zoom == kZoom ? 1 : 2;
        b.canvas.fill(Qt::white);
        QPainter p(&b.canvas);
        b.layer.refresh_groute(p, (b.ox + kW / 2) * f - kW / 2, (b.oy + kH / 2) * f - kH / 2);
    }
    b.host.hooks.zoom = [] { return kZoom; };
}
BENCHMARK(BM_RefreshGrouteZoomChange)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Zooming through 9, 10, ..., 14 and again without a pause: more zooms
// than pictures are kept, and the work ahead for the neighbouring zooms
// has no time to finish, so most changes draw the legs of the new zoom
// anew.
void BM_RefreshGrouteNewZoom(benchmark::State& state)
{
    Bench& b = bench();
    int zoom = kZoom;
    b.host.hooks.zoom = [&zoom] { return zoom; };
    for (auto _ : state) {
        zoom = zoom == 14 ? 9 : zoom + 1;
        const double f = std::ldexp(1.0, zoom - kZoom);
        b.canvas.fill(Qt::white);
        QPainter p(&b.canvas);
        b.layer.refresh_groute(p, qint64(double(b.ox + kW / 2) * f) - kW / 2, qint64(double(b.oy + kH / 2) * f) - kH / 2);
    }
    b.host.hooks.zoom = [] { return kZoom; };
}
BENCHMARK(BM_RefreshGrouteNewZoom)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Zooming in by one step at a time through 9..14, then back to 9 (not
// measured), each step after the view settled (the work ahead for the
// neighbouring zooms done): more zooms than pictures are kept, so each
// measured step is to a zoom whose picture is there only because it was
// made ahead.
void BM_RefreshGrouteNeighbourZoom(benchmark::State& state)
{
    Bench& b = bench();
    int zoom = 9;
    b.host.hooks.zoom = [&zoom] { return zoom; };
    const auto redraw = [&b, &zoom] {
        const double f = std::ldexp(1.0, zoom - kZoom);
        b.canvas.fill(Qt::white);
        QPainter p(&b.canvas);
        b.layer.refresh_groute(p, qint64(double(b.ox + kW / 2) * f) - kW / 2, qint64(double(b.oy + kH / 2) * f) - kH / 2);
    };
    redraw();
    for (auto _ : state) {
        state.PauseTiming();
        b.layer.waitForWorkAhead();
        if (zoom == 14) {
            zoom = 9;
            redraw();
            b.layer.waitForWorkAhead();
        }
        ++zoom;
        state.ResumeTiming();
        redraw();
    }
    b.layer.waitForWorkAhead();
    b.host.hooks.zoom = [] { return kZoom; };
}
BENCHMARK(BM_RefreshGrouteNeighbourZoom)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench& b = bench();

    corvane::RatioReporter reporter;
    if (!corvane::run_benchmarks(&argc, argv, reporter))
        return 1;

    const double base = reporter.time("BM_PolylineBaseline");
    const double ours = reporter.time("BM_RefreshGroute");
    const double moving = reporter.time("BM_RefreshGroutePlayerMoving");
    const double zooming = reporter.time("BM_RefreshGrouteZoomChange");
    const double newZoom = reporter.time("BM_RefreshGrouteNewZoom");
    const double neighbour = reporter.time("BM_RefreshGrouteNeighbourZoom");
    const double firstBase = reporter.time("BM_ProjectAndPolylineBaseline");
    const double first = reporter.time("BM_FirstRedraw");
    std::printf("\ntrack of %d points, zoom %d, %dx%d: %d legs visible, %d rasterised\n", kPoints, kZoom, kW, kH,
                b.layer.lastVisibleLegs(), b.layer.lastRasterisedLegs());
    // The first redraw spreads its legs over the cores it may use: on all of
    // them (eight on these machines) it must take 0.5 of the plain way at
    // most, pinned to fewer (taskset) no more than the plain way.
    const int cores = QThread::idealThreadCount();
    const bool allCores = cores >= int(std::thread::hardware_concurrency());
    const double firstGoal = allCores ? 0.5 : 1.0;
    if (firstBase > 0 && first > 0) {
        std::printf("first redraw of a selection / plain double projection and one polyline (%d cores): "
                    "%.1f ms / %.1f ms = %.3f (goal <= %g)\n",
                    cores, first, firstBase, first / firstBase, firstGoal);
        const std::string figure = "first redraw of a 1M-point track / plain projection and polyline, " +
                                   std::to_string(cores) + (allCores ? " cores (all)" : " cores");
        print_goal(figure.c_str(), first / firstBase, GoalKind::AtMost, firstGoal);
    }
    if (base > 0 && ours > 0) {
        std::printf("refresh_groute / one QPainter polyline: %.1f ms / %.1f ms = %.3f (goal <= 0.01)\n", ours, base,
                    ours / base);
        print_goal("pan of a 1M-point track / one QPainter polyline", ours / base, GoalKind::AtMost, 0.01);
    }
    if (base > 0 && moving > 0)
        std::printf("with the player moving: %.1f ms = %.3f\n", moving, moving / base);
    if (base > 0 && zooming > 0) {
        std::printf("zooming 12 <-> 13 / one QPainter polyline: %.1f ms / %.1f ms = %.3f (goal <= 0.1)\n",
                    zooming, base, zooming / base);
        print_goal("zooming a 1M-point track 12 <-> 13 / one QPainter polyline", zooming / base, GoalKind::AtMost,
                   0.1);
    }
    if (base > 0 && newZoom > 0)
        std::printf("zooming 9 -> 10 -> ... -> 14 without a pause (legs mostly drawn anew): %.1f ms = %.3f\n", newZoom,
                    newZoom / base);
    if (base > 0 && neighbour > 0) {
        std::printf("zooming in by one step after the view settled (picture made ahead) / one QPainter polyline: "
                    "%.1f ms / %.1f ms = %.3f (goal <= 0.1)\n",
                    neighbour, base, neighbour / base);
        print_goal("zooming a 1M-point track in by one step, settled / one QPainter polyline", neighbour / base,
                   GoalKind::AtMost, 0.1);
    }
    return 0;
}
