// The rasters panel in the running program: the glue area's corners with
// the mouse's picking box, the gluing into pictures with calibration files,
// and the cutting of the checked user rasters into tiles of layer "us".
#include "app/creation_table.h"
#include "app/map_wiring.h"
#include "app/map_wiring_rasters.h"
#include "app/wired_program.h"
#include "platform/appdir.h"
#include "map/projection.h"
#include "map/tile_cache.h"
#include "map/tile_names.h"
#include "map/windows/rasters_panel.h"
#include "shell/app.h"
#include "shell/numtext.h"
#include "shell/windows/tfmselectpath.h"
#include "shell/windows/tform1.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/main_window_controls.h"
#include "tests/support/tile_decodes.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTabWidget>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

using test::ui;

// A raster of one colour with its calibration file over tiles (x, y) to
// (x + n - 1, y + n - 1) at zoom z.
void writeRaster(const QString& folder, const QString& name, QColor colour, int x, int y, int z,
                 int n = 1, const char* format = "PNG", const char* extension = "png")
{
    // One map tile is 256 pixels square, so n = 2 gives a 512 x 512 picture that covers two tiles
    // each way.
    QImage img(256 * n, 256 * n, QImage::Format_RGB32);
    img.fill(colour);
    ASSERT_TRUE(img.save(folder + name + '.' + extension, format));
    double lon1, lat1, lon2, lat2;
    // Corner 1 is the outer north-west edge of the first tile, corner 2 the outer south-east edge
    // of the last. For x = 4000 and n = 1 that is world pixel 1024000 to 1024256, so the raster
    // fills its tile exactly.
    calc_LonLat(qint64(x) * 256, qint64(y) * 256, z, 1, lon1, lat1);
    calc_LonLat(qint64(x + n) * 256, qint64(y + n) * 256, z, 1, lon2, lat2);
    MapFileCorners c;
    // This folder doesn't exist in the tests, so a cut succeeds only if the picture is looked up
    // by name beside its .map file.
    c.imageName = "C:\\scans\\" + name + '.' + extension;
    c.width = c.height = 256 * n;
    c.lon1 = lon1;
    c.lat1 = lat1;
    c.lon2 = lon2;
    c.lat2 = lat2;
    // A fatal assertion in a helper leaves only the helper. The calling test goes on and fails
    // later, for instance on the length of the list.
    ASSERT_TRUE(writeMapFile(folder + name + ".map", c));
}

QString logText(const StatusLog& log)
{
    QStringList out;
    for (int i = 0; i < log.lineCount(); ++i)
        out << log.line(i);
    return out.join('\n');
}

QString usTile(const QString& root, int x, int y, int z)
{
    // root must end with a slash, as the callers here pass it. Tiles of this layer are .png
    // whatever the format of the source raster was.
    return tileCachePath(root, QStringLiteral("us"), z, GetBlockName(x, y, z), QStringLiteral("png"));
}

// Wires the map and the rasters panel to a full set of windows, without the Program or a database.
// Tests press the panel's real buttons and then look at the panel, the mouse's corners, the map
// and the tile files under root. Balloons are answered by the hook, so no question blocks a test.
class RastersWiringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = dir.path() + QLatin1Char('/');
        ASSERT_TRUE(createCacheFolders(root));
        app.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log.txt")));
        // The settings are in place before the windows and the map wiring are made from this App.
        app.settings.autoLoadTiles = false;
        app.settings.mapRasterCache = false;
        app.settings.baseMapType = 1;
        // Each balloon is kept as "title|text". The answer is read when the balloon comes up, so a
        // test can change it between two clicks.
        app.balloon.setTestHook([this](const BalloonMessage& m) {
            asked << m.title + '|' + m.text;
            return answer;
        });
        createAllWindows(app, {});
        form1 = app.window<TForm1>(u"Form1");
        ASSERT_NE(form1, nullptr);
        app.session.formsCreated = true;
        app.session.busy = false;
        wiring = std::make_unique<MapWiring>(app, *form1, root);
        // Tests rely on this view: the corner buttons take its centre, and zoom 12 is what the
        // gluing and cutting tests expect to find unchanged.
        wiring->map.curLon = 37.6;
        wiring->map.curLat = 55.7;
        wiring->map.curZoom = 12;
        wiring->map.setViewSize(QSize(400, 300));
        rasters = wiring->rasters();
        ASSERT_NE(rasters, nullptr);
        panel = rasters->panel();
        ASSERT_NE(panel, nullptr);
    }
    // Takes the wiring down while the App and its windows still stand. rasters and panel were
    // obtained from it and must not be used afterwards.
    void TearDown() override { wiring.reset(); }

    // Declared first and therefore destroyed last, so the folder with the log and the tiles
    // outlives the App.
    QTemporaryDir dir;
    QString root;
    App app;
    QStringList asked;
    int answer = int(MessageBalloon::Yes);
    TForm1* form1 = nullptr;
    std::unique_ptr<MapWiring> wiring;
    RastersWiring* rasters = nullptr;
    RastersPanel* panel = nullptr;
};

