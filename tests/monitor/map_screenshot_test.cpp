// Selecting an object with a stored track draws it on the map view: the
// map renderer and its view, the track layers registered with the renderer,
// the selection from the private server. The picture taken of the view
// (a screenshot of the window when the tests run under X, the widget's
// own picture offscreen) shows the track colour along every leg.
//
// CORVANE_SCREENSHOT_DIR: where to keep the picture (map_track.png).
#include "map/inet_fetcher.h"
#include "map/map_renderer.h"
#include "map/projection.h"
#include "map/url_builders.h"
#include "map/windows/map_view.h"
#include "monitor/track_monitor.h"
#include "shell/daycount.h"
#include "shell/seams.h"
#include "shell/session.h"
#include "shell/settings.h"
#include "tests/support/fake_track_monitor.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/test_caps.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

constexpr double kLat = 55.75;
constexpr double kLon = 37.62;
constexpr int kZoom = 15;

class MapScreenshot : public test::SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        test::SchemaDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
        settings.baseMapType = 19;
        settings.autoLoadTiles = false;
        settings.mapRasterCache = false;
        settings.scrollButtons = false;
        settings.useAnonymizer = false;
        settings.seasonalTime = false;
        settings.trackWidth = 3;
        settings.trackArrows = false;
        session.busy = false;
        session.tzOffset = 0;
    }

    // Pumps events until `done` or the time is up.
    static bool waitFor(const std::function<bool()>& done, int ms = kHangCapMs)
    {
        QDeadlineTimer deadline(testCapMs(ms));
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    QTemporaryDir dir;
    Settings settings;
    Session session;
};

TEST_F(MapScreenshot, SelectedObjectsTrackIsDrawnAlongItsLegs)
{
    // A track of six positions crossing the view west to east, one a minute.
    QString values;
    for (int i = 0; i < 6; ++i) {
        if (i)
            values += QLatin1Char(',');
        values += QStringLiteral("(7, '2024-03-05', '10:0%1:00', %2, %3, 100, 20, 255, 9, 'NOP')")
                      .arg(i)
                      .arg(kLat + (i % 2) * 0.0008, 0, 'f', 6)
                      .arg(kLon - 0.005 + i * 0.002, 0, 'f', 6);
    }
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, lon, height, speed, message, "
                                      "satellite, contr) VALUES ")
                       + values))
        << q.lastError().text().toStdString();

    Seams seams;
    InetFetcher inet(settings);
    TileUrlBuilder urls(settings);
    MapRenderer renderer(settings, session, inet, urls, dir.path() + QLatin1Char('/'));
    renderer.setViewSize(QSize(800, 600));
    renderer.curZoom = kZoom;
    renderer.curLon = 0;
    renderer.curLat = 0;
    renderer.connectSeams(seams);

    TrackMonitor monitor(settings, session);
    monitor.connectSeams(seams);
    monitor.track.registerLayers(renderer.layers);
    test::FakeTrackMonitor parts;
    parts.attach(monitor);
    parts.hooks.zoom = [&renderer] { return renderer.curZoom; };
    parts.hooks.baseMapType = [this] { return settings.baseMapType; };
    parts.hooks.selectedObject = [] { return 0; };
    parts.hooks.idObj = [](int) { return 7; };
    parts.hooks.connection = [this] { return params(); };
    parts.hooks.centreOn = [&renderer](double lon, double lat) {
        renderer.curLon = lon;
        renderer.curLat = lat;
    };
    parts.hooks.refresh_screen = [&seams] { seams.map.refresh_screen(); };
    monitor.period.startDate = monitor.period.endDate = EncodeDate(2024, 3, 5);
    monitor.period.startTime = 9 / 24.0;
    monitor.period.endTime = 11 / 24.0;

    MapView view(renderer);
    view.resize(800, 600);
    view.show();
    renderer.refresh_screen();

    // Choosing the object: the deferred change selects its messages.
    monitor.tmSelectTimer();
    ASSERT_TRUE(monitor.controller.waitIdle());
    ASSERT_EQ(monitor.selection.trackPoints.size(), 6);
    // Centre on the track's middle and redraw as the map does.
    renderer.curLon = kLon;
    renderer.curLat = kLat + 0.0004;
    renderer.refresh_screen();
    ASSERT_TRUE(waitFor([&] { return view.isVisible(); }));
    QCoreApplication::processEvents();

    QImage shot;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        waitFor([] { return false; }, 300);  // let the window reach the screen
        shot = view.screen()->grabWindow(view.winId()).toImage();
    } else {
        shot = view.grab().toImage();
    }
    ASSERT_EQ(shot.size(), QSize(800, 600));
    const QString keep = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR");
    if (!keep.isEmpty())
        shot.save(keep + QStringLiteral("/map_track.png"));

    // trackColorOnline (TColor 0x00FFFF) is yellow.
    const QColor track(0xFF, 0xFF, 0x00);
    const auto screenOf = [&renderer](double lon, double lat) {
        WorldPixel w;
        calc_xy(lon, lat, kZoom, 19, w);
        return QPoint(int(w.x - renderer.screenOriginX()), int(w.y - renderer.screenOriginY()));
    };
    for (int i = 1; i < 6; ++i) {
        const QPoint a = screenOf(kLon - 0.005 + (i - 1) * 0.002, kLat + ((i - 1) % 2) * 0.0008);
        const QPoint b = screenOf(kLon - 0.005 + i * 0.002, kLat + (i % 2) * 0.0008);
        const QPoint mid = (a + b) / 2;
        ASSERT_TRUE(shot.rect().contains(mid));
        // Along the leg, within a pixel of its middle.
        bool found = false;
        for (int dy = -1; dy <= 1 && !found; ++dy)
            for (int dx = -1; dx <= 1 && !found; ++dx)
                found = shot.pixelColor(mid + QPoint(dx, dy)) == track;
        EXPECT_TRUE(found) << "leg " << i << " at " << mid.x() << "," << mid.y();
    }
}

}  // namespace
}  // namespace corvane
