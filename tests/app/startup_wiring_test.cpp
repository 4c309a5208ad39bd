// The start-up steps filled from the map and monitoring parts: the lamp
// phases, the status board's click flag, the vector style presets of the
// chosen variant, and the busy box's margin after a resize of the main
// window.
#include "app/creation_table.h"
#include "app/map_wiring.h"
#include "app/map_wiring_rasters.h"
#include "app/startup.h"
#include "app/startup_wiring.h"
#include "data/data_module.h"
#include "map/vector_styles.h"
#include "map/zoom_control.h"
#include "monitor/lamp_tick.h"
#include "monitor/windows/lamp_globe.h"
#include "monitor/windows/lamp_overlay.h"
#include "monitor/windows/lamp_wiring.h"
#include "monitor/windows/tfmstatobjects.h"
#include "shell/app.h"
#include "shell/shutdown.h"
#include "shell/startup_sequence.h"
#include "shell/windows/tform1.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace corvane {
namespace CORVANE_TU {

// The fields a preset table sets, as one comparable text per entry.
QStringList presetTexts(const VectorStyles& styles)
{
    QStringList out;
    const auto add = [&out](const preset_primitiv& p) {
        const preset_style& s = p.style;
        // Two-digit markers are read whole: %10 is the tenth value, not %1 followed by a zero. A
        // field left out here could differ between two tables without any test noticing.
        out << QStringLiteral("%1 %2 %3 %4/%5/%6/%7 %8/%9/%10/%11 %12 %13 %14")
                   .arg(p.code)
                   .arg(p.category)
                   .arg(p.nameRu)
                   .arg(s.ccola)
                   .arg(s.ccolr)
                   .arg(s.ccolg)
                   .arg(s.ccolb)
                   .arg(s.pcola)
                   .arg(s.pcolr)
                   .arg(s.pcolg)
                   .arg(s.pcolb)
                   .arg(s.contour_width)
                   .arg(s.contour_dash)
                   .arg(s.paint_hatch);
    };
    // Lines come before areas and both keep their table order, so two results are equal only if
    // the same entries stand in the same order.
    for (const preset_primitiv& p : styles.linePresets)
        add(p);
    for (const preset_primitiv& p : styles.areaPresets)
        add(p);
    return out;
}

// Builds the windows, the map and the lamps over one App, with the start-up sequence beside them.
// The monitor's steps are not joined to the sequence until a test calls wire(), and the map's not
// until it calls hookStartup().
class StartupWiringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        app.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log.txt")));
        app.settings.autoLoadTiles = false;
        app.settings.mapRasterCache = false;
        // Each message is answered with Ok at once, so none waits for a user.
        app.balloon.setTestHook([](const BalloonMessage&) { return int(MessageBalloon::Ok); });
        // The windows have to exist before Form1 can be looked up and handed to the wirings.
        createAllWindows(app, {});
        form1 = app.window<TForm1>(u"Form1");
        ASSERT_NE(form1, nullptr);
        map = std::make_unique<MapWiring>(app, *form1, dir.path() + QLatin1Char('/'));
        lampWiring = std::make_unique<LampWiring>(app, *form1, sourceState, link);
        lampWiring->soundSink = [](int) {};
        // Points into lampWiring, so it is valid only until that is reset.
        lamps = &lampWiring->lamps;
    }
    void TearDown() override
    {
        // The steps wiring was built on references to the other two, so it goes first. Resetting
        // an empty pointer does nothing, which covers the tests that never call wire() or have
        // already reset the parts.
        wiring.reset();
        lampWiring.reset();
        map.reset();
    }

    void wire() { wiring = std::make_unique<StartupStepsWiring>(app, *form1, *map, *lampWiring, startup); }

    QTemporaryDir dir;
    // Declared before the sequence and the shutdown, which are built from it; members are
    // destroyed in reverse order, so it also outlives them.
    App app;
    TForm1* form1 = nullptr;
    LinkState link;
    std::unique_ptr<MapWiring> map;
    SourceState sourceState;
    std::unique_ptr<LampWiring> lampWiring;
    LampTick* lamps = nullptr;
    StartupSequence startup{app};
    Shutdown shutdown{app, nullptr};
    std::unique_ptr<StartupStepsWiring> wiring;
};