TEST_F(RastersWiringTest, PanelPagesAreInTheRastersDockPanel)
{
    // findChild searches the whole tree below the dock panel, so a control may sit on any of its
    // pages; only its object name has to match.
    QWidget* paGlue = ui(form1).paGlue;
    for (const char* name : {"chSelect", "edPlat1", "edPlon1", "edPlat2", "edPlon2", "TeButton3",
                             "TeButton4", "btDelPoints", "chOzi", "chFrag", "TeButton22", "btStop",
                             "lvRastrs", "memoRastrs", "btCalcAll", "btPauseRastrs",
                             "btBreakRastrs", "spLevel1", "spLevel2", "chGlue", "chRastrs",
                             "btBrowseMaps", "paGlueCaptionBtn"})
        EXPECT_NE(paGlue->findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
    // The outlines are the map's layer in their slot.
    EXPECT_TRUE(wiring->map.layers.has(LayerSlot::Select2));
    // Checks that the corner edits are connected to the mouse, which keeps a list of the parts it
    // still lacks.
    EXPECT_FALSE(wiring->mouse.parts.missing().contains("PickEdits glue"));
}

QColor sampleColour(const RastersPanel& panel)
{
    const QImage shown = panel.imColorAlpha->pixmap().toImage();
    // The middle pixel stays clear of any frame. Without a pixmap the colour is invalid and equals
    // none of the expected ones.
    return shown.isNull() ? QColor() : shown.pixelColor(shown.width() / 2, shown.height() / 2);
}

// The start-up step repaints the key colour sample with the key colour the
// cutting uses, whatever the sample showed before.
TEST_F(RastersWiringTest, TheStartUpStepPaintsTheSampleWithTheKeyColour)
{
    rasters->setRasterKeyColour(qRgba(10, 200, 30, 17));
    EXPECT_EQ(rasters->rasterKeyColour(), qRgba(10, 200, 30, 255)) << "the key is always opaque";
    EXPECT_EQ(sampleColour(*panel), QColor(10, 200, 30));
    // Paints the sample white directly on the panel while the key in rasters stays as it was, so
    // the next step has something to put right.
    panel->refresh_user_color_alpha(qRgb(255, 255, 255));
    // Called through the start-up interface, the way the start-up sequence sees the panel.
    StartupRasters& part = *rasters;
    part.refresh_user_color_alpha();
    EXPECT_EQ(sampleColour(*panel), QColor(10, 200, 30));
}

// The two corners live in the mouse and the four edits mirror them. The test changes them from
// each side in turn, by button, typing, dragging and clearing, and checks that the other side
// follows.
TEST_F(RastersWiringTest, CornersFollowTheButtonsTheEditsAndTheMouse)
{
    MapMouse& mouse = wiring->mouse;
    panel->chSelect->click();
    EXPECT_TRUE(mouse.selectBox[kGluePick]);
    // Picking and navigating exclude each other: pressing chSelect releases the three navigation
    // modes.
    EXPECT_EQ(mouse.navigation, (std::array<bool, 3>{false, false, false}));
    mouse.setSelectBox(kLoadPick, true);  // another area tool releases this one
    EXPECT_FALSE(panel->chSelect->isChecked());
    panel->chSelect->click();
    mouse.btNavigationClick(0, true);  // and so does a navigation button
    EXPECT_FALSE(panel->chSelect->isChecked());

    // Takes the map centre from SetUp, longitude 37.6 and latitude 55.7, as corner 1.
    panel->TeButton3->click();
    EXPECT_EQ(mouse.corner1[kGluePick].lon, 37.6);
    EXPECT_EQ(panel->edPlat1->text(), "55.7");
    EXPECT_EQ(panel->edPlon1->text(), "37.6");
    // Every edit is read again on a change; a text that does not convert
    // unsets its coordinate.
    auto type = [](QLineEdit* e, const QString& text) {
        e->setText(text);
        // setText() alone doesn't emit textEdited, which Qt keeps for the user's own typing, so
        // the signal is sent by hand.
        emit e->textEdited(text);
    };
    type(panel->edPlon2, "38.1");
    type(panel->edPlat2, "55.2");
    EXPECT_EQ(mouse.corner2[kGluePick].lon, 38.1);
    EXPECT_EQ(mouse.corner2[kGluePick].lat, 55.2);
    // Only the latitude of corner 1 is lost; its longitude and corner 2 keep their values.
    type(panel->edPlat1, "bad");
    EXPECT_EQ(mouse.corner1[kGluePick].lat, kCornerNotSet);
    EXPECT_EQ(mouse.corner1[kGluePick].lon, 37.6);
    EXPECT_EQ(mouse.corner2[kGluePick].lon, 38.1);

    // A box dragged with the mouse fills the edits, north-west first.
    panel->chSelect->click();
    wiring->map.refresh_screen();
    // Dragged from the lower right to the upper left, so the start point is the south-east one.
    // The checks below then prove that the corners are put in order instead of being taken as
    // pressed and released.
    mouse.ImageMouseDown(MouseButton::Left, 300, 250);
    HeldButtons held;
    held.left = true;
    mouse.ImageMouseMove(held, 100, 50);
    mouse.ImageMouseUp(MouseButton::Left, 100, 50);
    EXPECT_FALSE(panel->chSelect->isChecked()) << "the release clears the box";
    const LonLat a = mouse.corner1[kGluePick];
    const LonLat b = mouse.corner2[kGluePick];
    ASSERT_TRUE(a.isSet() && b.isSet());
    EXPECT_LT(a.lon, b.lon);
    EXPECT_GT(a.lat, b.lat);
    // The edits show the corners through NumText, so the comparison uses the same conversion and
    // not a number format of its own.
    EXPECT_EQ(panel->edPlat1->text(), NumText(a.lat));
    EXPECT_EQ(panel->edPlon2->text(), NumText(b.lon));

    panel->btDelPoints->click();
    EXPECT_FALSE(mouse.corner1[kGluePick].isSet());
    EXPECT_FALSE(mouse.corner2[kGluePick].isSet());
    EXPECT_TRUE(panel->edPlat1->text().isEmpty());
    EXPECT_TRUE(panel->edPlon2->text().isEmpty());
}

TEST_F(RastersWiringTest, GluingWritesPicturesAndCalibrationFilesAndPinsThePanel)
{
    // Without both corners nothing is asked.
    panel->TeButton22->click();
    EXPECT_TRUE(asked.isEmpty());

    QString startedIn;
    // Stands in for the file dialog. It keeps the folder the dialog would open in, which also
    // tells whether it was reached at all.
    rasters->saveDialog = [&](const QString& folder) {
        startedIn = folder;
        return dir.filePath("out/map.jpg");
    };
    QDir().mkpath(dir.filePath("out"));
    MapMouse& mouse = wiring->mouse;
    double lon1, lat1, lon2, lat2;
    // Pixel 2000 * 256 + 10 lies in tile column 2000 and 2001 * 256 + 10 in column 2001, while
    // both rows fall in 1300. The area is thus 2 x 1 tiles, or 512 x 256 pixels, as the question
    // below says.
    calc_LonLat(2000 * 256 + 10, 1300 * 256 + 10, 12, 1, lon1, lat1);
    calc_LonLat(2001 * 256 + 10, 1300 * 256 + 200, 12, 1, lon2, lat2);
    // Corner 2 west of corner 1: the same tiles.
    mouse.corner1[kGluePick] = {lon2, lat2};
    mouse.corner2[kGluePick] = {lon1, lat1};
    panel->chOzi->setChecked(true);

    answer = int(MessageBalloon::No);
    panel->TeButton22->click();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QStringLiteral("Вы уверены?|Размер изображения составит512x256 "
                                       "(2x1=2блоков). Приступить к склейке растра?"));
    EXPECT_TRUE(startedIn.isEmpty()) << "No ends before the save dialog";

    answer = int(MessageBalloon::Yes);
    panel->TeButton22->click();
    EXPECT_EQ(startedIn, root + "pictures/");
    EXPECT_TRUE(QDir(root + "pictures").exists());
    // The number of the part goes into the name: map.jpg becomes map.jp1.jpg, with map.jp1.map
    // beside it. The area fits in one picture, so there is no number 2.
    EXPECT_EQ(QImage(dir.filePath("out/map.jp1.jpg")).size(), QSize(512, 256));
    EXPECT_TRUE(QFile::exists(dir.filePath("out/map.jp1.map")));
    EXPECT_FALSE(QFile::exists(dir.filePath("out/map.jp2.jpg")));
    QWidget* paGlue = ui(form1).paGlue;
    EXPECT_TRUE(form1->isPanelOpen(paGlue));
    // Gluing pins the panel and leaves it pinned. The stop button is hidden again and the glue
    // button enabled, so another run can begin.
    EXPECT_TRUE(form1->isPanelPinned(paGlue));
    EXPECT_TRUE(panel->paGlueCaptionBtn->isChecked());
    EXPECT_TRUE(panel->btStop->isHidden());
    EXPECT_TRUE(panel->TeButton22->isEnabled());
    EXPECT_EQ(wiring->map.curZoom, 12);

    // The pin button unpins it; switching the panel off unpins it too.
    panel->paGlueCaptionBtn->click();
    EXPECT_FALSE(form1->isPanelPinned(paGlue));
    panel->paGlueCaptionBtn->click();
    EXPECT_TRUE(form1->isPanelPinned(paGlue));
    ui(form1).btRastr->click();
    EXPECT_FALSE(form1->isPanelOpen(paGlue));
    EXPECT_FALSE(form1->isPanelPinned(paGlue));
}

