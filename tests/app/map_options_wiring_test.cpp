// The options dialog and the map over the real main window: chBlocks
// writes the tiles' quadtree keys over cached tiles while it is ticked;
// Apply with chScroll and chDopInfo reaches the scroll bars and the check
// marks of the map's popup menu.
#include "app/creation_table.h"
#include "app/map_wiring.h"
#include "app/startup.h"
#include "map/tile_cache.h"
#include "map/tile_sources.h"
#include "shell/app.h"
#include "shell/options_apply.h"
#include "shell/options_mapping.h"
#include "shell/windows/tfmoptions.h"
#include "shell/windows/tform1.h"
#include "tests/support/tile_decodes.h"

#include <QAction>
#include <QCheckBox>
#include <QScrollBar>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// Each test builds every window from its own App, joins a MapWiring to Form1, and changes options
// as a user would. The first clicks chBlocks and compares whole map pictures taken before, during
// and after. The second hands a set of option values to the dialog's applier, then reads the
// settings, the scroll bars and the popup menu. Settings are written before the windows are
// created, and session.formsCreated is set before the wiring is built.
TEST(MapOptionsWiringTest, BlockNamesFollowTheOptionsCheckBox)
{
    QTemporaryDir dir;
    const QString root = dir.path() + QLatin1Char('/');
    ASSERT_TRUE(createCacheFolders(root));
    // The whole world at zoom 2 in one colour, so that only labels differ.
    const TileSource& o3 = *tileSourceByCode(u"o3");
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(QColor(40, 160, 60));
    // Zoom 2 is two tiles a side here, so x and y of 0 and 1 cover the 512 by 512 pixel world.
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y)
            ASSERT_TRUE(tile.save(tileCachePath(root, o3, x, y, 2), "PNG"));

    App app;
    app.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log.txt")));
    app.settings.autoLoadTiles = false;
    app.settings.mapRasterCache = false;
    // The tiles above are stored under source o3, so this base type has to stay the one that shows
    // them.
    app.settings.baseMapType = 19;
    app.settings.showGrid = false;
    createAllWindows(app, {});
    auto* form1 = app.window<TForm1>(u"Form1");
    ASSERT_NE(form1, nullptr);
    app.session.formsCreated = true;
    app.session.busy = false;
    auto* chBlocks = app.window(u"fmOptions")->findChild<QCheckBox*>(QStringLiteral("chBlocks"));
    ASSERT_NE(chBlocks, nullptr);
    ASSERT_FALSE(chBlocks->isChecked());
    // Declared after app, so it is destroyed first, while the windows and seams it is joined to
    // still exist.
    auto wiring = std::make_unique<MapWiring>(app, *form1, root);
    wiring->map.curLon = 0;
    wiring->map.curLat = 0;
    wiring->map.curZoom = 2;
    // Centred on 0, 0, the view spans pixels 56 to 456 across and 106 to 406 down, inside the
    // world and over all four tiles.
    wiring->map.setViewSize(QSize(400, 300));
    wiring->map.refresh_screen();
    // Tiles are decoded apart from the redraw; a picture taken earlier could differ from a later
    // one for that reason alone.
    ASSERT_TRUE(corvane::test::waitForTileDecodes(wiring->map));
    // A deep copy, so later redraws of the engine's picture leave this baseline as it is.
    const QImage plain = wiring->map.image().copy();

    chBlocks->click();  // the dialog redraws the map itself
    ASSERT_TRUE(corvane::test::waitForTileDecodes(wiring->map));
    EXPECT_TRUE(wiring->map.showBlockNames);
    EXPECT_NE(wiring->map.image(), plain) << "the keys are written over the tiles";

    chBlocks->click();
    ASSERT_TRUE(corvane::test::waitForTileDecodes(wiring->map));
    EXPECT_FALSE(wiring->map.showBlockNames);
    EXPECT_EQ(wiring->map.image(), plain);
}

TEST(MapOptionsWiringTest, ApplyShowsOrHidesTheScrollBarsAndMenuChecks)
{
    QTemporaryDir dir;
    App app;
    app.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log.txt")));
    app.settings.autoLoadTiles = false;
    app.settings.mapRasterCache = false;
    app.settings.scrollButtons = true;
    app.settings.scaleExtraInfo = false;
    createAllWindows(app, {});
    auto* form1 = app.window<TForm1>(u"Form1");
    ASSERT_NE(form1, nullptr);
    app.session.formsCreated = true;
    auto wiring = std::make_unique<MapWiring>(app, *form1, dir.path() + QLatin1Char('/'));
    MapControls* c = wiring->controls();
    // isVisible() is false for a child of a hidden window, so the bars can only be judged while
    // the form is shown.
    form1->show();
    c->showScrollBars(true);
    c->setMenuCheck(c->itScroll, true);
    ASSERT_TRUE(c->sbHor->isVisible());

    auto* options = app.window<TfmOptions>(u"fmOptions");
    ASSERT_NE(options, nullptr);
    const std::pair<const char*, const char*> captions[] = {
        {"chAnimation", "Использовать анимацию при перемещении по карте"},
        {"chScroll", "Отобразить кнопки скроллинга карты"},
        {"chDopInfo", "Отображать дополнительную информацию о масштабе"},
        {"chCacheCard", "Кэширование растра карты"},
        {"chScrollHint", "Автоматический скроллинг сообщений во всплывающих подсказках (хинтах)"},
    };
    for (const auto& [name, caption] : captions) {
        auto* box = options->findChild<QCheckBox*>(QString::fromLatin1(name));
        ASSERT_NE(box, nullptr) << name;
        EXPECT_EQ(box->text(), QString::fromUtf8(caption)) << name;
    }
    struct Case {
        bool scroll;
        bool dopInfo;
    };
    // The two values are opposite in each case, so swapped boxes would be noticed, and the first
    // case reverses the state set up above. Both controls are thus switched both ways.
    for (const Case& k : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(k.scroll);
        OptionValues values = optionValuesFromSettings(app.settings);
        values.insert(QStringLiteral("chScroll"), k.scroll);
        values.insert(QStringLiteral("chDopInfo"), k.dopInfo);
        ASSERT_EQ(options->applier()->apply(values, {app.settings.dbName}), ApplyOutcome::Accepted);
        EXPECT_EQ(app.settings.scrollButtons, k.scroll);
        EXPECT_EQ(c->sbHor->isVisible(), k.scroll);
        EXPECT_EQ(c->sbVer->isVisible(), k.scroll);
        // The menu shows its check mark as an icon: a null icon means unchecked.
        EXPECT_EQ(!c->itScroll->icon().isNull(), k.scroll);
        EXPECT_EQ(!c->itDopInfo->icon().isNull(), k.dopInfo);
    }
    form1->hide();
}

}  // namespace
}  // namespace corvane
