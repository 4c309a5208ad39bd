// Map view redraw speed: a full redraw of a 1920 x 1080 view whose tiles
// are all in the disk cache, with the decoded tiles already in memory (warm)
// (for the same view, and for a view moved by a few pixels each time) and
// with the decoded-tile cache emptied before every redraw (cold), each
// against a baseline measured in the same run: decoding the same JPEG tiles
// and drawing them once into a 1920 x 1080 picture without the view, on one
// thread. The cold redraw is measured twice: with the view decoding its
// tiles itself (serial) and with the tiles decoded on the thread pool, until
// the redraw after the last decode has drawn them all; for that one the
// main thread's own CPU time is printed as well (what the pool leaves it).
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/goal_line.h"
#include "bench/support/ratio_reporter.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include "map/inet_fetcher.h"
#include "map/map_renderer.h"
#include "map/tile_cache.h"
#include "map/tile_sources.h"
#include "map/url_builders.h"
#include "map/view_geometry.h"
#include "shell/session.h"
#include "shell/settings.h"

namespace {

using namespace corvane;

constexpr int kZoom = 12;
constexpr double kLon = 37.617;
constexpr double kLat = 55.755;
const QSize kView(1920, 1080);

// A tile with the texture of a satellite picture: soft noise over a
// gradient, stored as JPEG of quality 85.
QByteArray tileJpeg(QRandomGenerator& random)
{
    QImage img(256, 256, QImage::Format_RGB32);
    const int r0 = int(random.bounded(120)), g0 = int(random.bounded(120)), b0 = int(random.bounded(80));
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const int n = int(random.bounded(40));
            img.setPixel(x, y, qRgb(qMin(255, r0 + x / 4 + n), qMin(255, g0 + y / 4 + n), qMin(255, b0 + n)));
        }
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG", 85);
    return bytes;
}

struct World {
    QTemporaryDir dir;
    QString root;
    Settings settings;
    Session session;
    std::unique_ptr<InetFetcher> inet;
    std::unique_ptr<TileUrlBuilder> urls;
    std::unique_ptr<MapRenderer> renderer;
    std::unique_ptr<MapRenderer> parallel;  // decodes on the thread pool
    ViewGeometry geometry;
    struct Tile {
        QString path;
        QPoint at;
    };
    std::vector<Tile> tiles;  // the visible ones

    World()
    {
        root = dir.path() + "/";
        settings.baseMapType = 1;  // satellite: JPEG tiles
        settings.scrollButtons = false;
        session.busy = false;
        geometry = computeViewGeometry(kView, kLon, kLat, kZoom, 1);
        const TileSource& kh = *tileSourceByCode(u"kh");
        QRandomGenerator random(42);
        // The visible tiles, and a ring around them for the moved view.
        for (int j = -1; j <= geometry.rows; ++j)
            for (int i = -1; i <= geometry.columns; ++i) {
                const int x = geometry.firstColumn + i, y = geometry.firstRow + j;
                const QString path = tileCachePath(root, kh, x, y, kZoom);
                QDir().mkpath(QFileInfo(path).path());
                QFile f(path);
                f.open(QIODevice::WriteOnly);
                f.write(tileJpeg(random));
                if (i >= 0 && j >= 0 && i < geometry.columns && j < geometry.rows)
                    tiles.push_back({path, geometry.cellPosition(i, j)});
            }
        inet = std::make_unique<InetFetcher>(settings);
        urls = std::make_unique<TileUrlBuilder>(settings);
        renderer = std::make_unique<MapRenderer>(settings, session, *inet, *urls, root);
        parallel = std::make_unique<MapRenderer>(settings, session, *inet, *urls, root);
        parallel->decodeInParallel(QThread::idealThreadCount());
        for (MapRenderer* r : {renderer.get(), parallel.get()}) {
            r->setViewSize(kView);
            r->curLon = kLon;
            r->curLat = kLat;
            r->curZoom = kZoom;
        }
    }
};

World& world()
{
    static World w;
    return w;
}

// Baseline: decode every visible tile and draw it once into a picture.
void BM_DecodeAndDrawOnce(benchmark::State& state)
{
    World& w = world();
    QImage picture(kView, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&picture);
        for (const World::Tile& t : w.tiles) {
            QImageReader reader(t.path);
            p.drawImage(t.at, reader.read());
        }
        p.end();
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.counters["tiles"] = double(w.tiles.size());
}

// The view's full redraw with every decoded tile in memory.
void BM_RedrawWarm(benchmark::State& state)
{
    World& w = world();
    w.renderer->refresh_screen();  // warms the decoded-tile cache
    for (auto _ : state) {
        w.renderer->refresh_screen();
        benchmark::DoNotOptimize(w.renderer->image().constBits());
    }
    if (!w.renderer->tileQueue().isEmpty())
        state.SkipWithError("tiles missing from the fixture");
}

// The same after a move of the view by a few pixels each time: the
// off-screen picture's surroundings are filled anew as well.
void BM_RedrawWarmMoved(benchmark::State& state)
{
    World& w = world();
    w.renderer->refresh_screen();
    int k = 0;
    for (auto _ : state) {
        w.renderer->curLon = kLon + ((k++ % 2) ? 0.003 : 0.0);
        w.renderer->refresh_screen();
        benchmark::DoNotOptimize(w.renderer->image().constBits());
    }
    w.renderer->curLon = kLon;
    state.counters["big_MB"] = double(w.renderer->bigBitmap().sizeInBytes()) / (1 << 20);
    if (!w.renderer->tileQueue().isEmpty())
        state.SkipWithError("tiles missing from the fixture");
}