TEST_F(RastersWiringTest, APictureTooLargeForMemoryIsRefusedSuggestingParts)
{
    bool dialogOpened = false;
    rasters->saveDialog = [&](const QString&) {
        dialogOpened = true;
        return QString();
    };
    // 300 x 300 tiles at zoom 17: 76800 pixels square, far beyond one picture.
    double lon1, lat1, lon2, lat2;
    calc_LonLat(qint64(60000) * 256, qint64(40000) * 256, 17, 1, lon1, lat1);
    calc_LonLat(qint64(60299) * 256, qint64(40299) * 256, 17, 1, lon2, lat2);
    wiring->mouse.corner1[kGluePick] = {lon1, lat1};
    wiring->mouse.corner2[kGluePick] = {lon2, lat2};
    wiring->map.curZoom = 17;
    // The hook would still answer Yes here, so if the size were put as an ordinary question, the
    // save dialog would open and dialogOpened would show it.
    panel->TeButton22->click();
    ASSERT_EQ(asked.size(), 1);
    // The refusal has to name the option that helps. Comparing with the checkbox's own caption
    // keeps the two texts in step.
    EXPECT_TRUE(asked[0].contains(panel->chFrag->text())) << asked[0].toStdString();
    EXPECT_FALSE(dialogOpened);
    // With parts of at most 400 tiles it goes on to the question.
    asked.clear();
    answer = int(MessageBalloon::No);
    // With parts switched on, the whole size is allowed and the question still gives it in full:
    // 300 * 256 = 76800 each way. The No ends the test before anything is glued.
    panel->chFrag->setChecked(true);
    panel->TeButton22->click();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Вы уверены?|Размер изображения составит76800x76800")))
        << asked[0].toStdString();
}

