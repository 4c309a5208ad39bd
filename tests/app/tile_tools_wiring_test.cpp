// The tile cache tools in the running program: the page "Удаление" of the
// rasters panel with its picking box, the deletion over the rectangle and
// the popup menu's deletion of the clicked tile.
#include "app/creation_table.h"
#include "app/map_wiring.h"
#include "app/map_wiring_rasters.h"
#include "app/map_wiring_tiletools.h"
#include "app/startup.h"
#include "map/projection.h"
#include "map/tile_cache.h"
#include "map/tile_sources.h"
#include "map/windows/area_kind_pages.h"
#include "tests/support/tile_decodes.h"
#include "map/windows/map_controls.h"
#include "map/windows/rasters_panel.h"
#include "map/windows/tfmlink.h"
#include "map/windows/tile_delete_page.h"
#include "shell/app.h"
#include "shell/numtext.h"
#include "shell/windows/tform1.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// Drives the tile deletion tools and the link window against a cache in a temporary folder. Tests
// write single-colour PNG tiles, work the page's buttons, the map mouse or the popup menu, then
// check the files, the edits or the picture. The picked rectangle lives in the mouse's corner1 and
// corner2 under kDeletePick; the page's edits display it, and the area deletion works from it. A
// deletion first puts a question, which the fixture's hook records in asked and settles with
// answer.
void writeTile(const QString& path, QColor colour = Qt::red)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage img(256, 256, QImage::Format_RGB32);
    img.fill(colour);
    ASSERT_TRUE(img.save(path, "PNG"));
}

// The centre of tile (x, y) at zoom z on the spherical grid.
LonLat tileCentre(int x, int y, int z)
{
    LonLat p;
    // A tile is 256 pixels wide, so tile 300 has its middle at 300 * 256 + 128 = 76928. Half a
    // tile of room on each side keeps rounding from moving the point into a neighbour.
    calc_LonLat(qint64(x) * 256 + 128, qint64(y) * 256 + 128, z, 1, p.lon, p.lat);
    return p;
}

class TileToolsWiringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Ends in a slash because the cache paths are built from it as a prefix.
        root = dir.path() + QLatin1Char('/');
        ASSERT_TRUE(createCacheFolders(root));
        app.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log.txt")));
        app.settings.autoLoadTiles = false;
        app.settings.mapRasterCache = false;
        app.settings.baseMapType = 1;
        app.balloon.setTestHook([this](const BalloonMessage& m) {
            // The answer is read when the question comes, so a test can change it between two
            // clicks.
            asked << m.title + '|' + m.text;
            return answer;
        });
        createAllWindows(app, {});
        form1 = app.window<TForm1>(u"Form1");
        ASSERT_NE(form1, nullptr);
        app.session.formsCreated = true;
        app.session.busy = false;
        wiring = std::make_unique<MapWiring>(app, *form1, root);
        // The tests rely on this centre and on the 400 x 300 view: screen point (200, 150) lies at
        // 37.6, 55.7.
        wiring->map.curLon = 37.6;
        wiring->map.curLat = 55.7;
        wiring->map.curZoom = 12;
        wiring->map.setViewSize(QSize(400, 300));
        tools = wiring->tileTools();
        ASSERT_NE(tools, nullptr);
        page = tools->deletePage();
        ASSERT_NE(page, nullptr);
    }
    // tools and page were obtained from the wiring and must not be used after this.
    void TearDown() override { wiring.reset(); }

    QString kh(int x, int y, int z) const
    {
        return tileCachePath(root, *tileSourceByCode(u"kh"), x, y, z);
    }

    QTemporaryDir dir;
    QString root;
    App app;
    QStringList asked;
    int answer = int(MessageBalloon::Yes);
    TForm1* form1 = nullptr;
    std::unique_ptr<MapWiring> wiring;
    TileToolsWiring* tools = nullptr;
    TileDeletePage* page = nullptr;
};

