// The manual tile downloads in the running program: the three "Загрузка
// карт" buttons and the popup menu's two items reach the tile downloader
// over the real main window; the tiles come from the fake HTTP server.
#include "app/creation_table.h"
#include "app/map_wiring.h"
#include "app/program.h"
#include "app/startup.h"
#include "map/projection.h"
#include "platform/appdir.h"
#include "map/tile_cache.h"
#include "map/tile_names.h"
#include "map/tile_sources.h"
#include "shell/app.h"
#include "shell/windows/status_panels.h"
#include "shell/windows/tform1.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/main_window_controls.h"
#include "tests/support/test_caps.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace corvane {
using test::ui;
namespace CORVANE_TU {

using test::FakeHttpServer;
using test::HttpReply;

QByteArray pngBytes()
{
    QImage img(256, 256, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

int filesUnder(const QString& folder)
{
    int n = 0;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
        ++n;
    return n;
}

class MapDownloadsWiringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        root = dir.path() + QLatin1Char('/');
        ASSERT_TRUE(createCacheFolders(root));
        server.setHandler([png = pngBytes()](const test::HttpRequest&) -> std::optional<HttpReply> {
            return HttpReply::bytes(png, "image/png");
        });
        app.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log.txt")));
        Settings& s = app.settings;
        s.autoLoadTiles = false;
        s.mapRasterCache = false;
        s.useAnonymizer = false;
        s.tilesFromInternet = true;
        s.tilesFromFolder = false;
        s.googleMirrors = false;
        s.yandexMirrors = false;
        QString base = server.url("/t").toString();
        s.osmMapnikUrl = base;
        s.baseMapType = 19;  // MAPNIK only: one layer, one file a tile
        createAllWindows(app, {});
        form1 = app.window<TForm1>(u"Form1");
        ASSERT_NE(form1, nullptr);
        app.session.formsCreated = true;
        app.session.busy = false;
        wiring = std::make_unique<MapWiring>(app, *form1, root);
        wiring->map.curLon = 37.6;
        wiring->map.curLat = 55.7;
        wiring->map.curZoom = 6;
        wiring->map.setViewSize(QSize(600, 400));
    }
    void TearDown() override { wiring.reset(); }

    QString mapnikFolder() const { return root + QStringLiteral("cache/o3/06"); }

    // Lets the event loop run until the manual download has ended.
    void waitDownloadEnd()
    {
        const QDeadlineTimer deadline(testCapMs(kHangCapMs));
        while (wiring->tileDownloader.busy() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(wiring->tileDownloader.busy());
    }

    QTemporaryDir dir;
    QString root;
    FakeHttpServer server;
    App app;
    TForm1* form1 = nullptr;
    std::unique_ptr<MapWiring> wiring;
};

TEST_F(MapDownloadsWiringTest, EachStarterFetchesTheViewsMissingTiles)
{
    MapControls* c = wiring->controls();
    ASSERT_NE(c, nullptr);
    struct Starter {
        const char* name;
        std::function<void()> start;
    };
    const std::vector<Starter> starters = {
        {"btDownload", [c] { c->btDownload->click(); }},
        {"AdvGlowButton47", [c] { c->AdvGlowButton47->click(); }},
        {"AdvGlowButton26", [c] { c->AdvGlowButton26->click(); }},
        {"CustomItem4", [c] { c->CustomItem4->trigger(); }},
    };
    for (const Starter& starter : starters) {
        SCOPED_TRACE(starter.name);
        QDir(mapnikFolder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(mapnikFolder()));
        server.clearRequests();
        wiring->map.refresh_screen();
        const int missing = int(wiring->map.tileQueue().size());
        ASSERT_GT(missing, 4);

        starter.start();
        waitDownloadEnd();

        EXPECT_EQ(server.requests().size(), missing);
        EXPECT_EQ(filesUnder(mapnikFolder()), missing);
        EXPECT_TRUE(wiring->map.tileQueue().isEmpty()) << "every tile arrived at the last redraw";
        EXPECT_FALSE(wiring->tileDownloader.downloading());
        EXPECT_TRUE(c->btDownload->isEnabled());
        EXPECT_TRUE(c->CustomItem4->isEnabled());
    }
}

TEST_F(MapDownloadsWiringTest, ButtonsCarryTheirCaptionOnTheThreePages)
{
    for (const char* name : {"btDownload", "AdvGlowButton47", "AdvGlowButton26"}) {
        auto* b = form1->findChild<QToolButton*>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->text(), QStringLiteral("Загрузка карт"));
        EXPECT_EQ(b->toolTip(), QStringLiteral("Загрузить недостающие блоки карт"));
    }
    EXPECT_EQ(form1->findChild<QWidget*>(QStringLiteral("tbToolsMain"))
                  ->findChild<QToolButton*>(QStringLiteral("btDownload"))
                  ->objectName(),
              QStringLiteral("btDownload"));
    EXPECT_EQ(wiring->controls()->CustomItem4->text(), QStringLiteral("Загрузить недостающие блоки"));
    EXPECT_EQ(wiring->controls()->itDownload->text(), QStringLiteral("Загрузить выбранный блок"));
}

TEST_F(MapDownloadsWiringTest, StartersAreGreyWhileTheDownloadRuns)
{
    MapControls* c = wiring->controls();
    wiring->map.refresh_screen();
    ASSERT_FALSE(wiring->map.tileQueue().isEmpty());
    bool greySeen = false;
    bool nestedStarted = false;
    // Connected after the wiring: the frame has shown the step first.
    QObject::connect(&wiring->tileDownloader, &TileDownloader::progressMoved, [&](int position) {
        greySeen = greySeen || (!c->btDownload->isEnabled() && !c->AdvGlowButton26->isEnabled()
                                && !c->CustomItem4->isEnabled() && !c->itDownload->isEnabled());
        if (!nestedStarted) {
            nestedStarted = true;
            c->CustomItem4->trigger();  // a disabled item does nothing
        }
    });
    const int missing = int(wiring->map.tileQueue().size());
    c->btDownload->click();
    waitDownloadEnd();
    EXPECT_TRUE(greySeen);
    EXPECT_EQ(server.requests().size(), missing);
    EXPECT_TRUE(c->btDownload->isEnabled());
}

TEST_F(MapDownloadsWiringTest, BreakButtonOfTheStatusBarSkipsTheRemainingTiles)
{
    StatusPanels* status = ui(form1).status;
    ASSERT_NE(status, nullptr);
    ASSERT_EQ(status->panelWidth(StatusPanel::Break), 0);
    wiring->map.refresh_screen();
    const int missing = int(wiring->map.tileQueue().size());
    ASSERT_GT(missing, 3);
    int steps = 0;
    int breakWidthSeen = -1;
    // Connected after the wiring: the frame has shown the step first.
    QObject::connect(&wiring->tileDownloader, &TileDownloader::progressMoved, [&](int position) {
        if (++steps == 2) {
            breakWidthSeen = status->panelWidth(StatusPanel::Break);
            status->breakButton()->click();  // "Прервать" after the second tile
        }
    });
    wiring->controls()->btDownload->click();
    waitDownloadEnd();
    EXPECT_EQ(breakWidthSeen, StatusPanels::kBreakWidth);
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(steps, missing) << "the progress still runs to the end";
    // The closing redraw queues the tiles that are still missing.
    EXPECT_EQ(int(wiring->map.tileQueue().size()), missing - 2);
    EXPECT_EQ(status->panelWidth(StatusPanel::Break), 0);
}

// Tiles that arrive slowly, so that a download run is still going when the
// next step of a test comes.
void serveSlowly(FakeHttpServer& server)
{
    server.setHandler([png = pngBytes()](const test::HttpRequest&) -> std::optional<HttpReply> {
        HttpReply r = HttpReply::bytes(png, "image/png");
        r.chunks = {png.left(100), png.mid(100)};
        r.chunkDelayMs = 20;
        return r;
    });
}

TEST_F(MapDownloadsWiringTest, QueueDownloadDuringTheAutomaticRunTakesItsTilesOver)
{
    // The automatic run of the view is going when "Загрузка карт" is
    // pressed. The queue download works through its own copy of the queue,
    // which the automatic run's end would empty under it otherwise.
    serveSlowly(server);
    app.settings.autoLoadTiles = true;
    wiring->map.refresh_screen();
    const int missing = int(wiring->map.tileQueue().size());
    ASSERT_GT(missing, 4);
    ASSERT_TRUE(wiring->map.loader().downloading());
    const QDeadlineTimer deadline(testCapMs(kHangCapMs));
    while (server.requests().isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(server.requests().isEmpty()) << "the automatic run has a tile in flight";

    bool autoRunAtFirstTile = true;
    QObject::connect(&wiring->tileDownloader, &TileDownloader::progressMoved, [&](int position) {
        if (position == 1)
            autoRunAtFirstTile = wiring->map.loader().downloading();
    });
    wiring->controls()->btDownload->click();
    waitDownloadEnd();

    EXPECT_FALSE(autoRunAtFirstTile) << "the automatic run gives way to the queue download";
    EXPECT_EQ(filesUnder(mapnikFolder()), missing);
    // Each tile once, and the one the automatic run had in flight once more.
    EXPECT_LE(server.requests().size(), missing + 1);
    EXPECT_FALSE(wiring->tileDownloader.downloading());
}

TEST_F(MapDownloadsWiringTest, CloseDuringTheQueueDownloadEndsItCleanly)
{
    // The shutdown cancels the automatic run, which empties the view's
    // queue; the queue download in progress stops after the tile in hand.
    serveSlowly(server);
    app.settings.autoLoadTiles = true;
    StartupSequence startup(app);
    Shutdown shutdown(app, nullptr);
    wiring->hookStartup(startup, shutdown);
    ASSERT_EQ(shutdown.parts().map, wiring.get());
    wiring->map.refresh_screen();
    const int missing = int(wiring->map.tileQueue().size());
    ASSERT_GT(missing, 4);

    int steps = 0;
    // Connected after the wiring: the frame has shown the step first.
    QObject::connect(&wiring->tileDownloader, &TileDownloader::progressMoved, [&](int position) {
        if (++steps == 2) {
            app.session.closing = true;
            shutdown.parts().map->stopPrerender();
        }
    });
    wiring->controls()->btDownload->click();
    waitDownloadEnd();

    EXPECT_EQ(steps, 2) << "no tile is fetched after the close";
    EXPECT_LT(server.requests().size(), missing);
    EXPECT_FALSE(wiring->tileDownloader.downloading());
    EXPECT_FALSE(wiring->map.loader().downloading());
    wiring.reset();
}

TEST_F(MapDownloadsWiringTest, TheWindowGoesOnWithoutANestedLoopWhileTilesArriveSlowly)
{
    // Each tile takes its time. The starters return at once, the window's
    // timers fire during the fetch, and they fire in the window's own event
    // loop, never in one nested inside a fetch.
    server.setHandler([png = pngBytes()](const test::HttpRequest&) -> std::optional<HttpReply> {
        HttpReply r = HttpReply::bytes(png, "image/png");
        r.chunks = {png.left(100), png.mid(100)};
        r.chunkDelayMs = 150;
        return r;
    });
    form1->show();
    wiring->mouse.clickLon = 40.0;
    wiring->mouse.clickLat = 50.0;
    MapControls* c = wiring->controls();
    struct Starter {
        const char* name;
        std::function<void()> start;
    };
    const std::vector<Starter> starters = {
        {"btDownload", [c] { c->btDownload->click(); }},
        {"itDownload", [c] { c->itDownload->trigger(); }},
    };
    for (const Starter& starter : starters) {
        SCOPED_TRACE(starter.name);
        QDir(mapnikFolder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(mapnikFolder()));
        server.clearRequests();
        wiring->map.refresh_screen();

        QEventLoop loop;
        int ticks = 0;
        int ticksInFlight = 0;
        int deepestLoop = 0;
        qint64 startMs = -1;
        qsizetype requestsAtStart = -1;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            ++ticks;
            if (wiring->tileDownloader.busy() && !server.requests().isEmpty())
                ++ticksInFlight;
            deepestLoop = qMax(deepestLoop, QThread::currentThread()->loopLevel());
            if (startMs >= 0 && !wiring->tileDownloader.busy())
                loop.quit();
        });
        QTimer::singleShot(0, [&] {
            tick.start(10);
            QElapsedTimer clock;
            clock.start();
            starter.start();
            startMs = clock.elapsed();
            requestsAtStart = server.requests().size();
        });
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();

        EXPECT_FALSE(wiring->tileDownloader.busy());
        EXPECT_GE(startMs, 0);
        // The server answers on this thread: a starter that ran a fetch
        // before it returned had let the server take a request.
        EXPECT_EQ(requestsAtStart, 0) << "the starter returned only after a fetch (" << startMs << " ms)";
        EXPECT_GT(ticksInFlight, 5);
        EXPECT_EQ(deepestLoop, 1) << "a timer fired inside a nested event loop";
        EXPECT_GE(filesUnder(mapnikFolder()), 1);
    }
}