// Goes through the list from loading to drawing. Two good rasters and one broken file lie in the
// folder; the broken one must be reported in the memo and the log without stopping the others from
// being listed.
TEST_F(RastersWiringTest, FolderListOutlinesSelectionAndLook)
{
    const QString maps = dir.filePath("maps") + '/';
    QDir().mkpath(maps);
    writeRaster(maps, "a", Qt::red, 4000, 2600, 13);
    writeRaster(maps, "b", Qt::blue, 4010, 2610, 13);
    QFile broken(maps + "c.map");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a calibration file\r\n");
    broken.close();

    rasters->loadFolder(maps);
    ASSERT_EQ(panel->lvRastrs->topLevelItemCount(), 2);
    EXPECT_EQ(panel->lvRastrs->topLevelItem(0)->text(0), "a.map");
    EXPECT_TRUE(panel->memoRastrs->toPlainText().contains("c.map"));
    EXPECT_TRUE(logText(app.statusLog).contains("c.map"));

    panel->btSelectAllRastrs->click();
    EXPECT_EQ(panel->checkedLines(), (std::vector<int>{0, 1}));
    panel->btInverseAllRastrs->click();
    EXPECT_TRUE(panel->checkedLines().empty());
    panel->lvRastrs->topLevelItem(1)->setCheckState(0, Qt::Checked);
    panel->btInverseAllRastrs->click();
    EXPECT_EQ(panel->checkedLines(), (std::vector<int>{0}));
    panel->btUnSelectAllRastrs->click();
    EXPECT_TRUE(panel->checkedLines().empty());

    // Look: the map centre goes to the middle of the selected raster.
    panel->lvRastrs->setCurrentItem(panel->lvRastrs->topLevelItem(1));
    panel->btLookRastr->click();
    const crd_map& m = rasters->rasterMaps()[1].map;
    EXPECT_DOUBLE_EQ(wiring->map.curLon, (m.lon[0] + m.lon[2]) / 2);
    EXPECT_DOUBLE_EQ(wiring->map.curLat, (m.lat[0] + m.lat[2]) / 2);

    // A checked raster's outline is drawn on the map, and not with chRastrs off.
    wiring->map.curZoom = 13;
    panel->lvRastrs->topLevelItem(1)->setCheckState(0, Qt::Checked);
    wiring->map.refresh_screen();
    WorldPixel centre;
    ASSERT_TRUE(calc_xy(wiring->map.curLon, wiring->map.curLat, 13, 1, centre));
    // The picture's centre is the raster's middle: the fill is over the base.
    const QImage with = wiring->map.image();
    // Nothing but the outline layer changes between the two pictures, so a difference in the
    // middle pixel has to come from the fill of the checked raster.
    panel->chRastrs->click();
    EXPECT_FALSE(panel->chRastrs->isChecked());
    wiring->map.refresh_screen();
    const QImage without = wiring->map.image();
    const QPoint mid(with.width() / 2, with.height() / 2);
    EXPECT_NE(with.pixel(mid), without.pixel(mid));
}

