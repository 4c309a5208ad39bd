// Memory of the map with a long track: a selection of 1,000,000 points drawn
// in a 1600 x 1000 map view with the background pre-render on, as a
// dispatcher sees it after choosing four months of a vehicle. Prints the
// process's peak and current resident memory (VmHWM, VmRSS) at each step,
// the peak against the goal of 300 MB, and the sizes of the pictures the
// view keeps.
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "bench/support/city_track.h"
#include "bench/support/proc_status.h"
#include "bench/support/goal_line.h"
#include "map/inet_fetcher.h"
#include "map/map_renderer.h"
#include "map/url_builders.h"
#include "monitor/selection.h"
#include "monitor/track_drawing.h"
#include "shell/session.h"
#include "shell/settings.h"
#include "tests/support/fake_track_layer_host.h"

namespace {

using namespace corvane;

constexpr int kPoints = 1000000;
constexpr int kZoom = 12;
const QSize kView(1600, 1000);
constexpr double kGoalMb = 300;

void report(const char* step)
{
    std::printf("%-48s VmHWM %7.1f MB  VmRSS %7.1f MB\n", step, statusMb("VmHWM:"), statusMb("VmRSS:"));
}

double imageMb(const QImage& img)
{
    return double(img.sizeInBytes()) / (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Settings settings;
    settings.baseMapType = 1;
    settings.scrollButtons = false;
    settings.autoLoadTiles = false;
    settings.mapRasterCache = true;  // the background pre-render
    Session session;
    session.busy = false;
    InetFetcher inet(settings);
    TileUrlBuilder urls(settings);
    MapRenderer renderer(settings, session, inet, urls, dir.path() + QLatin1Char('/'));
    renderer.setViewSize(kView);
    renderer.curLon = CityTrack::centreLon();
    renderer.curLat = CityTrack::centreLat();
    renderer.curZoom = kZoom;
    report("started");

    // The view without a track, its pre-render handed over.
    const auto redrawAndWait = [&] {
        renderer.refresh_screen();
        QElapsedTimer t;
        t.start();
        bool done = false;
        QObject::connect(&renderer, &MapRenderer::prerenderFinished, &renderer, [&done] { done = true; },
                         Qt::SingleShotConnection);
        while (!done && t.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return done;
    };
    if (!redrawAndWait())
        std::printf("the pre-render did not finish\n");
    report("map drawn and pre-rendered, no track");

    Selection sel;
    TrackLayer track(sel, settings);
    test::FakeTrackLayerHost host;
    host.attach(track);
    host.hooks.zoom = [&renderer] { return renderer.curZoom; };
    host.hooks.baseMapType = [&settings] { return settings.baseMapType; };
    track.registerLayers(renderer.layers);
    makeCityTrack(sel.trackPoints, kPoints);
    sel.objectIndex = 0;
    sel.changed();
    report("1,000,000 points selected");

    renderer.curZoom = kZoom + 1;
    if (!redrawAndWait())
        std::printf("the pre-render did not finish\n");
    renderer.curZoom = kZoom;
    if (!redrawAndWait())
        std::printf("the pre-render did not finish\n");
    report("track drawn at zooms 13 and 12, pre-rendered");

    std::printf("\nview %dx%d: picture %.1f MB, off-screen picture %dx%d %.1f MB\n", kView.width(),
                kView.height(), imageMb(renderer.image()), renderer.bigBitmap().width(),
                renderer.bigBitmap().height(), imageMb(renderer.bigBitmap()));
    const double peak = statusMb("VmHWM:");
    std::printf("peak resident memory / goal: %.1f MB / %.0f MB = %.3f (goal <= 1.0)\n", peak, kGoalMb,
                peak / kGoalMb);
    print_goal("memory of a 1M-point track at 1600x1000 (VmHWM)", peak, GoalKind::AtMost, kGoalMb, "MB");
    renderer.shutdown();
    return 0;
}
