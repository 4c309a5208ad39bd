// The map engine joined to the main window: the view in the map area, the
// map controls with their names, clicks reaching the logic, and the window
// state steps of the start-up and the shutdown over the real windows.
#include "app/creation_table.h"
#include "app/map_wiring.h"
#include "app/startup.h"
#include "map/windows/map_view.h"
#include "shell/app.h"
#include "shell/windows/tform1.h"
#include "tests/support/main_window_controls.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QRadioButton>
#include <QCheckBox>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace corvane {
using test::ui;
namespace CORVANE_TU {

// Exercises the map engine inside the real main window from both sides: clicks on named controls
// must change the engine and the settings, and engine state must show in the window. SetUp creates
// the windows, joins the wiring to Form1 and registers it with the start-up and shutdown
// sequences. Tests then reach the engine through wiring->map, the controls through child(), and
// the window state steps through parts().map. Once the wiring is reset, those parts and the map
// seam must be null again.
class MapWiringTest : public ::testing::Test {
protected:
    // If form1 is missing, the fatal assertion ends SetUp and the test body is not run, so the
    // tests can use form1 and wiring unchecked.
    void SetUp() override
    {
        app.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log.txt")));
        app.settings.autoLoadTiles = false;
        app.settings.mapRasterCache = false;
        createAllWindows(app, {});
        form1 = app.window<TForm1>(u"Form1");
        ASSERT_NE(form1, nullptr);
        app.session.formsCreated = true;
        wiring = std::make_unique<MapWiring>(app, *form1, dir.path() + QLatin1Char('/'));
        wiring->hookStartup(startup, shutdown);
    }
    // Also runs after a failed SetUp or a test that dropped the wiring itself; resetting an empty
    // pointer does nothing.
    void TearDown() override { wiring.reset(); }

    // Searches all descendants of the main window by class and object name. A control of another
    // class gives null just as a missing one does, so the tests check both at once.
    template <class T>
    T* child(const char* name) const
    {
        return form1->findChild<T*>(QString::fromLatin1(name));
    }

