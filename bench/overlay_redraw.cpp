// People's-map overlay redraw speed: a 1920 x 1080 view whose 40 visible
// tiles each have a cached people's-map file of about 500 objects, redrawn
// with the parsed files warm in the overlay store, as a ratio to the same
// redraw with the overlay off, measured in the same run.
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/support/ratio_reporter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "geo/overlay_layers.h"
#include "geo/overlay_store.h"
#include "map/inet_fetcher.h"
#include "map/map_renderer.h"
#include "map/projection.h"
#include "map/tile_cache.h"
#include "map/tile_sources.h"
#include "map/url_builders.h"
#include "map/view_geometry.h"
#include "shell/session.h"
#include "shell/settings.h"

namespace {

using namespace corvane;

constexpr int kZoom = 14;
constexpr double kLon = 37.617;
constexpr double kLat = 55.755;
const QSize kView(1920, 1080);
constexpr int kObjectsPerTile = 500;

// Seven decimals keep the rounding far below a pixel: at zoom 14 a pixel spans 360 / (256 *
// 16384), about 0.0000858 degrees of longitude.
QByteArray num(double v) { return QByteArray::number(v, 'f', 7); }

// About 500 roads, rivers and buildings inside tile (x, y).
QByteArray peopleFile(int x, int y, QRandomGenerator& random)
{
    static const char* lines[] = {"road", "river", "railway", "trams"};
    static const char* areas[] = {"building-residential", "vegetation-park", "hydro-reservoir", "other"};
    QByteArray out;
    for (int k = 0; k < kObjectsPerTile; ++k) {
        const bool polygon = k % 2 == 1;
        const char* category = polygon ? areas[k % 4] : lines[k % 4];
        QByteArray data = "[";
        const int n = polygon ? 4 : 5;
        // The start is at most 199 pixels into the 256-pixel tile. A polyline adds up to 40 across
        // and 28 down, a polygon up to 30 each way, so the furthest vertex is at 239 and no object
        // crosses into a neighbour.
        const double px = x * 256.0 + random.bounded(200), py = y * 256.0 + random.bounded(200);
        for (int i = 0; i < n; ++i) {
            long double lon = 0, lat = 0;
            // Pixels are turned back into degrees with the ellipsoidal parameters, to match base
            // map type 6. A polygon's corners lie at offsets (0,0), (10,7), (20,30) and (30,30),
            // and the first is not repeated at the end.
            pixel_to_lonlat(qint64(px + 10 * i), qint64(py + (polygon && i >= 2 ? 30 : 7 * i)), kZoom,
                            kEllipsoidalParams, lon, lat);
            data += (i ? ",[" : "[") + num(double(lon)) + "," + num(double(lat)) + "]";
        }
        data += "]";
        // The file is a bare run of objects, each followed by a comma, with no enclosing array.
        // Ids restart at 0 in every tile.
        out += "{\"properties\":{\"id\":\"" + QByteArray::number(k) + "\",\"categoryId\":\""
               + category + "\",\"title\":\"Объект " + QByteArray::number(k) + "\",\"type\":\""
               + (polygon ? "polygon" : "polyline") + "\",\"data\":" + data + "}},";
    }
    return out;
}

// Settings and session are declared before the objects built from them, so they are destroyed
// after them. The signal handlers capture this, so a World has to stay at one address.
struct World {
    QTemporaryDir dir;
    QString root;
    Settings settings;
    Session session;
    std::unique_ptr<InetFetcher> inet;
    std::unique_ptr<TileUrlBuilder> urls;
    std::unique_ptr<MapRenderer> renderer;
    OverlayStore store;
    std::unique_ptr<PeopleMapLayer> layer;
    int files = 0;