// The view's full redraw with the decoded-tile cache emptied first.
void BM_RedrawCold(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state) {
        state.PauseTiming();
        w.renderer->tileCache().clear();
        state.ResumeTiming();
        w.renderer->refresh_screen();
        benchmark::DoNotOptimize(w.renderer->image().constBits());
    }
}

// Runs the events until the parallel view has drawn every tile.
void drainDecodes(MapRenderer& r)
{
    while (r.tilesPending() > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// CPU time of the calling thread, in ms.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The main thread's CPU time per cold parallel redraw, one entry a repetition.
std::vector<double>& mainThreadCpuMs()
{
    static std::vector<double> samples;
    return samples;
}

// The cold redraw with the tiles decoded on the pool: from the redraw
// until the one after the last decode has returned.
void BM_RedrawColdParallel(benchmark::State& state)
{
    World& w = world();
    double busy = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.parallel->tileCache().clear();
        state.ResumeTiming();
        const double before = threadCpuMs();
        w.parallel->refresh_screen();
        drainDecodes(*w.parallel);
        busy += threadCpuMs() - before;
        benchmark::DoNotOptimize(w.parallel->image().constBits());
    }
    if (state.iterations() > 0) {
        mainThreadCpuMs().push_back(busy / double(state.iterations()));
        state.counters["main_cpu_ms"] = mainThreadCpuMs().back();
    }
    // The picture is the one the view draws on its own.
    w.renderer->refresh_screen();
    if (w.parallel->image() != w.renderer->image())
        state.SkipWithError("the parallel picture differs from the serial one");
    state.counters["threads"] = QThread::idealThreadCount();
}

// The warm redraw of the parallel view (every picture in memory).
void BM_RedrawWarmParallel(benchmark::State& state)
{
    World& w = world();
    w.parallel->refresh_screen();
    drainDecodes(*w.parallel);
    for (auto _ : state) {
        w.parallel->refresh_screen();
        benchmark::DoNotOptimize(w.parallel->image().constBits());
    }
    if (w.parallel->tilesPending() > 0)
        state.SkipWithError("a warm redraw waited for decodes");
}

// The baseline and the cold redraws are repeated, their repetitions
// interleaved with the others' (see main), and the median of each counts.
constexpr int kRepetitions = 7;
BENCHMARK(BM_DecodeAndDrawOnce)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_RedrawWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawWarmMoved)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawCold)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_RedrawWarmParallel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawColdParallel)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The repetitions of the benchmarks run in a random order, so that a
    // spell of load on the shared machine falls on the baseline and the
    // redraws alike (a flag on the command line still decides).
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    bool given = false;
    for (char* a : args)
        given = given || std::string(a).starts_with("--benchmark_enable_random_interleaving");
    if (!given)
        args.push_back(interleave);
    int count = int(args.size());
    args.push_back(nullptr);
    corvane::RatioReporter reporter;
    if (!corvane::run_benchmarks(&count, args.data(), reporter))
        return 1;
    const auto printSamples = [&reporter](const char* name) {
        std::printf("%s samples (ms):", name);
        for (const double t : reporter.samples(name))
            std::printf(" %.1f", t);
        std::printf("\n");
    };
    std::printf("\n");
    for (const char* name : {"BM_DecodeAndDrawOnce", "BM_RedrawCold", "BM_RedrawColdParallel"})
        printSamples(name);
    if (std::vector<double> busy = mainThreadCpuMs(); !busy.empty()) {
        std::printf("BM_RedrawColdParallel main thread CPU per run (ms, the sizing runs too):");
        for (const double t : busy)
            std::printf(" %.1f", t);
        std::sort(busy.begin(), busy.end());
        std::printf(" (median %.2f of %.2f ms)\n", busy[busy.size() / 2],
                    reporter.time("BM_RedrawColdParallel"));
    }

    const double base = reporter.time("BM_DecodeAndDrawOnce");
    if (base <= 0)
        return 0;
    std::printf("\n%zu visible tiles of a %dx%d view; decoding and drawing them once (median): %.2f ms\n",
                world().tiles.size(), kView.width(), kView.height(), base);
    for (const char* name : {"BM_RedrawWarm", "BM_RedrawWarmMoved", "BM_RedrawCold",
                             "BM_RedrawWarmParallel"}) {
        const double t = reporter.time(name);
        if (t > 0)
            std::printf("%s: %.2f ms, %.2f x the baseline\n", name, t, t / base);
    }
    reporter.printRatio("Cold redraw, tiles decoded by the view itself (serial) / once on one thread (medians)",
                        "BM_RedrawCold", "BM_DecodeAndDrawOnce");
    const double cold = reporter.printRatio("Cold redraw, tiles decoded on the pool / once on one thread (medians)",
                                            "BM_RedrawColdParallel", "BM_DecodeAndDrawOnce", 0.4);
    print_goal("cold full-HD map / decoding once on one thread", cold, GoalKind::AtMost, 0.4);
    return 0;
}