TEST_F(RastersWiringTest, TheFolderDialogFillsTheListAndCancelKeepsIt)
{
    const QString maps = dir.filePath("maps") + '/';
    QDir().mkpath(maps);
    writeRaster(maps, "a", Qt::red, 4000, 2600, 13);
    auto* dialog = app.window<TfmSelectPath>(u"fmSelectPath");
    ASSERT_NE(dialog, nullptr);
    auto answerWith = [dialog](const QString& folder, bool ok) {
        // Queued before the button is clicked: the click stays inside the modal dialog, whose
        // event loop then runs this answer. Called after the click, it would come too late.
        QTimer::singleShot(0, dialog, [dialog, folder, ok] {
            if (!folder.isEmpty())
                dialog->setPath(folder);
            ok ? dialog->accept() : dialog->reject();
        });
    };
    answerWith(maps, true);
    panel->btBrowseMaps->click();
    ASSERT_EQ(panel->lvRastrs->topLevelItemCount(), 1);
    EXPECT_EQ(panel->lvRastrs->topLevelItem(0)->text(0), "a.map");
    EXPECT_TRUE(panel->edMapFolder->text().startsWith(QDir::toNativeSeparators(dir.filePath("maps"))));
    EXPECT_TRUE(form1->isPanelPinned(ui(form1).paGlue)) << "the panel is pinned first";
    // Cancelling, even after moving elsewhere, leaves the list as it was.
    answerWith(dir.path(), false);
    panel->btBrowseMaps->click();
    EXPECT_EQ(panel->lvRastrs->topLevelItemCount(), 1);
    EXPECT_EQ(rasters->rasterMaps().size(), 1u);
}

TEST_F(RastersWiringTest, CheckedRastersAreCutWithTheViewZoomUntouched)
{
    const QString maps = dir.filePath("maps") + '/';
    QDir().mkpath(maps);
    // A JPG source makes the run go through the format change that the memo is checked for below.
    writeRaster(maps, "r", Qt::magenta, 4000, 2600, 13, 1, "JPG", "jpg");
    rasters->loadFolder(maps);
    ASSERT_EQ(panel->lvRastrs->topLevelItemCount(), 1);
    panel->lvRastrs->topLevelItem(0)->setCheckState(0, Qt::Checked);
    panel->spLevel1->setValue(12);
    panel->spLevel2->setValue(13);

    // A timer of the main thread reads the zoom while the cut runs.
    std::vector<int> seen;
    // With interval 0 it fires whenever events are handled. The click on btCalcAll returns only
    // after the whole cut, so readings in seen prove that the window stayed alive meanwhile.
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] { seen.push_back(wiring->map.curZoom); });
    timer.start();
    panel->btCalcAll->click();
    timer.stop();
    // Without a single reading, the loop below would pass without checking anything.
    ASSERT_FALSE(seen.empty());
    for (int z : seen)
        EXPECT_EQ(z, 12);
    EXPECT_EQ(wiring->map.curZoom, 12);
    const QImage tile(usTile(root, 4000, 2600, 13));
    ASSERT_FALSE(tile.isNull());
    const QColor centre = tile.pixelColor(128, 128);
    // JPG doesn't keep colours exactly, so magenta is checked with limits instead of an exact
    // value.
    EXPECT_GT(centre.red(), 230);
    EXPECT_LT(centre.green(), 30);
    // One zoom level up halves the tile numbers: 4000 / 2 = 2000 and 2600 / 2 = 1300.
    EXPECT_TRUE(QFile::exists(usTile(root, 2000, 1300, 12)));
    const QString memo = panel->memoRastrs->toPlainText();
    EXPECT_TRUE(memo.contains(QStringLiteral("Обработка файла растра \"r.map\". Файл №1из1"))) << memo.toStdString();
    EXPECT_TRUE(memo.contains(QStringLiteral("Изменение формата растра")));
    // After the run, the panel is back in its idle state: list shown, pause hidden, start enabled.
    EXPECT_FALSE(panel->lvRastrs->isHidden());
    EXPECT_TRUE(panel->btPauseRastrs->isHidden());
    EXPECT_TRUE(panel->btCalcAll->isEnabled());
    EXPECT_FALSE(rasters->cutting());
    // The map centre went to the raster.
    EXPECT_EQ(panel->lvRastrs->currentItem(), panel->lvRastrs->topLevelItem(0));
}