TEST_F(MapDownloadsWiringTest, AutomaticRunOverTilesTheServerLacksOpensNoWindow)
{
    // The server answers every tile with its "Not Found" page. The run
    // counts the failed tiles in the status log and never stops behind a
    // modal window.
    server.setHandler([](const test::HttpRequest&) -> std::optional<HttpReply> {
        return HttpReply::bytes("<html><head><title>404 Not Found</title></head></html>",
                                "text/html", 404);
    });
    QStringList modals;
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            modals << w->objectName();
            w->close();
        }
    });
    watchdog.start(20);
    app.settings.autoLoadTiles = true;
    wiring->map.refresh_screen();
    const int missing = int(wiring->map.tileQueue().size());
    ASSERT_GT(missing, 4);
    const QDeadlineTimer deadline(testCapMs(kHangCapMs));
    while (wiring->map.loader().downloading() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(wiring->map.loader().downloading());

    EXPECT_TRUE(modals.isEmpty()) << modals.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(server.requests().size(), missing);
    EXPECT_EQ(filesUnder(mapnikFolder()), 0);
    QStringList log;
    for (int i = 0; i < app.statusLog.lineCount(); ++i)
        log << app.statusLog.line(i);
    EXPECT_TRUE(log.contains(QStringLiteral("Не загружено блоков карты: %1 из %1").arg(missing)))
        << log.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MapDownloadsWiringTest, SelectedTileItemFetchesTheTileUnderTheLastClick)
{
    // A point well inside its tile of the spherical grid at zoom 6.
    wiring->mouse.clickLon = 40.0;
    wiring->mouse.clickLat = 50.0;
    WorldPixel p;
    ASSERT_TRUE(lonlat_to_pixel(40.0L, 50.0L, 6, kSphericalParams, p));
    const int x = int(p.x / 256), y = int(p.y / 256);
    wiring->controls()->itDownload->trigger();
    waitDownloadEnd();
    const TileSource& o3 = *tileSourceByCode(u"o3");
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(QFile::exists(tileCachePath(root, o3, x, y, 6)));
    EXPECT_EQ(filesUnder(mapnikFolder()), 1);
}

TEST_F(MapDownloadsWiringTest, StartMakesTheMissingCacheFolders)
{
    // A data root whose cache tree is gone: the program's look at the start
    // makes it again (on a thread of its own, which the program waits for at
    // its end), so that the first download has folders to store into.
    wiring.reset();
    QTemporaryDir home;
    const QString before = appDir();
    setAppDir(home.path());
    {
        Program program(app);
        program.lookForCacheFolders();
    }
    for (const char* folder : {"cache/kh/01", "cache/o3/06", "cache/y6/24", "cache/te/12"})
        EXPECT_TRUE(QFileInfo(home.path() + QLatin1Char('/') + QLatin1String(folder)).isDir()) << folder;
    setAppDir(before);
}

}  // namespace
}  // namespace corvane