TEST_F(TileToolsWiringTest, DeletionPageIsInTheRastersPanelAndPicksItsCorners)
{
    RastersPanel* panel = wiring->rasters()->panel();
    // indexOf gives -1 for a page that is not among the tabs.
    EXPECT_GE(panel->pages->indexOf(page), 0);
    EXPECT_EQ(panel->pages->tabText(panel->pages->indexOf(page)), QStringLiteral("Удаление"));
    EXPECT_TRUE(wiring->map.layers.has(LayerSlot::Select4));
    EXPECT_FALSE(wiring->mouse.parts.missing().contains("PickEdits delete"));
    EXPECT_EQ(page->spLevel3->value(), 8);
    EXPECT_NE(form1->findChild<QAction*>(QStringLiteral("CustomItem23")), nullptr);

    MapMouse& mouse = wiring->mouse;
    page->chSelect3->click();
    EXPECT_TRUE(mouse.selectBox[kDeletePick]);
    // Only one area tool picks at a time, and the page's button has to follow when another one
    // takes over.
    mouse.setSelectBox(kGluePick, true);  // another area tool releases this one
    EXPECT_FALSE(page->chSelect3->isChecked());

    page->AdvGlowButton38->click();
    // The button takes the centre of the view as the second corner, hence the fixture's 37.6 here
    // and 55.7 in the edit.
    EXPECT_EQ(mouse.corner2[kDeletePick].lon, 37.6);
    EXPECT_EQ(page->edZZLat2->text(), "55.7");

    // A box dragged with the mouse fills the edits, north-west first.
    page->chSelect3->click();
    wiring->map.refresh_screen();
    // The drag runs from lower right to upper left, so the first corner can be the western one
    // only if the two are put in order.
    mouse.ImageMouseDown(MouseButton::Left, 300, 250);
    HeldButtons held;
    held.left = true;
    mouse.ImageMouseMove(held, 100, 50);
    mouse.ImageMouseUp(MouseButton::Left, 100, 50);
    EXPECT_FALSE(page->chSelect3->isChecked());
    const LonLat a = mouse.corner1[kDeletePick];
    const LonLat b = mouse.corner2[kDeletePick];
    ASSERT_TRUE(a.isSet() && b.isSet());
    EXPECT_LT(a.lon, b.lon);
    EXPECT_EQ(page->edZZLat1->text(), NumText(a.lat));
    EXPECT_EQ(page->edZZLon2->text(), NumText(b.lon));

    // Typing into the edits changes nothing.
    for (QLineEdit* e : {page->edZZLat1, page->edZZLon1, page->edZZLat2, page->edZZLon2}) {
        e->setText("1");
        // setText() does not emit textEdited, so the signal of a typing user is sent by hand.
        emit e->textEdited("1");
    }
    EXPECT_EQ(mouse.corner1[kDeletePick].lat, a.lat);
    EXPECT_EQ(mouse.corner2[kDeletePick].lon, b.lon);

    page->AdvGlowButton39->click();
    EXPECT_FALSE(mouse.corner1[kDeletePick].isSet());
    EXPECT_FALSE(mouse.corner2[kDeletePick].isSet());
    EXPECT_TRUE(page->edZZLat1->text().isEmpty());
}

TEST_F(TileToolsWiringTest, AreaDeletionAsksThenDeletesTheRectangleAtItsLevel)
{
    const int z = 10;
    const int x = 300, y = 160;
    // Sixteen tiles, columns 299 to 302 and rows 159 to 162: the two by two to be deleted and a
    // ring of one tile around them.
    for (int yy = y - 1; yy <= y + 2; ++yy)
        for (int xx = x - 1; xx <= x + 2; ++xx)
            writeTile(kh(xx, yy, z));
    // Without both corners nothing is asked.
    page->AdvGlowButton41->click();
    EXPECT_TRUE(asked.isEmpty());

    // Corners in either order.
    wiring->mouse.corner1[kDeletePick] = tileCentre(x + 1, y + 1, z);
    wiring->mouse.corner2[kDeletePick] = tileCentre(x, y, z);
    page->spLevel3->setValue(z);
    page->paMaps2->showTag(1);
    page->findChild<QCheckBox*>(QStringLiteral("chch1"))->setChecked(true);

    answer = int(MessageBalloon::No);
    page->AdvGlowButton41->click();
    ASSERT_EQ(asked.size(), 1);
    // Columns 300 to 301 and rows 160 to 161 make 2 x 2 tiles in one layer, so 4 blocks, and 2 *
    // 256 = 512 pixels each way.
    EXPECT_EQ(asked[0], QStringLiteral("Вы уверены?|Размер изображения составит512x512 "
                                       "(2x2x1слоев=4блоков). Приступить к удалению растров?"));
    EXPECT_TRUE(QFile::exists(kh(x, y, z)));

    answer = int(MessageBalloon::Yes);
    page->AdvGlowButton41->click();
    EXPECT_EQ(asked.size(), 2);
    int left = 0;
    for (int yy = y - 1; yy <= y + 2; ++yy)
        for (int xx = x - 1; xx <= x + 2; ++xx) {
            const bool inside = xx >= x && xx <= x + 1 && yy >= y && yy <= y + 1;
            EXPECT_EQ(QFile::exists(kh(xx, yy, z)), !inside) << xx << "," << yy;
            left += QFile::exists(kh(xx, yy, z));
        }
    // 16 tiles written less the 4 inside the rectangle.
    EXPECT_EQ(left, 12);
    EXPECT_EQ(wiring->map.curZoom, 12) << "the view's zoom is never switched";
    EXPECT_TRUE(page->pbDel->isHidden());
    EXPECT_TRUE(form1->isPanelPinned(&form1->rastersPanel()));
}