// Three rasters, three outcomes: a has lost its picture and is skipped with a log line, b is being
// cut when the break comes, and c must not be started. They lie two tiles apart, so a tile tells
// which raster it came from.
TEST_F(RastersWiringTest, BreakEndsTheRunAndAMissingPictureIsSkipped)
{
    const QString maps = dir.filePath("maps") + '/';
    QDir().mkpath(maps);
    writeRaster(maps, "a", Qt::red, 4000, 2600, 13);
    writeRaster(maps, "b", Qt::green, 4002, 2600, 13);
    writeRaster(maps, "c", Qt::blue, 4004, 2600, 13);
    rasters->loadFolder(maps);
    ASSERT_EQ(panel->lvRastrs->topLevelItemCount(), 3);
    panel->btSelectAllRastrs->click();
    panel->spLevel1->setValue(13);
    panel->spLevel2->setValue(16);
    // The first raster's picture goes after it was listed: it is skipped.
    ASSERT_TRUE(QFile::remove(maps + "a.png"));
    // The break is pressed while the second raster is cut.
    QTimer press;
    press.setInterval(0);
    QObject::connect(&press, &QTimer::timeout, [&] {
        // The first tile of b is the sign that its cut is under way. The condition stays true, so
        // the button may be pressed again on later ticks until the run ends.
        if (QFile::exists(usTile(root, 4002, 2600, 13)))
            panel->btBreakRastrs->click();
    });
    press.start();
    panel->btCalcAll->click();
    press.stop();
    EXPECT_FALSE(QFile::exists(usTile(root, 4000, 2600, 13)));
    EXPECT_TRUE(QFile::exists(usTile(root, 4002, 2600, 13)));
    EXPECT_FALSE(QFile::exists(usTile(root, 4004, 2600, 13))) << "the run ended at the break";
    EXPECT_TRUE(logText(app.statusLog).contains("a.map"));
    // A broken run must clear this flag too, not only one that finishes.
    EXPECT_FALSE(rasters->cutting());
}

