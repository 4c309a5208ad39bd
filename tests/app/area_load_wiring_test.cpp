// The area download in the running program: the page "Закачка" of the
// rasters panel, its corners, the run against the fake HTTP server with its
// level label and controls, the right, the stop question, and the browser
// window's "Прервать" during a queue download.
#include "app/creation_table.h"
#include "app/map_wiring.h"
#include "app/map_wiring_areaload.h"
#include "app/map_wiring_rasters.h"
#include "app/map_wiring_tiletools.h"
#include "app/startup.h"
#include "map/projection.h"
#include "map/tile_cache.h"
#include "map/tile_sources.h"
#include "map/windows/area_kind_pages.h"
#include "map/windows/map_controls.h"
#include "map/windows/map_view.h"
#include "map/windows/rasters_panel.h"
#include "map/windows/tfminet.h"
#include "map/windows/tile_load_page.h"
#include "shell/app.h"
#include "shell/numtext.h"
#include "shell/windows/tform1.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/test_caps.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

using test::FakeHttpServer;
using test::HttpReply;
using test::HttpRequest;

// Encodes a green 256 x 256 picture as PNG in memory, the size that tileCentre takes for a tile.
// The server's handler sends it, so a test needs no image file on disk.
QByteArray png()
{
    QImage img(256, 256, QImage::Format_RGB32);
    img.fill(Qt::green);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// Turns a tile number into the position of its middle pixel: tile 41 gives 41 * 256 + 128 = 10624.
// The middle lies 128 pixels from the tile's edges, so rounding on the way back to tile numbers
// can't slip into a neighbour. The cast comes before the multiplication, so the product is worked
// out in 64 bits.
LonLat tileCentre(int x, int y, int z)
{
    LonLat p;
    calc_LonLat(qint64(x) * 256 + 128, qint64(y) * 256 + 128, z, 1, p.lon, p.lat);
    return p;
}

class AreaLoadWiringTest : public ::testing::Test {
protected:
    // Settings, balloon hook and server handler are in place before MapWiring is built, and the
    // windows exist before Form1 is looked up. Area and page come from the wiring last. A failed
    // ASSERT here ends the set-up, and the test body is then skipped.
    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        root = dir.path() + QLatin1Char('/');
        ASSERT_TRUE(createCacheFolders(root));
        app.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log.txt")));
        // Tests compare exact numbers of requests, so tiles loaded for other reasons would spoil
        // the counts.
        app.settings.autoLoadTiles = false;
        app.settings.mapRasterCache = false;
        app.settings.baseMapType = 1;
        app.settings.useAnonymizer = false;
        app.settings.tilesFromInternet = true;
        QString base = server.url("/").toString();
        // The address ends with the slash of "/". Without the chop, the layer's address would hold
        // "//o3", and the paths would not match those built by o3Path.
        base.chop(1);
        app.settings.osmMapnikUrl = base + "/o3";
        // Records the question's text and answers at once with the current value of answer, so a
        // test sets answer before it clicks.
        app.balloon.setTestHook([this](const BalloonMessage& m) {
            asked << m.text;
            return answer;
        });
        // onRequest runs before the reply is made, so a test can act while the download is still
        // waiting for that tile.
        server.setHandler([this](const HttpRequest& r) -> std::optional<HttpReply> {
            if (onRequest)
                onRequest(r.path());
            // A path listed in pages gets an HTML page with a success reply in place of a picture,
            // which is how a tile download meets a page meant for a person.
            if (pages.contains(r.path()))
                return HttpReply::bytes("<html><body>prove you are a person</body></html>", "text/html");
            return HttpReply::bytes(png(), "image/png");
        });
        createAllWindows(app, {});
        form1 = app.window<TForm1>(u"Form1");
        ASSERT_NE(form1, nullptr);
        app.session.formsCreated = true;
        app.session.busy = false;
        wiring = std::make_unique<MapWiring>(app, *form1, root);
        // Tests rely on these numbers: the centre reappears as 37.6 and "55.7" in the corner test,
        // and level 12 must survive a run over levels 5 to 7.
        wiring->map.curLon = 37.6;
        wiring->map.curLat = 55.7;
        wiring->map.curZoom = 12;
        wiring->map.setViewSize(QSize(400, 300));
        area = wiring->tileTools()->areaLoad();
        ASSERT_NE(area, nullptr);
        page = area->page();
        ASSERT_NE(page, nullptr);
    }
    // The wiring goes first, while the app, the server and the members captured by the handler
    // still exist. Area and page were obtained through it and must not be used afterwards.
    void TearDown() override { wiring.reset(); }

    // The request path for a tile. The address carries the program's level less one, while x and y
    // stay as they are: tile (41, 20) of level 7 is "/o3/6/41/20.png".
    static QByteArray o3Path(int x, int y, int z)
    {
        return "/o3/" + QByteArray::number(z - 1) + "/" + QByteArray::number(x) + "/"
               + QByteArray::number(y) + ".png";
    }
    // Counts requests, not distinct tiles: a tile asked for twice adds two.
    int o3Requests() const
    {
        int n = 0;
        for (const HttpRequest& r : server.requests())
            n += r.path().startsWith("/o3/");
        return n;
    }
    // The area of tiles (40..41, 20..21) of level 7, the layer o3 checked.
    void pickArea()
    {
        // Corner 1 is the tile with the larger numbers, so the run has to put the corners in order
        // itself.
        wiring->mouse.corner1[kLoadPick] = tileCentre(41, 21, 7);
        wiring->mouse.corner2[kLoadPick] = tileCentre(40, 20, 7);
        page->spLev2->setValue(7);
        page->spLevel->setValue(5);
        page->paMaps->showTag(7);  // "Прочие 1": the box lies on the other page of Tag 7
        page->findChild<QCheckBox*>(QStringLiteral("chOSMap3"))->setChecked(true);
    }
    // Turns the event loop until the run ends or the time cap passes. False means the cap was
    // reached with the run still going, so a hang fails the caller's ASSERT.
    bool waitRun()
    {
        const QDeadlineTimer deadline(testCapMs(kHangCapMs));
        while (area->download().running() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return !area->download().running();
    }

    FakeHttpServer server;
    QTemporaryDir dir;
    QString root;
    App app;
    QStringList asked;
    // What the balloon hook returns for the start question and the stop question alike.
    int answer = int(MessageBalloon::Yes);
    QSet<QByteArray> pages;
    // Empty unless a test sets it; gets the path of the request being answered.
    std::function<void(const QByteArray&)> onRequest;
    TForm1* form1 = nullptr;
    std::unique_ptr<MapWiring> wiring;
    AreaLoadWiring* area = nullptr;
    TileLoadPage* page = nullptr;
};

TEST_F(AreaLoadWiringTest, LoadPageIsInTheRastersPanelAndItsCornersComeFromMapMouseAndEdits)
{
    RastersPanel* panel = wiring->rasters()->panel();
    ASSERT_GE(panel->pages->indexOf(page), 0);
    EXPECT_EQ(panel->pages->tabText(panel->pages->indexOf(page)), QStringLiteral("Закачка"));
    EXPECT_TRUE(wiring->map.layers.has(LayerSlot::Select3));
    EXPECT_FALSE(wiring->mouse.parts.missing().contains("PickEdits load"));
    EXPECT_FALSE(page->btStopLoad->isEnabled());

    MapMouse& mouse = wiring->mouse;
    page->chSelect2->click();
    EXPECT_TRUE(mouse.selectBox[kLoadPick]);
    // Switching on the box for deleting must clear the load box's flag and also untick its check
    // box on the page.
    mouse.setSelectBox(kDeletePick, true);  // one area tool at a time
    EXPECT_FALSE(page->chSelect2->isChecked());
    EXPECT_FALSE(mouse.selectBox[kLoadPick]);

    // Corner 1 takes the centre of the view, and the edit shows it as text.
    page->AdvGlowButton13->click();
    EXPECT_EQ(mouse.corner1[kLoadPick].lon, 37.6);
    EXPECT_EQ(page->edZLat1->text(), "55.7");

    // A box dragged with the mouse fills the edits.
    page->chSelect2->click();
    wiring->map.refresh_screen();
    // Both ends of the drag lie inside the 400 x 300 view given in the set-up.
    mouse.ImageMouseDown(MouseButton::Left, 300, 250);
    HeldButtons held;
    held.left = true;
    mouse.ImageMouseMove(held, 100, 50);
    mouse.ImageMouseUp(MouseButton::Left, 100, 50);
    const LonLat b = mouse.corner2[kLoadPick];
    ASSERT_TRUE(b.isSet());
    EXPECT_EQ(page->edZLon2->text(), NumText(b.lon));

    // Typed corners are read back; one that does not parse is unset, with a line.
    page->edZLon2->setText("38.25");
    // QLineEdit sends textEdited for typing but not for setText, so the test sends the signal
    // itself.
    emit page->edZLon2->textEdited("38.25");
    EXPECT_EQ(mouse.corner2[kLoadPick].lon, 38.25);
    const int lines = app.statusLog.lineCount();
    page->edZLat2->setText("55,7x");
    emit page->edZLat2->textEdited("55,7x");
    // Unset; the redraw then takes corner 1 for it, as for any unset corner 2.
    EXPECT_EQ(mouse.corner2[kLoadPick].lon, mouse.corner1[kLoadPick].lon);
    EXPECT_EQ(mouse.corner2[kLoadPick].lat, mouse.corner1[kLoadPick].lat);
    EXPECT_EQ(app.statusLog.lineCount(), lines + 1);
    EXPECT_TRUE(app.statusLog.line(app.statusLog.lineCount() - 1).contains("55,7x"));

    // Clears the corners together with their edits. The start button must then stop before its
    // question, which is why asked stays empty.
    page->AdvGlowButton20->click();
    EXPECT_FALSE(mouse.corner1[kLoadPick].isSet());
    EXPECT_TRUE(page->edZLat1->text().isEmpty());
    page->btStartLoad->click();
    EXPECT_TRUE(asked.isEmpty()) << "unset corners start nothing";

    // The level spins keep first <= last.
    page->spLev2->setValue(10);
    // First level 12 is above last level 10, so the last is raised to 12; below, last level 6
    // pulls the first down from 12 to 6.
    page->spLevel->setValue(12);
    EXPECT_EQ(page->spLev2->value(), 12);
    page->spLev2->setValue(6);
    EXPECT_EQ(page->spLevel->value(), 6);
}

TEST_F(AreaLoadWiringTest, RunShowsEachLevelKeepsTheViewsZoomAndRestoresTheControls)
{
    pickArea();
    QStringList labels;
    QList<int> zooms;
    bool mapHidden = false;
    bool previewShown = false;
    // Labels and visibility are noted during the run, because the controls are back in their
    // resting state once waitRun returns. The two flags keep the value from the latest level.
    QObject::connect(&area->download(), &AreaDownload::levelStarted, page, [&] {
        labels << page->lbLev->text();
        mapHidden = wiring->view()->isHidden();
        previewShown = !area->sbLoad()->isHidden();
        EXPECT_FALSE(page->btStartLoad->isEnabled());
        EXPECT_TRUE(page->btStopLoad->isEnabled());
    });
    QObject::connect(&area->download(), &AreaDownload::progress, page,
                     [&] { zooms << wiring->map.curZoom; });
    page->btStartLoad->click();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QStringLiteral("Процесс может занять продолжительное время. Приступить к закачке растров?"));
    EXPECT_TRUE(form1->isPanelPinned(&form1->rastersPanel()));
    ASSERT_TRUE(waitRun());
    EXPECT_EQ(labels, QStringList({"Закачка масштаба:5 / 7", "Закачка масштаба:6 / 7",
                                   "Закачка масштаба:7 / 7"}));
    EXPECT_TRUE(mapHidden);
    EXPECT_TRUE(previewShown);
    // Without a recorded value the loop below would check nothing and still pass.
    EXPECT_FALSE(zooms.isEmpty());
    for (int z : zooms)
        EXPECT_EQ(z, 12) << "the view's zoom never changes";
    // Halving the tile numbers gives the upper levels: 40 and 41 both become 20, and 20 and 21
    // both become 10, so level 6 needs tile (20, 10) alone and level 5 tile (10, 5).
    EXPECT_EQ(o3Requests(), 6);  // one tile at 5 and at 6, four at 7
    EXPECT_TRUE(QFileInfo::exists(tileCachePath(root, *tileSourceByCode(u"o3"), 41, 21, 7)));
    EXPECT_FALSE(wiring->view()->isHidden());
    EXPECT_TRUE(area->sbLoad()->isHidden());
    EXPECT_TRUE(page->paLev->isHidden());
    EXPECT_TRUE(page->pbLoad->isHidden());
    EXPECT_TRUE(page->btStartLoad->isEnabled());
    EXPECT_FALSE(page->btStopLoad->isEnabled());
}