    World()
    {
        root = dir.path() + "/";
        settings.baseMapType = 6;  // the people's map lies on the ellipsoidal grid
        settings.scrollButtons = false;
        settings.autoLoadTiles = false;
        settings.mapRasterCache = false;
        session.busy = false;
        // The same view size, centre, zoom and map type are given to the renderer below. If they
        // differed, the files would lie under tiles the redraw does not visit.
        const ViewGeometry g = computeViewGeometry(kView, kLon, kLat, kZoom, 6);
        const TileSource& y6 = *tileSourceByCode(u"y6");
        // A fixed seed gives the same objects on every run.
        QRandomGenerator random(42);
        // Tiles are filled row by row until 40 files exist. A grid 9 columns wide would get four
        // full rows and four tiles of the fifth.
        for (int j = 0; j < g.rows; ++j)
            for (int i = 0; i < g.columns && files < 40; ++i) {
                const QString path = tileCachePath(root, y6, g.firstColumn + i, g.firstRow + j, kZoom);
                // QFile::open does not create missing directories, so the path is made first.
                QDir().mkpath(QFileInfo(path).path());
                QFile f(path);
                f.open(QIODevice::WriteOnly);
                f.write(peopleFile(g.firstColumn + i, g.firstRow + j, random));
                ++files;
            }
        inet = std::make_unique<InetFetcher>(settings);
        urls = std::make_unique<TileUrlBuilder>(settings);
        renderer = std::make_unique<MapRenderer>(settings, session, *inet, *urls, root);
        renderer->setViewSize(kView);
        renderer->curLon = kLon;
        renderer->curLat = kLat;
        renderer->curZoom = kZoom;
        // These two connections feed the store: one tells it a redraw has begun, the other hands
        // it a cached file with the zoom current at that moment.
        QObject::connect(renderer.get(), &MapRenderer::redrawStarted, [this] { store.redrawStarted(); });
        QObject::connect(renderer.get(), &MapRenderer::overlayFileCached,
                         [this](const QString& code, const QString& path) {
                             store.overlayFile(code, path, renderer->curZoom, settings.baseMapType);
                         });
        layer = std::make_unique<PeopleMapLayer>(store, settings);
        renderer->layers.add(*layer);
    }
};

// Built on the first call and shared by both benchmarks, so writing the files stays outside the
// timed loops.
World& world()
{
    static World w;
    return w;
}

void BM_RedrawOverlayOff(benchmark::State& state)
{
    World& w = world();
    w.settings.peopleVectorLayer = false;
    // One untimed redraw takes the first-time work out of the measure.
    w.renderer->refresh_screen();
    for (auto _ : state) {
        w.renderer->refresh_screen();
        benchmark::DoNotOptimize(w.renderer->image().constBits());
    }
}

void BM_RedrawOverlayWarm(benchmark::State& state)
{
    World& w = world();
    w.settings.peopleVectorLayer = true;
    w.renderer->refresh_screen();  // parses every file once
    // Counted after the priming redraw, so only parses inside the timed loop can change it: 40
    // before and 40 after passes, 41 fails the run.
    const int parsed = w.store.parses();
    for (auto _ : state) {
        w.renderer->refresh_screen();
        benchmark::DoNotOptimize(w.renderer->image().constBits());
    }
    state.counters["files"] = double(w.files);
    state.counters["objects"] = double(w.store.visible(OverlayKind::People).size());
    if (w.store.parses() != parsed)
        state.SkipWithError("the warm redraw read files again");
    w.settings.peopleVectorLayer = false;
}

BENCHMARK(BM_RedrawOverlayOff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawOverlayWarm)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the variable must be set
    // before that. A value already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    corvane::RatioReporter reporter;
    if (!corvane::run_benchmarks(&argc, argv, reporter))
        return 1;
    // The names must match the registered benchmark functions. Both times share a unit, which
    // cancels in the ratio: 12 with the overlay against 10 without prints 1.20.
    const double off = reporter.time("BM_RedrawOverlayOff");
    const double on = reporter.time("BM_RedrawOverlayWarm");
    if (off > 0 && on > 0)
        std::printf("people's-map overlay redraw (40 tiles x %d objects, warm) / redraw without it: %.2f\n",
                    kObjectsPerTile, on / off);
    return 0;
}