TEST_F(TileToolsWiringTest, ClickedTileIsDeletedAndTheRedrawShowsNoOldPicture)
{
    const int z = 12;
    wiring->map.refresh_screen();
    WorldPixel p;
    calc_xy(37.6, 55.7, z, 1, p);
    // World pixels divided by 256 give the tile under the view's centre, the one the menu is to
    // delete.
    const int tx = int(p.x / 256), ty = int(p.y / 256);
    writeTile(kh(tx, ty, z), Qt::red);
    app.settings.rasterLayer = true;
    wiring->map.refresh_screen();
    // Decoding may end after the redraw returns, so the pixel is read only once it is done.
    ASSERT_TRUE(corvane::test::waitForTileDecodes(wiring->map));
    // A pixel of that tile away from the centre cross.
    const QPoint centre(200 + (p.x % 256 < 128 ? 40 : -40), 150 + (p.y % 256 < 128 ? 40 : -40));
    // The 40 pixel shift goes towards the tile's middle. With p.x % 256 = 100 the pixel lies at
    // 140 within the tile, with 200 at 160, so it never leaves the tile.
    ASSERT_EQ(wiring->map.image().pixelColor(centre), QColor(Qt::red));

    const QString us = tileCachePath(root, *tileSourceByCode(u"us"), tx, ty, z);
    // A second picture for the same x, y and zoom, under the source the deletion must leave alone.
    writeTile(us, Qt::blue);
    app.settings.rasterLayer = true;
    wiring->mouse.clickLon = 37.6;
    wiring->mouse.clickLat = 55.7;
    answer = int(MessageBalloon::No);
    wiring->controls()->CustomItem23->trigger();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QStringLiteral("Вы уверены?|Удалить выбранный блок?!"));
    EXPECT_TRUE(QFile::exists(kh(tx, ty, z)));

    answer = int(MessageBalloon::Yes);
    wiring->controls()->CustomItem23->trigger();
    EXPECT_FALSE(QFile::exists(kh(tx, ty, z)));
    EXPECT_TRUE(QFile::exists(us)) << "the user rasters are never deleted";
    // Left in place, the blue tile could cover the spot, and the last check would pass even if the
    // old red picture were still drawn beneath it.
    QFile::remove(us);
    wiring->map.refresh_screen();
    ASSERT_TRUE(corvane::test::waitForTileDecodes(wiring->map));
    EXPECT_NE(wiring->map.image().pixelColor(centre), QColor(Qt::red));
}

TEST_F(TileToolsWiringTest, CopyLinkItemFillsTheLinksForTheLastClickAtTheViewsZoom)
{
    QAction* item = form1->findChild<QAction*>(QStringLiteral("itCopyLink"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Показать ссылки на блоки"));
    auto* links = app.window<TfmLink>(u"fmLink");
    ASSERT_NE(links, nullptr);
    wiring->mouse.clickLon = 37.6173;
    wiring->mouse.clickLat = 55.7558;
    // The links carry z=16 for a view at zoom 17, one less than the program's own count.
    wiring->map.curZoom = 17;
    bool shown = false;
    // Queued before the trigger because the item does not return until the window is closed. The
    // timer fires while the window is open, notes that it is visible and closes it.
    QTimer::singleShot(0, links, [&] {
        shown = links->isVisible();
        links->btClose->click();
    });
    item->trigger();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(links->edit(QStringLiteral("edOSM"))->text().contains("x=39616&y=20486&z=16"));
    // Same column as the OSM link but row 20544 instead of 20486, since Yandex tiles lie on an
    // ellipsoidal grid and OSM tiles on a spherical one.
    EXPECT_TRUE(links->edit(QStringLiteral("edYandexLink3"))->text().contains("x=39616&y=20544&z=16"));
}

}  // namespace
}  // namespace corvane