TEST_F(AreaLoadWiringTest, NoAnswerOrNoRightStartsNothing)
{
    pickArea();
    answer = int(MessageBalloon::No);
    page->btStartLoad->click();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_FALSE(area->download().running());

    asked.clear();
    answer = int(MessageBalloon::Yes);
    QList<Right> checked;
    // Returning true denies the right. The list shows that one right was asked about, and the
    // empty asked shows that this came before the question.
    app.seams.shell.rightDenied.set([&](Right r) {
        checked << r;
        return true;
    });
    page->btStartLoad->click();
    EXPECT_EQ(checked, QList<Right>({RightManualDownload}));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(area->download().running());
    // Gives a request that was already queued a chance to go out before the count is taken.
    QCoreApplication::processEvents();
    EXPECT_EQ(o3Requests(), 0);
}

TEST_F(AreaLoadWiringTest, StopThenYesEndsTheRunAndRestoresTheControls)
{
    pickArea();
    // First and last level are now both 7, which leaves a run of four tiles.
    page->spLevel->setValue(7);
    onRequest = [this](const QByteArray& path) {
        // Stop is pressed while this tile's request is being answered. The click disables the
        // button, so the condition fails if the path comes round again.
        if (path == o3Path(41, 20, 7) && page->btStopLoad->isEnabled()) {
            page->btStopLoad->click();
            EXPECT_TRUE(page->btStartLoad->isEnabled());
            EXPECT_FALSE(page->btStopLoad->isEnabled());
        }
    };
    page->btStartLoad->click();
    ASSERT_TRUE(waitRun());
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1], QStringLiteral("Прервать закачку?"));
    // The tile in progress at the stop is the second request; the other two of the four are not
    // asked for.
    EXPECT_EQ(o3Requests(), 2);
    EXPECT_FALSE(wiring->view()->isHidden());
    EXPECT_TRUE(page->paLev->isHidden());
    EXPECT_TRUE(page->btStartLoad->isEnabled());
    EXPECT_FALSE(page->btStopLoad->isEnabled());
}