void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    // held is the state of the buttons after the event, so a release passes NoButton while press
    // and move pass the left one. sendEvent returns after the widget has handled the event, so the
    // event can live on the stack.
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, held,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// The panel as the program's entry wires it: the tool button opens it, a box
// dragged over the map view fills the corner edits, and a raster cut from
// its folder shows on the map as the overlay "Растровые".
TEST(WholeProgramRasters, PanelPickingAndCuttingInTheWiredProgram)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // The data root is global to the process. It is put back at the end, after the inner block has
    // destroyed the App and its wiring.
    const QString before = appDir();
    setAppDir(home.path());
    {
        App app;
        app.statusLog.setLogFilePath(home.filePath(QStringLiteral("log.txt")));
        app.settings.autoLoadTiles = false;
        app.settings.mapRasterCache = false;
        app.settings.baseMapType = 1;
        app.balloon.setTestHook([](const BalloonMessage&) { return int(MessageBalloon::Yes); });
        createAllWindows(app, {});
        auto* form1 = app.window<TForm1>(u"Form1");
        ASSERT_NE(form1, nullptr);
        app.session.formsCreated = true;
        // Unlike the fixture, which builds MapWiring by itself, this goes through the program's
        // own wiring. The tile root is then the data root, which is why the tiles are looked up
        // under appDir() below.
        WiredProgram wired(app, *form1);
        app.session.busy = false;
        MapWiring& map = wired.map();
        ASSERT_NE(map.rasters(), nullptr);
        RastersPanel* panel = map.rasters()->panel();

        ui(form1).btRastr->click();
        EXPECT_TRUE(form1->isPanelOpen(ui(form1).paGlue));
        EXPECT_EQ(ui(form1).panels->currentWidget(), ui(form1).paGlue);
        EXPECT_TRUE(ui(form1).paGlue->isAncestorOf(panel));

        map.map.curZoom = 13;
        double lon = 0, lat = 0;
        // Adding 128 gives the middle of tile (4000, 2600), so at zoom 13 this tile lies 128
        // pixels to each side of the view's centre.
        calc_LonLat(qint64(4000) * 256 + 128, qint64(2600) * 256 + 128, 13, 1, lon, lat);
        map.map.curLon = lon;
        map.map.curLat = lat;
        // A box dragged over the view.
        QWidget* view = map.view();
        ASSERT_NE(view, nullptr);
        view->resize(800, 600);
        // The map is told the widget's size, so that mouse positions in the widget and pixels of
        // the picture agree.
        map.map.setViewSize(view->size());
        map.map.refresh_screen();
        panel->chSelect->click();
        const QPoint mid(view->width() / 2, view->height() / 2);
        // The box runs from 60 left and 40 above the middle to the same distance on the other
        // side, 120 x 80 pixels in all.
        sendMouse(view, QEvent::MouseButtonPress, mid - QPoint(60, 40), Qt::LeftButton);
        sendMouse(view, QEvent::MouseMove, mid + QPoint(60, 40), Qt::LeftButton);
        sendMouse(view, QEvent::MouseButtonRelease, mid + QPoint(60, 40), Qt::NoButton);
        EXPECT_FALSE(panel->chSelect->isChecked());
        EXPECT_FALSE(panel->edPlat1->text().isEmpty());
        EXPECT_FALSE(panel->edPlon2->text().isEmpty());
        EXPECT_GT(panel->edPlon2->text().toDouble(), panel->edPlon1->text().toDouble());

        // A raster over the view's centre tile, cut at the view's zoom.
        const QString maps = home.filePath("maps") + '/';
        QDir().mkpath(maps);
        writeRaster(maps, "r", QColor(0, 200, 0), 4000, 2600, 13);
        map.rasters()->loadFolder(maps);
        ASSERT_EQ(panel->lvRastrs->topLevelItemCount(), 1);
        panel->lvRastrs->topLevelItem(0)->setCheckState(0, Qt::Checked);
        panel->spLevel1->setValue(13);
        panel->spLevel2->setValue(13);
        panel->btCalcAll->click();
        ASSERT_TRUE(QFile::exists(usTile(appDir(), 4000, 2600, 13)));
        // Outlines, check marks and corners are cleared so that none of them is drawn over the
        // tile; the colour measured below then belongs to the cut raster.
        panel->chRastrs->setChecked(false);
        panel->btUnSelectAllRastrs->click();
        panel->btDelPoints->click();
        app.settings.rasterLayer = true;
        // Cutting moves the map centre to the raster, so the centre is set again before the
        // picture is measured.
        map.map.curLon = lon;
        map.map.curLat = lat;
        map.map.refresh_screen();
        // Tiles are decoded apart from the drawing, so the picture is taken only once the decoding
        // has finished.
        ASSERT_TRUE(corvane::test::waitForTileDecodes(map.map));
        const QImage picture = map.map.image();
        // Inside the raster's tile, clear of the centre marks.
        const QColor shown =
            picture.pixelColor(picture.width() / 2 + 100, picture.height() / 2 - 100);
        EXPECT_LT(shown.red(), 20);
        EXPECT_GT(shown.green(), 180);
        EXPECT_LT(shown.blue(), 20);
    }
    setAppDir(before);
}