    // Order matters: startup and shutdown are built from app, and destruction runs backwards, so
    // the folder holding the log file goes last.
    QTemporaryDir dir;
    App app;
    TForm1* form1 = nullptr;
    StartupSequence startup{app};
    Shutdown shutdown{app, nullptr};
    std::unique_ptr<MapWiring> wiring;
};

TEST_F(MapWiringTest, TheMapPictureFillsTheMapArea)
{
    auto* view = child<MapView>("Image");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(ui(form1).mapArea->isAncestorOf(view));
    // The view has taken the place of the placeholder instead of lying over it.
    EXPECT_EQ(form1->findChild<QWidget*>(QStringLiteral("mapPlaceholder")), nullptr);
    EXPECT_EQ(app.seams.map.screen, &wiring->map);

    form1->resize(1100, 760);
    form1->show();
    app.session.busy = false;
    app.seams.map.refresh_screen();
    ASSERT_GT(view->width(), 400);
    // The engine draws at the widget's size, so a point in the grabbed picture is the same point
    // on the map.
    wiring->map.setViewSize(view->size());
    wiring->map.refresh_screen();
    const QImage shown = view->grab().toImage();
    // Taken 40 pixels right of and below the middle, so that the centre cross is not what gets
    // sampled.
    const QColor middle = shown.pixelColor(view->width() / 2 + 40, view->height() / 2 + 40);
    EXPECT_NE(middle, QColor(Qt::black)) << "tiles or their placeholders are drawn";
    form1->hide();
}

TEST_F(MapWiringTest, ControlsCarryTheirNamesAndReachTheLogic)
{
    for (const char* name : {"btNavigation", "btNavigation_2", "btNavigation_3", "AdvGlowButton24",
                             "AdvGlowButton48", "TeButton5"})
        EXPECT_NE(child<QToolButton>(name), nullptr) << name;
    for (const char* name : {"rb1", "chYandex1", "chTele", "chOSM3"})
        EXPECT_NE(child<QRadioButton>(name), nullptr) << name;
    // Overlays are check boxes because several can be on together, whereas the base maps above are
    // radio buttons.
    for (const char* name : {"rb2", "rb4", "chWiki", "chPhoto", "chGrad", "chVector", "chYandex6"})
        EXPECT_NE(child<QCheckBox>(name), nullptr) << name;
    EXPECT_NE(child<QScrollBar>("sbHor"), nullptr);
    EXPECT_NE(child<QMenu>("pmLevel"), nullptr);
    EXPECT_NE(child<QAction>("N101"), nullptr);
    EXPECT_NE(child<QAction>("itPoint1"), nullptr);

    // The Yandex base: the Google overlays go grey; its radio button alone.
    child<QRadioButton>("chYandex1")->click();
    EXPECT_EQ(app.settings.baseMapType, 6);
    EXPECT_FALSE(child<QCheckBox>("rb2")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>("chYandex2")->isEnabled());
    EXPECT_FALSE(child<QRadioButton>("rb1")->isChecked());
    child<QRadioButton>("rb1")->click();
    EXPECT_FALSE(child<QRadioButton>("chYandex1")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("rb2")->isEnabled());

    // Zoom in by the button: the level caption follows.
    const int z = wiring->map.curZoom;
    app.session.busy = false;
    child<QToolButton>("AdvGlowButton48")->click();
    // Compared with the zoom before the click, so the test does not depend on the starting level.
    EXPECT_EQ(wiring->map.curZoom, z + 1);
    EXPECT_EQ(ui(form1).btLevel->text(), QString::number(z + 1));

    // Navigation buttons keep one state.
    child<QToolButton>("btNavigation_2")->click();
    EXPECT_FALSE(child<QToolButton>("btNavigation")->isChecked());
    EXPECT_FALSE(child<QToolButton>("btNavigation_3")->isChecked());
}

TEST_F(MapWiringTest, StartupStepsRestoreAndShutdownCaptures)
{
    ASSERT_EQ(startup.parts().map, wiring.get());
    ASSERT_EQ(shutdown.parts().map, wiring.get());
    app.settings.baseMapType = 21;  // names no radio button
    app.settings.savedCenterLon = 30.5;
    app.settings.savedCenterLat = 50.4;
    app.settings.savedZoom = 9;
    startup.parts().map->restoreMapView();
    startup.parts().map->restoreControls();
    EXPECT_EQ(wiring->map.curZoom, 9);
    EXPECT_DOUBLE_EQ(wiring->map.curLon, 30.5);
    // With no button matching the stored type, one left checked from the window's creation would
    // show up here.
    for (const char* name : {"rb1", "chYandex1", "chYahoo1", "chKs1", "chVe1", "chMa1", "chGu", "chEA",
                             "chIngit", "chMM", "chRel", "chWiki1", "chOSM", "chOSM2", "chOSM3", "chTele"})
        EXPECT_FALSE(child<QRadioButton>(name)->isChecked()) << name;
    EXPECT_EQ(ui(form1).btLevel->text(), QStringLiteral("9"));

    // Differs from the restored 30.5, so the saved value can only have come from the engine.
    wiring->map.curLon = 31;
    shutdown.parts().map->get_pos_windows();
    EXPECT_DOUBLE_EQ(app.settings.savedCenterLon, 31.0);

    // The part and the hooks filled here leave with the engine.
    wiring.reset();
    EXPECT_EQ(startup.parts().map, nullptr);
    EXPECT_EQ(shutdown.parts().map, nullptr);
    EXPECT_EQ(app.seams.map.screen, nullptr);
}

TEST_F(MapWiringTest, ThePartsLeaveWithTheEngine)
{
    wiring.reset();
    EXPECT_EQ(child<QToolButton>("btNavigation"), nullptr) << "the controls left with the engine";
    // Declared outside the block so that they outlive the second wiring; a part it failed to clear
    // would be left dangling.
    StartupSequence s(app);
    Shutdown d(app, nullptr);
    {
        // A second engine on the same window shows that the first one left nothing behind that
        // blocks a new one.
        MapWiring second(app, *form1, dir.path() + QLatin1Char('/'));
        second.hookStartup(s, d);
        EXPECT_EQ(s.parts().map, &second);
        EXPECT_EQ(d.parts().map, &second);
    }
    EXPECT_EQ(s.parts().map, nullptr);
    EXPECT_EQ(d.parts().map, nullptr);
}

}  // namespace
}  // namespace corvane