TEST_F(AreaLoadWiringTest, BrowserBreakDuringAQueueDownloadSkipsTheRetryAndTheRestOfTheQueue)
{
    TfmInet* browser = app.forms.fmInet.data();
    ASSERT_NE(browser, nullptr);
    const TileSource& o3 = *tileSourceByCode(u"o3");
    // Three tiles in a row at level 5, of which the first alone is answered with a page. The other
    // two would load normally, so a request for them would mean that the queue went on.
    TileQueue queue;
    for (int x = 1; x <= 3; ++x)
        queue << blk{wiring->urls.tileUrl(o3, x, 1, 5), tileCachePath(root, o3, x, 1, 5), 0, 0};
    pages << o3Path(1, 1, 5);
    bool pageShown = false;
    QTimer::singleShot(0, browser, [] {});  // keep the loop turning
    // By this signal the browser window holds the page's text. The break is pressed from inside
    // it, while the downloader is still busy with the queue.
    QObject::connect(browser, &TfmInet::pageFinished, browser, [&] {
        pageShown = browser->wbInet->toPlainText().contains("prove you are a person");
        browser->btBreak->click();
    });
    wiring->tileDownloader.btDownloadClick(queue);
    // The queue belongs to tileDownloader, not to the area download that waitRun watches, so it
    // needs its own wait.
    const QDeadlineTimer deadline(testCapMs(kHangCapMs));
    while (wiring->tileDownloader.busy() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(pageShown);
    // Once by the download, once by the browser window; no retry, no rest.
    EXPECT_EQ(server.requestCount(o3Path(1, 1, 5)), 2);
    EXPECT_EQ(server.requestCount(o3Path(2, 1, 5)), 0);
    EXPECT_EQ(server.requestCount(o3Path(3, 1, 5)), 0);
    // The flag is still set after the queue has ended.
    EXPECT_TRUE(app.session.manualDownloadBreak);
}

}  // namespace
}  // namespace corvane