TEST_F(RastersWiringTest, PauseHoldsTheRunWhileTheWindowStaysAlive)
{
    const QString maps = dir.filePath("maps") + '/';
    QDir().mkpath(maps);
    writeRaster(maps, "a", Qt::red, 4000, 2600, 13);
    rasters->loadFolder(maps);
    panel->btSelectAllRastrs->click();
    panel->spLevel1->setValue(13);
    panel->spLevel2->setValue(14);
    // Paused at the first tile; the timer keeps running while it waits, and
    // nothing is written until the run goes on.
    int ticksWhilePaused = 0;
    bool wroteWhilePaused = false;
    QString pausedCaption;
    QTimer press;
    press.setInterval(0);
    // The timer plays the user. Its first tick during the cut presses pause and keeps the caption;
    // the next 20 count as waiting time, and the last of them presses again to go on. A non-empty
    // pausedCaption marks that the pause has been pressed.
    QObject::connect(&press, &QTimer::timeout, [&] {
        if (!rasters->cutting())
            return;
        if (pausedCaption.isEmpty()) {
            panel->btPauseRastrs->click();
            pausedCaption = panel->btPauseRastrs->text();
            return;
        }
        if (++ticksWhilePaused == 20) {
            // Looked up before the second press, because once the run goes on the tile may be
            // written at any moment.
            wroteWhilePaused = QFile::exists(usTile(root, 4000, 2600, 13));
            panel->btPauseRastrs->click();
            // Stopping in the same tick keeps the counter at exactly 20 and the button from being
            // pressed a third time.
            press.stop();
        }
    });
    press.start();
    panel->btCalcAll->click();
    EXPECT_EQ(pausedCaption, QStringLiteral("Продолжить привязку"));
    EXPECT_EQ(ticksWhilePaused, 20);
    EXPECT_FALSE(wroteWhilePaused);
    EXPECT_EQ(panel->btPauseRastrs->text(), QStringLiteral("Приостановить привязку"));
    EXPECT_TRUE(QFile::exists(usTile(root, 4000, 2600, 13)));
    // One zoom level down doubles the tile numbers: 4000 * 2 = 8000 and 2600 * 2 = 5200. Its
    // presence shows that the run went on to the end after the pause.
    EXPECT_TRUE(QFile::exists(usTile(root, 8000, 5200, 14)));
}

// During a cut the database stays open: a message stored through the main
// connection arrives, and a timer sees the view's zoom.
class RastersDatabaseTest : public test::MainWindowTest {};

TEST_F(RastersDatabaseTest, MessagesAreStoredWhileRastersAreCut)
{
    // A fatal failure inside the set-up function would only leave that function; the macro makes
    // it end the test as well.
    ASSERT_NO_FATAL_FAILURE(setUpMainWindow(0));
    app.session.busy = false;
    wireMap();
    // Zoom 9 lies outside the levels 13 to 15 that are cut, so a cut that changed the view's zoom
    // would show up in the readings.
    map->map.curZoom = 9;
    const QString maps = dir.filePath("maps") + '/';
    QDir().mkpath(maps);
    writeRaster(maps, "r", Qt::yellow, 4000, 2600, 13, 2);
    map->rasters()->loadFolder(maps);
    RastersPanel* p = map->rasters()->panel();
    ASSERT_EQ(p->lvRastrs->topLevelItemCount(), 1);
    p->lvRastrs->topLevelItem(0)->setCheckState(0, Qt::Checked);
    p->spLevel1->setValue(13);
    p->spLevel2->setValue(15);

    int stored = 0;
    std::vector<int> zooms;
    QTimer intake;
    intake.setInterval(0);
    QObject::connect(&intake, &QTimer::timeout, [&] {
        if (!map->rasters()->cutting())
            return;
        zooms.push_back(map->map.curZoom);
        // Runs on the main thread over the main connection, between two steps of the cut, as an
        // arriving message would.
        QSqlQuery q(db());
        q.prepare(QStringLiteral("INSERT INTO gps_coords (id_obj, lat, lon, message) VALUES (?, ?, ?, ?)"));
        q.addBindValue(7);
        q.addBindValue(55.7);
        q.addBindValue(37.6);
        q.addBindValue(255);
        // Only inserts that succeeded are counted. The total must equal the number of rows found
        // at the end, so a row lost during the cut would show.
        if (q.exec())
            ++stored;
    });
    intake.start();
    p->btCalcAll->click();
    intake.stop();
    ASSERT_GT(stored, 0) << "nothing was stored during the cut";
    for (int z : zooms)
        EXPECT_EQ(z, 9);
    QSqlQuery count(db());
    ASSERT_TRUE(count.exec(QStringLiteral("SELECT COUNT(*) FROM gps_coords WHERE id_obj=7")));
    ASSERT_TRUE(count.next());
    EXPECT_EQ(count.value(0).toInt(), stored);
    EXPECT_TRUE(db().isOpen());
    // From zoom 13 to 15 the tile numbers grow by 2 * 2 = 4, so 4000 becomes 16000 and 2600
    // becomes 10400.
    EXPECT_TRUE(QFile::exists(usTile(dir.path() + '/', 4000 * 4, 2600 * 4, 15)));
}

}  // namespace
}  // namespace corvane