TEST_F(StartupWiringTest, TheLampPhasesAndTheBoardFlagGoBackToTheirStart)
{
    wire();
    LampState& s = lamps->state();
    // Frames and directions are all moved off their start, so a field the reset forgets shows up
    // below.
    s.lampFrame = 3;
    s.lampFrameStep = -1;
    s.carFrame = 4;
    s.carFrameStep = -1;
    s.globeFrame = 2;  // not one of the two phases
    StartupMonitor* part = startup.parts().monitor;
    // Making the wiring is enough to enter it as the sequence's monitor part.
    ASSERT_EQ(part, wiring.get());
    part->resetLamps();
    EXPECT_EQ(s.lampFrame, 0);
    EXPECT_EQ(s.lampFrameStep, 1);
    EXPECT_EQ(s.carFrame, 0);
    EXPECT_EQ(s.carFrameStep, 1);
    // The reset covers the lamp and car phases only; the globe keeps the 2 it was given.
    EXPECT_EQ(s.globeFrame, 2);

    auto* board = app.window<TfmStatObjects>(u"fmStatObjects");
    ASSERT_NE(board, nullptr);
    board->statusBoardBusy = true;
    part->clearStatusBoardBusy();
    EXPECT_FALSE(board->statusBoardBusy);

    // The monitor's two timers start with start-up.
    part->startTimers();
    EXPECT_TRUE(lampWiring->tmTracking()->isActive());
    EXPECT_TRUE(lampWiring->tmLamps()->isActive());
}

TEST_F(StartupWiringTest, TheStylePresetsFollowTheTranslucencySetting)
{
    VectorStyles opaque;
    VectorStyles translucent;
    QString error;
    ASSERT_TRUE(opaque.refresh_color_primitives(false, &error)) << error.toStdString();
    ASSERT_TRUE(translucent.refresh_color_primitives(true, &error)) << error.toStdString();
    // If the two variants were alike, the comparisons below would pass whichever one had been
    // loaded.
    ASSERT_NE(presetTexts(opaque), presetTexts(translucent));

    map->hookStartup(startup, shutdown);
    StartupMap* part = startup.parts().map;
    ASSERT_EQ(part, map.get());
    const QStringList before = presetTexts(map->map.vectorStyles);
    app.settings.translucentPresets = true;
    // The setting is read at the call, so changing it has no effect on the presets until this
    // runs.
    part->refresh_color_primitives();
    EXPECT_NE(presetTexts(map->map.vectorStyles), before);
    EXPECT_EQ(presetTexts(map->map.vectorStyles), presetTexts(translucent));

    // The refresh pass after the options dialog reads the other variant.
    app.settings.translucentPresets = false;
    part->refresh_color_primitives();
    EXPECT_EQ(presetTexts(map->map.vectorStyles), presetTexts(opaque));
}

TEST_F(StartupWiringTest, ThePartsLeaveTheSequenceWithTheirWiring)
{
    wire();
    map->hookStartup(startup, shutdown);
    // The list is compared in order. The monitor, the map and the rasters are absent from it
    // because the two calls above supplied them.
    EXPECT_EQ(startup.missingParts(),
              (QStringList{"StartupProgram", "StartupFrame", "StartupObjects", "StartupUpdates", "StartupPlanner", "StartupArchives", "StartupShifts", "StartupBookmarks"}));
    EXPECT_EQ(startup.parts().rasters, static_cast<StartupRasters*>(map->rasters()));
    // The sequence outlives both wirings here, so each must take its own pointers out as it goes;
    // otherwise the sequence would keep addresses of destroyed objects.
    wiring.reset();
    map.reset();
    EXPECT_EQ(startup.parts().monitor, nullptr);
    EXPECT_EQ(startup.parts().map, nullptr);
    EXPECT_EQ(startup.parts().rasters, nullptr);
}

TEST_F(StartupWiringTest, AResizeOfTheMainWindowPutsTheBusyBoxBackToItsMargin)
{
    wire();
    form1->show();
    // Lets the events of the first showing pass, so that a resize among them cannot overwrite the
    // value set next.
    QCoreApplication::processEvents();
    // Put in by hand so that the resize has something to set back.
    map->zoom.overlayBoxLeft = 40;
    form1->resize(form1->width() + 30, form1->height() + 20);
    QCoreApplication::processEvents();
    EXPECT_EQ(map->zoom.overlayBoxLeft, kOverlayBoxLeftStart);

    // Nothing moves once the shutdown has begun.
    app.session.closing = true;
    map->zoom.overlayBoxLeft = 40;
    form1->resize(form1->width() + 30, form1->height() + 20);
    QCoreApplication::processEvents();
    EXPECT_EQ(map->zoom.overlayBoxLeft, 40);
    form1->hide();
}

}  // namespace
}  // namespace corvane
