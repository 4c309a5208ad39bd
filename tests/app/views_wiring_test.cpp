// The views of the objects' state joined to the main window: the
// all-vehicles buttons and their picker, the instruments panel with its
// corner and "Приборы", and the player's stop through the monitor seams.
#include "app/views_wiring.h"
#include "monitor/windows/speedometer.h"
#include "monitor/windows/tfmallobj.h"
#include "tests/app/main_window_fixture.h"

#include <QFrame>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>

namespace corvane::test {
namespace CORVANE_TU {

// Drives the view buttons, the instruments panel and the monitor seams directly, then reads the
// results back from the settings, the map's objects and the widgets. SetUp builds in dependency
// order: the main window, the map, the monitor wiring over both, one vehicle in the object list,
// and last the views that join them. Tests reach the code by clicking real buttons or by calling
// the functions in app.seams.monitor, as other parts would. The picker's answer has to be queued
// before the click that opens it.
class ViewsWiringTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(setUpMainWindow(1));
        wireMap();
        monitor = std::make_unique<MonitorWiring>(app, *form1, *map, monitorSources());
        all_obj o;
        o.obj.id_obj = 11;
        o.obj.name = QStringLiteral("Газель");
        o.obj.maxspeed = 90;
        o.last.lon = 37.6;
        o.last.lat = 55.7;
        o.last.date = 45000;
        o.last.time = 0.5;
        objects.allObjects.push_back(o);
        views = std::make_unique<ViewsWiring>(app, *form1, *map, *monitor, objects);
    }
    void TearDown() override
    {
        // Reverse of the order of construction: the views were given the monitor and the map, and
        // the monitor was given the map, so each goes before what it was built on.
        views.reset();
        monitor.reset();
        map.reset();
        MainWindowTest::TearDown();
    }
    // Answers the picker with OK or Cancel once it shows.
    void answerPicker(bool ok)
    {
        // The click returns only after the picker is answered, so the answer is a zero timer that
        // fires in the picker's own event loop. Called directly, it would come before the picker
        // is shown.
        QTimer::singleShot(0, [this, ok] {
            if (TfmAllObj* w = app.forms.fmAllObj.data())
                ok ? w->accept() : w->reject();
        });
    }

    std::unique_ptr<MonitorWiring> monitor;
    std::unique_ptr<ViewsWiring> views;
};

TEST_F(ViewsWiringTest, CancellingThePickerReleasesAllThreeButtons)
{
    ASSERT_NE(app.forms.fmAllObj.data(), nullptr);
    QToolButton* b = views->allButton(1);
    ASSERT_NE(b, nullptr);
    answerPicker(false);
    b->click();
    EXPECT_FALSE(app.settings.allObjectsMode);
    for (int tag = 0; tag < 3; ++tag)
        EXPECT_FALSE(views->allButton(tag)->isChecked()) << tag;
}

TEST_F(ViewsWiringTest, OkShowsTheTickedVehiclesOnTheMapAndWarnsOnce)
{
    answerPicker(true);
    views->allButton(2)->click();
    EXPECT_TRUE(app.settings.allObjectsMode);
    // The three buttons share one state: pressing number 2 checks them all, and below a click on
    // number 0 releases them all.
    for (int tag = 0; tag < 3; ++tag)
        EXPECT_TRUE(views->allButton(tag)->isChecked()) << tag;
    ASSERT_EQ(views->allVehicles.entries.size(), 1u);
    EXPECT_TRUE(views->allVehicles.entries[0].shown);
    // The map's pick step sees the drawn entry.
    ASSERT_EQ(map->objects.allObjectsPositions.size(), 1u);
    EXPECT_EQ(map->objects.allObjectsPositions[0].messageCode, 1);
    EXPECT_TRUE(balloons.contains(QStringLiteral("В режиме показа всех транспортных средств их маршруты не отображаются!")));
    // Released: the view is off.
    views->allButton(0)->click();
    EXPECT_FALSE(app.settings.allObjectsMode);
    EXPECT_FALSE(views->allButton(2)->isChecked());
}

TEST_F(ViewsWiringTest, TheCornerClosesThePanelAndStoresItsPlaceAndInstrumentsReopensIt)
{
    QFrame& panel = form1->instrumentsPanel();
    views->btGPS()->click();
    ASSERT_TRUE(views->btGPS()->isChecked());
    EXPECT_FALSE(panel.isHidden());
    panel.move(120, 210);
    // A press elsewhere is the panel's drag, not a close.
    EXPECT_FALSE(views->pGPSMouseDown(100, 5));
    // With y = 10, x = 350 hits the closing corner, while x = 100 above did not.
    EXPECT_TRUE(views->pGPSMouseDown(350, 10));
    EXPECT_TRUE(panel.isHidden());
    EXPECT_FALSE(views->btGPS()->isChecked());
    EXPECT_FALSE(app.settings.instrumentsShown);
    EXPECT_EQ(app.settings.instrumentsPanelLeft, 120);
    EXPECT_EQ(app.settings.instrumentsPanelTop, 210);
    views->btGPS()->click();
    EXPECT_FALSE(panel.isHidden());
    // Reopening does not return to the stored 120, 210: the panel goes to 33, 147, and the stored
    // top becomes 147 too.
    EXPECT_EQ(panel.pos(), QPoint(33, 147));
    EXPECT_TRUE(app.settings.instrumentsShown);
    EXPECT_EQ(app.settings.instrumentsPanelTop, 147);
}

TEST_F(ViewsWiringTest, WithNoObjectSelectedTheSpeedometerEndsAt200AndShows0)
{
    // A leftover speed of 55 must not reach the dial while no object is selected.
    monitor->monitor.selection.gauges.speed = 55;
    app.seams.monitor.refresh_speedometer();
    InstrumentsPanel* panel = views->instruments();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->speedometer->maximum(), 200);
    EXPECT_EQ(panel->speedometer->value(), 0);
}

TEST_F(ViewsWiringTest, TheMapsDragStopsThePlayer)
{
    TrackPlayer& player = monitor->player;
    player.playerRange(0);
    // Starting the timer directly is enough for playing() to hold, so no track is needed.
    player.tmPlayer()->start();
    ASSERT_TRUE(player.playing());
    app.seams.monitor.stop_player();
    EXPECT_FALSE(player.playing());
}

}  // namespace
}  // namespace corvane::test
