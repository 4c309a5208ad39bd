// The selected object's track over the real main window and map: the object
// picker, the period pickers and btSelect reach the selection, the point
// list sits in the "SAT-данные" panel, the track is drawn on the map view,
// and the tracking countdown reloads the selection with a new message.
#include "tests/support/counting_map_screen.h"
#include "app/creation_table.h"
#include "app/map_wiring.h"
#include "app/map_wiring_monitor.h"
#include "app/map_wiring_objects.h"
#include "app/startup.h"
#include "data/objects.h"
#include "data/schema.h"
#include "data/windows/objects_tree.h"
#include "map/projection.h"
#include "map/windows/map_view.h"
#include "monitor/windows/period_pickers.h"
#include "monitor/windows/point_list_panel.h"
#include "shell/app.h"
#include "shell/daycount.h"
#include "shell/rights_blob.h"
#include "shell/startup_sequence.h"
#include "shell/windows/tfmoptions.h"
#include "shell/windows/status_panels.h"
#include "shell/windows/tform1.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/table_lock.h"
#include "tests/support/test_caps.h"
#include "tests/support/tracker_peer.h"
#include "tests/support/main_window_controls.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <QDeadlineTimer>
#include <QListView>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTabBar>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

namespace corvane {
using test::ui;
namespace CORVANE_TU {

constexpr qint32 kObj = 7;
constexpr double kLat = 55.75;
constexpr double kLon = 37.62;
constexpr int kZoom = 15;

double legLon(int i)
{
    return kLon - 0.005 + i * 0.002;
}

double legLat(int i)
{
    return kLat + (i % 2) * 0.0008;
}

class MonitorWiringTest : public test::MainWindowTest {
protected:
    void SetUp() override
    {
        test::MainWindowTest::SetUp();
        Settings& s = app.settings;
        s.baseMapType = 19;
        s.trackWidth = 3;
        s.trackArrows = false;
        ASSERT_NO_FATAL_FAILURE(setUpMainWindow(3));

        all_obj o;
        o.obj.id_obj = kObj;
        o.obj.name = QStringLiteral("Газель");
        objects.allObjects.push_back(o);

        wireMap();
        wiring = std::make_unique<MonitorWiring>(app, *form1, *map, monitorSources());
        objectsWiring = std::make_unique<ObjectsWiring>(app, *form1, *wiring, objectSources());
        objectsWiring->hookStartup(startup);
        app.session.busy = false;
    }

    void TearDown() override
    {
        objectsWiring.reset();
        wiring.reset();
        test::MainWindowTest::TearDown();
    }

    // The main window shown, its map view sized and at kZoom; null when
    // the map has no view.
    MapView* showMap()
    {
        form1->resize(1100, 760);
        form1->show();
        MapView* view = map->view();
        if (view) {
            map->map.setViewSize(view->size());
            map->map.curZoom = kZoom;
        }
        return view;
    }

    void insertTrack()
    {
        QString values;
        for (int i = 0; i < 6; ++i) {
            if (i)
                values += QLatin1Char(',');
            values += QStringLiteral("(%1, '2024-03-05', '10:0%2:00', %3, %4, 100, 20, 255, 9, 'NOP')")
                          .arg(kObj)
                          .arg(i)
                          .arg(legLat(i), 0, 'f', 6)
                          .arg(legLon(i), 0, 'f', 6);
        }
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, lon, height, speed, "
                                          "message, satellite, contr) VALUES ")
                           + values))
            << q.lastError().text().toStdString();
    }

    void choosePeriod()
    {
        ui(form1).dtpB_date->setDate(QDate(2024, 3, 5));
        ui(form1).dtpB_time->setTime(QTime(9, 0));
        ui(form1).dtpE_date->setDate(QDate(2024, 3, 5));
        ui(form1).dtpE_time->setTime(QTime(11, 0));
    }

    ObjectsTree* tree() const { return qobject_cast<ObjectsTree*>(ui(form1).cbObjects); }

    QPoint screenOf(double lon, double lat) const
    {
        WorldPixel w;
        calc_xy(lon, lat, kZoom, app.settings.baseMapType, w);
        return QPoint(int(w.x - map->map.screenOriginX()), int(w.y - map->map.screenOriginY()));
    }

    std::unique_ptr<MonitorWiring> wiring;
    std::unique_ptr<ObjectsWiring> objectsWiring;
};

TEST_F(MonitorWiringTest, TheMapViewHoldsTheLayersOfTheBuiltSubsystemsInOrder)
{
    // The slots whose subsystem is built; the others have no layer yet.
    const std::vector<LayerSlot> built = {LayerSlot::Hints, LayerSlot::Groute, LayerSlot::Stop,
                                          LayerSlot::P,     LayerSlot::Car,    LayerSlot::Select,
                                          LayerSlot::Select2, LayerSlot::Select3, LayerSlot::Select4,
                                          LayerSlot::Ruler,
                                          LayerSlot::Center};
    QStringList registered;
    for (int k = 0; k < int(LayerSlot::Count); ++k)
        if (map->map.layers.has(LayerSlot(k)))
            registered << layerSlotName(LayerSlot(k));
    QStringList expected;
    for (LayerSlot slot : built)
        expected << layerSlotName(slot);
    expected.sort();
    registered.sort();
    EXPECT_EQ(registered, expected);
    EXPECT_EQ(map->map.layers.size(), int(built.size()));
    // They go with the wiring that registered them.
    objectsWiring.reset();
    wiring.reset();
    EXPECT_FALSE(map->map.layers.has(LayerSlot::Groute));
    EXPECT_FALSE(map->map.layers.has(LayerSlot::Stop));
    EXPECT_TRUE(map->map.layers.has(LayerSlot::Center));
}

// The wiring waits for a running selection as it ends, and the map may
// repaint meanwhile: the track's layers have left the map by then.
TEST_F(MonitorWiringTest, TheTracksLayersLeaveTheMapBeforeTheEndingWiringWaits)
{
    insertTrack();
    startup.parts().objects->refresh_objects();
    ObjectsTree* tree = qobject_cast<ObjectsTree*>(ui(form1).cbObjects);
    ASSERT_NE(tree, nullptr);
    choosePeriod();
    tree->treeView()->setCurrentIndex(tree->treeModel()->index(0, 0));
    emit tree->activated(0);
    tree->tmSelect().stop();
    // Another seat holds the messages a while: the selection runs on.
    test::TableLock lock(params(), QStringLiteral("LOCK TABLES gps_coords WRITE"), 1500);
    ASSERT_TRUE(lock.locked());
    wiring->monitor.tmSelectTimer();
    ASSERT_TRUE(wiring->monitor.controller.isRunning());
    std::vector<bool> heldDuringTheWait;
    QTimer during;
    QObject::connect(&during, &QTimer::timeout, [&] {
        for (LayerSlot slot : {LayerSlot::Groute, LayerSlot::Stop, LayerSlot::P, LayerSlot::Car})
            heldDuringTheWait.push_back(map->map.layers.has(slot));
    });
    during.start(100);
    objectsWiring.reset();
    wiring.reset();
    during.stop();
    ASSERT_FALSE(heldDuringTheWait.empty()) << "the ending wiring did not wait for the selection";
    EXPECT_EQ(std::count(heldDuringTheWait.begin(), heldDuringTheWait.end(), true), 0);
}

TEST_F(MonitorWiringTest, ChoosingTheObjectFillsTheListAndDrawsTheTrackOnTheMap)
{
    insertTrack();
    ASSERT_NE(startup.parts().objects, nullptr);
    startup.parts().objects->refresh_objects();
    ObjectsTree* tree = qobject_cast<ObjectsTree*>(ui(form1).cbObjects);
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->count(), 1);
    EXPECT_EQ(tree->itemText(0), QStringLiteral("7: Газель"));
    EXPECT_EQ(wiring->selectedObject(), -1);

    // The point list and the period buttons are in the frame.
    ASSERT_NE(wiring->panel(), nullptr);
    EXPECT_TRUE(ui(form1).paGPS->isAncestorOf(wiring->panel()));
    ASSERT_NE(wiring->pickers(), nullptr);
    EXPECT_NE(form1->findChild<QToolButton*>(QStringLiteral("btdate1")), nullptr);

    // Choosing the object starts the deferred change, which selects.
    choosePeriod();
    tree->treeView()->setCurrentIndex(tree->treeModel()->index(0, 0));
    emit tree->activated(0);
    EXPECT_TRUE(tree->tmSelect().isActive());
    tree->tmSelect().stop();
    wiring->monitor.tmSelectTimer();
    ASSERT_TRUE(wiring->monitor.controller.waitIdle());
    ASSERT_EQ(wiring->monitor.selection.trackPoints.size(), 6);
    EXPECT_EQ(wiring->monitor.points.rowCount(), 6);
    EXPECT_TRUE(wiring->monitor.points.isChecked(0)) << "the newest position is checked";
    EXPECT_EQ(wiring->panel()->chPoints->model()->rowCount(), 6);
    EXPECT_EQ(wiring->panel()->chPoints->currentIndex().row(), 0);
    EXPECT_EQ(wiring->panel()->lbCntMasGps->text(), QStringLiteral("Сообщения:6"));
    EXPECT_TRUE(balloons.isEmpty());

    // The map layers draw it along every leg.
    MapView* view = showMap();
    ASSERT_NE(view, nullptr);
    map->map.curLon = kLon;
    map->map.curLat = kLat - 0.002;  // the centre cross stays off the track
    map->map.refresh_screen();
    QCoreApplication::processEvents();
    const QImage shot = view->grab().toImage();
    if (!qEnvironmentVariableIsEmpty("CORVANE_SCREENSHOT_DIR"))
        shot.save(qEnvironmentVariable("CORVANE_SCREENSHOT_DIR") + QStringLiteral("/monitor_wiring.png"));
    const QColor yellow(0xFF, 0xFF, 0x00);  // trackColorOnline, TColor 0x00FFFF
    int legsSeen = 0;
    for (int i = 1; i < 6; ++i) {
        const QPoint mid = (screenOf(legLon(i - 1), legLat(i - 1)) + screenOf(legLon(i), legLat(i))) / 2;
        if (!shot.rect().contains(mid))
            continue;
        bool found = false;
        for (int dy = -1; dy <= 1 && !found; ++dy)
            for (int dx = -1; dx <= 1 && !found; ++dx)
                found = shot.pixelColor(mid + QPoint(dx, dy)) == yellow;
        EXPECT_TRUE(found) << "leg " << i << " at " << mid.x() << "," << mid.y();
        legsSeen += found;
    }
    EXPECT_EQ(legsSeen, 5);

    // Every point is a hint target of the map, its text made from the record;
    // a click on one toggles its entry in the list.
    map->hints.refresh_hints(view->size(), map->map.screenOriginX(), map->map.screenOriginY());
    int trackTargets = 0;
    int newest = -1;
    for (size_t i = 0; i < map->hints.targets().size(); ++i)
        if (map->hints.targets()[i].source == MapHints::kTrack) {
            ++trackTargets;
            if (map->hints.targets()[i].index == 0)
                newest = int(i);
        }
    EXPECT_EQ(trackTargets, 6);
    ASSERT_GE(newest, 0);
    EXPECT_TRUE(map->hints.targetText(newest).contains(QStringLiteral("10:05:00")))
        << map->hints.targetText(newest).toStdString();
    ASSERT_EQ(map->hints.parts.track, wiring.get()) << "the monitor wiring is the hints' track";
    map->hints.parts.track->toggleTrackPoint(2);
    EXPECT_TRUE(wiring->monitor.points.isChecked(2));
    EXPECT_EQ(wiring->monitor.points.checkedPointIndexes(), (std::vector<int>{0, 2}));
    form1->hide();
}

TEST_F(MonitorWiringTest, TheSelectButtonTakesThePickersPeriod)
{
    insertTrack();
    startup.parts().objects->refresh_objects();
    ASSERT_TRUE(tree()->selection_object(0));
    ui(form1).dtpB_date->setDate(QDate(2024, 3, 5));
    ui(form1).dtpB_time->setTime(QTime(10, 2));
    ui(form1).dtpE_date->setDate(QDate(2024, 3, 5));
    ui(form1).dtpE_time->setTime(QTime(10, 3, 30));
    ui(form1).btSelect->click();
    ASSERT_TRUE(wiring->monitor.controller.waitIdle());
    // 10:02 and 10:03 only.
    EXPECT_EQ(wiring->monitor.selection.trackPoints.size(), 2);

    // The same selection as other subsystems start it, run to its end.
    ui(form1).dtpE_time->setTime(QTime(10, 4, 30));
    app.seams.monitor.btSelectClick();
    EXPECT_FALSE(wiring->monitor.controller.isRunning());
    EXPECT_EQ(wiring->monitor.selection.trackPoints.size(), 3);

    // No object chosen: the selection only empties.
    ASSERT_TRUE(tree()->selection_object(-1));
    ui(form1).btSelect->click();
    ASSERT_TRUE(wiring->monitor.controller.waitIdle());
    EXPECT_TRUE(wiring->monitor.selection.trackPoints.empty());
}

TEST_F(MonitorWiringTest, TheTrackingCountdownReloadsWithTheNewMessage)
{
    startup.parts().objects->refresh_objects();
    ASSERT_TRUE(tree()->selection_object(0));
    app.settings.autoTrackPeriod = 2;
    app.settings.selectPeriodKind = 2;  // the last hour
    app.session.autoTracking = true;
    ui(form1).btAutoTracking->setCheckable(true);
    ui(form1).btAutoTracking->setChecked(true);

    // A device message of a minute ago.
    const double t = Now() - 60.0 / 86400;
    QSqlQuery q(db());
    q.prepare(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, lon, height, speed, message, "
                             "satellite, contr) VALUES (?, ?, ?, ?, ?, 100, 20, 255, 9, 'NOP')"));
    q.addBindValue(kObj);
    q.addBindValue(QDate(1899, 12, 30).addDays(qint64(t)));
    q.addBindValue(QTime(0, 0).addSecs(int((t - std::floor(t)) * 86400)));
    q.addBindValue(kLat);
    q.addBindValue(kLon);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();

    // Mode 3 delivers by itself: the reload restarts the control-point
    // computation and redraws the schedule graph.
    struct ControlPoints : AnalysisControlPoints {
        std::vector<bool> runs;
        void refresh_control_points(bool onlyNew) override { runs.push_back(onlyNew); }
        void calc_control_points(QObject*, SettlementPointsAsker*) override {}
        bool calc_control_points_to_end() override { return true; }
    } controlPoints;
    const std::vector<bool>& controlPointRuns = controlPoints.runs;
    struct Graph : MonitorRuns {
        int redraws = 0;
        void refresh_mas_schedule() override {}
        void refresh_active_schedule() override {}
        void refresh_scr() override { ++redraws; }
    } graph;
    const int& graphRedraws = graph.redraws;
    app.seams.analysis.controlPoints = &controlPoints;
    app.seams.monitor.runs = &graph;

    wiring->lamps.tmTrackingTimer();
    wiring->lamps.tmTrackingTimer();
    EXPECT_TRUE(wiring->monitor.selection.trackPoints.empty());
    EXPECT_TRUE(controlPointRuns.empty());
    wiring->lamps.tmTrackingTimer();  // the third tick of a 2 s period reloads
    EXPECT_EQ(controlPointRuns, std::vector<bool>{true});
    // The selection reads on its worker; the rest of the reload follows
    // once it is in, and the window goes on meanwhile.
    QElapsedTimer reload;
    reload.start();
    while (app.session.busy && reload.elapsed() < testCapMs(kHangCapMs))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(app.session.busy);
    EXPECT_EQ(graphRedraws, 1);
    app.seams.analysis.controlPoints = nullptr;
    app.seams.monitor.plans = nullptr;
    ASSERT_EQ(wiring->monitor.selection.trackPoints.size(), 1);
    EXPECT_EQ(wiring->monitor.points.rowCount(), 1);
    EXPECT_TRUE(wiring->monitor.points.isChecked(0));
    EXPECT_EQ(wiring->monitor.points.checkedPointIndexes(), std::vector<int>{0});
    EXPECT_FALSE(app.session.busy);
    // The pickers show the moved period.
    EXPECT_EQ(ui(form1).dtpE_date->date(), QDate::currentDate());
    // Moved through the seam as well.
    ui(form1).dtpE_date->setDate(QDate(2024, 3, 5));
    app.seams.monitor.reset_time();
    EXPECT_EQ(ui(form1).dtpE_date->date(), QDate::currentDate());
}

TEST_F(MonitorWiringTest, TheTrackSettingsOpenOnlyWithTheirRight)
{
    auto* dialog = app.window<QDialog>(u"fmSetGPS");
    ASSERT_NE(dialog, nullptr);
    int refused = 0;  // no right refused
    app.seams.shell.rightDenied.set([&refused](Right right) { return right == refused; });
    int shown = 0;
    const auto clickAndClose = [&] {
        QTimer::singleShot(0, dialog, [&] {
            if (dialog->isVisible()) {
                ++shown;
                dialog->reject();
            }
        });
        ui(form1).AdvGlowButton7->click();
        QCoreApplication::processEvents();
    };
    // Refused the satellite-data settings: nothing opens.
    refused = RightSatSettings;
    clickAndClose();
    EXPECT_EQ(shown, 0);
    // Refused only the laid routes (the right just before it): the dialog opens.
    refused = RightLaidRoutes;
    clickAndClose();
    EXPECT_EQ(shown, 1);
    refused = 0;
    clickAndClose();
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(MonitorWiringTest, ADevicePacketInModeThreeReachesTheListAndTheMapWithinOnePeriod)
{
    using test::build_tracker_packet;
    using test::position_record;
    using test::TrackerPacketFields;
    using test::TrackerPeer;
    constexpr quint16 kDevice = 345;
    objects.allObjects[0].obj.id_obj = kDevice;
    app.settings.autoTrackPeriod = 2;
    app.settings.selectPeriodKind = 1;  // the last 24 hours
    wiring->trackerServer.hooks.adjustConfig = [](TrackerServerConfig& c) {
        c.address = QHostAddress::LocalHost;
        c.port = 0;
        c.settleMs = 300;
    };
    startup.parts().objects->refresh_objects();
    ASSERT_TRUE(tree()->selection_object(0));

    // Without the tracker server mode 3 has no source: tracking stays off.
    app.seams.intake.btAutoTrackingClick(true);
    EXPECT_FALSE(app.session.autoTracking);

    // The server button, then the start-up's "-at" switch.
    ASSERT_TRUE(ui(form1).btServer->isCheckable());
    ui(form1).btServer->click();
    ASSERT_TRUE(wiring->trackerServer.server().isActive());
    app.seams.intake.btAutoTrackingClick(true);
    ASSERT_TRUE(app.session.autoTracking);
    EXPECT_TRUE(ui(form1).btAutoTracking->isChecked());

    // The device sends one position and is answered once it is stored.
    TrackerPeer peer;
    ASSERT_TRUE(peer.connectTo(wiring->trackerServer.server().port()));
    TrackerPacketFields fields;
    fields.device = kDevice;
    ASSERT_TRUE(peer.send(build_tracker_packet(fields, {position_record(Now() - 0.01, 7)})));
    QByteArray reply;
    ASSERT_EQ(peer.read(9, &reply, testCapMs(kHangCapMs)), TrackerPeer::ReadResult::Ok);

    wiring->lamps.tmTrackingTimer();
    wiring->lamps.tmTrackingTimer();
    EXPECT_EQ(wiring->monitor.points.rowCount(), 0);
    wiring->lamps.tmTrackingTimer();  // the period has run out
    // The selection reads on its worker; the reload ends once it is in.
    QElapsedTimer reload;
    reload.start();
    while (app.session.busy && reload.elapsed() < testCapMs(kHangCapMs))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    ASSERT_EQ(wiring->monitor.selection.trackPoints.size(), 1);
    const TrackPoint& p = wiring->monitor.selection.trackPoints[0];
    ASSERT_TRUE(p.isPosition());
    EXPECT_EQ(wiring->panel()->chPoints->model()->rowCount(), 1);
    EXPECT_TRUE(wiring->monitor.points.lineText(0).contains(QStringLiteral("(GPS)")));
    EXPECT_TRUE(wiring->monitor.points.isChecked(0));
    // The map is centred on it, and the next lamp tick puts the car there.
    EXPECT_EQ(map->map.curLon, p.lon);
    EXPECT_EQ(map->map.curLat, p.lat);
    wiring->lamps.lamps.tmLampsTimer();
    ASSERT_TRUE(wiring->lamps.lamps.frame().car);
    EXPECT_EQ(wiring->lamps.lamps.frame().carPosition, (GeoPoint{p.lon, p.lat}));
    ASSERT_EQ(wiring->lamps.lamps.frame().checkedMarks.size(), 1);

    // Stopping the server ends automatic tracking first.
    ui(form1).btServer->click();
    EXPECT_FALSE(wiring->trackerServer.server().isActive());
    EXPECT_FALSE(app.session.autoTracking);
}

// Rows of one object at 2024-03-05 10:0i:00, oldest first: speed, longitude.
void insertRows(QSqlDatabase c, const std::vector<std::pair<int, double>>& rows, int message = 255)
{
    QSqlQuery q(c);
    q.prepare(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, lon, height, speed, message, "
                             "satellite, contr) VALUES (?, '2024-03-05', ?, ?, ?, 100, ?, ?, 9, 'NOP')"));
    for (size_t i = 0; i < rows.size(); ++i) {
        q.addBindValue(kObj);
        q.addBindValue(QStringLiteral("10:0%1:00").arg(i));
        q.addBindValue(kLat);
        q.addBindValue(rows[i].second);
        q.addBindValue(rows[i].first);
        q.addBindValue(message);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
}

// The merging of stops and parkings is the switch of the chosen object's
// filter preset, not the stored switch of the filter last saved.
TEST_F(MonitorWiringTest, StopMergingFollowsTheChosenObjectsFilterPreset)
{
    // Three standing positions between moving ones.
    insertRows(db(), {{20, kLon}, {0, kLon + 0.001}, {0, kLon + 0.002}, {0, kLon + 0.003}, {20, kLon + 0.004},
                      {20, kLon + 0.005}});
    app.settings.gpsFilterOn = false;
    app.settings.activeFilterDupStops = true;
    app.settings.filter1DupStops = true;
    app.settings.filter2DupStops = false;
    objects.allObjects[0].obj.filter_preset = 1;
    startup.parts().objects->refresh_objects();
    choosePeriod();
    tree()->treeView()->setCurrentIndex(tree()->treeModel()->index(0, 0));
    emit tree()->activated(0);
    tree()->tmSelect().stop();
    wiring->monitor.tmSelectTimer();
    ASSERT_TRUE(wiring->monitor.controller.waitIdle());
    EXPECT_FALSE(wiring->monitor.activeFilter.dupStops);
    EXPECT_EQ(wiring->monitor.selection.pointMarks.size(), 3u) << "preset 2 does not merge";

    // Preset 1 merges the three into one parking.
    objects.allObjects[0].obj.filter_preset = 0;
    wiring->monitor.tmSelectTimer();
    ASSERT_TRUE(wiring->monitor.controller.waitIdle());
    EXPECT_TRUE(wiring->monitor.activeFilter.dupStops);
    ASSERT_EQ(wiring->monitor.selection.pointMarks.size(), 1u);
    EXPECT_NEAR(wiring->monitor.selection.pointMarks[0].duration, 4.0 / 1440, 1e-9);
}

// The jump test reads the scale maximum that the speedometer refresh took
// from the chosen object's maximum speed.
TEST_F(MonitorWiringTest, TheJumpTestReadsTheObjectsMaximumSpeed)
{
    // The middle position lies 2.5 km off its neighbours, one minute apart:
    // 150 km/h, kept below twice 200 and dropped above twice 50.
    insertRows(db(), {{20, kLon}, {20, kLon + 0.001}, {20, kLon + 0.041}, {20, kLon + 0.002}, {20, kLon + 0.003}});
    objects.allObjects[0].obj.maxspeed = 200;
    startup.parts().objects->refresh_objects();
    ASSERT_TRUE(tree()->selection_object(0));
    choosePeriod();
    ui(form1).btSelect->click();
    ASSERT_TRUE(wiring->monitor.controller.waitIdle());
    EXPECT_EQ(wiring->monitor.selection.trackPoints.size(), 5);
    EXPECT_EQ(wiring->monitor.gaugeMaxSpeed, 200);

    // A selection filters with the value of the refresh before it, and
    // its own refresh takes the new maximum.
    objects.allObjects[0].obj.maxspeed = 50;
    ui(form1).btSelect->click();
    ASSERT_TRUE(wiring->monitor.controller.waitIdle());
    EXPECT_EQ(wiring->monitor.gaugeMaxSpeed, 50) << "the selection's speedometer refresh";
    ui(form1).btSelect->click();
    ASSERT_TRUE(wiring->monitor.controller.waitIdle());
    ASSERT_EQ(wiring->monitor.selection.trackPoints.size(), 4);
    for (const TrackPoint& p : wiring->monitor.selection.trackPoints.records())
        EXPECT_LT(p.lon, kLon + 0.01);
}

// A device message line reads the objects: the sensor input's name of the
// chosen object instead of the bare sensor number.
TEST_F(MonitorWiringTest, TheFilterButtonSwitchesTheFilterAndReloadsTheSelection)
{
    // The middle position jumps 2.5 km off its neighbours in a minute: the
    // filter drops it (above twice 50 km/h), the unfiltered list keeps it.
    insertRows(db(), {{20, kLon}, {20, kLon + 0.001}, {20, kLon + 0.041}, {20, kLon + 0.002}, {20, kLon + 0.003}});
    objects.allObjects[0].obj.maxspeed = 50;
    int saves = 0;
    app.seams.shell.save_params.set([&saves] { ++saves; });
    app.settings.gpsFilterOn = true;
    ui(form1).btFilterGps->setChecked(true);
    startup.parts().objects->refresh_objects();
    ASSERT_TRUE(tree()->selection_object(0));
    choosePeriod();
    for (int i = 0; i < 2; ++i) {  // the second one filters with the object's maximum
        ui(form1).btSelect->click();
        ASSERT_TRUE(wiring->monitor.controller.waitIdle());
    }
    ASSERT_EQ(wiring->monitor.selection.trackPoints.size(), 4);

    ui(form1).btFilterGps->click();
    ASSERT_TRUE(wiring->monitor.controller.waitIdle());
    EXPECT_FALSE(app.settings.gpsFilterOn);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(wiring->monitor.selection.trackPoints.size(), 5);

    ui(form1).btFilterGps->click();
    ASSERT_TRUE(wiring->monitor.controller.waitIdle());
    EXPECT_TRUE(app.settings.gpsFilterOn);
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(wiring->monitor.selection.trackPoints.size(), 4);
    app.seams.shell.save_params.reset();
}

TEST_F(MonitorWiringTest, TheInstrumentsPanelIsDraggedOffThePointList)
{
    form1->resize(1000, 700);
    QWidget* panel = ui(form1).pGPS;
    ASSERT_NE(panel, nullptr);
    panel->move(33, 147);
    panel->show();
    // `at` in the main window's coordinates, as the pointer moves over it.
    const auto send = [panel](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        const QPointF local(panel->mapFromParent(at));
        QMouseEvent e(type, local, panel->mapToGlobal(local), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(panel, &e);
    };
    // Grabbed 10 px in, 100 px down the panel and let go 400 px right,
    // 200 px down.
    send(QEvent::MouseButtonPress, QPoint(43, 247), Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, QPoint(243, 347), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, QPoint(443, 447), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPoint(443, 447), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(panel->pos(), QPoint(433, 347));

    // A move without a press does nothing; the panel never leaves the window.
    send(QEvent::MouseMove, QPoint(100, 100), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(panel->pos(), QPoint(433, 347));
    send(QEvent::MouseButtonPress, QPoint(443, 357), Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, QPoint(5000, 5000), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPoint(5000, 5000), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(panel->pos(), QPoint(form1->width() - panel->width(), form1->height() - panel->height()));
}

TEST_F(MonitorWiringTest, DeviceMessageLinesReadTheObjects)
{
    insertRows(db(), {{3, kLon}}, 106);
    startup.parts().objects->refresh_objects();
    ASSERT_TRUE(tree()->selection_object(0));
    objects.sel.selInputNames[2] = QStringLiteral("Насос");
    choosePeriod();
    ui(form1).btSelect->click();
    ASSERT_TRUE(wiring->monitor.controller.waitIdle());
    ASSERT_EQ(wiring->monitor.points.rowCount(), 1);
    EXPECT_EQ(wiring->monitor.points.lineText(0), QStringLiteral("05-03-2024 10:00:00, Насос ON"));
}

// "Перейти к выбранной точке" moves the map to the current entry at once.
TEST_F(MonitorWiringTest, TheLookButtonCentresAndRedrawsTheMap)
{
    insertTrack();
    startup.parts().objects->refresh_objects();
    ASSERT_TRUE(tree()->selection_object(0));
    MapView* view = showMap();
    ASSERT_NE(view, nullptr);
    map->map.curLon = kLon + 1;
    map->map.curLat = kLat + 1;
    map->map.refresh_screen();
    app.settings.autoGoToLastPoint = false;
    choosePeriod();
    ui(form1).btSelect->click();
    ASSERT_TRUE(wiring->monitor.controller.waitIdle());
    const qint64 originBefore = map->map.screenOriginX();

    // Row 3 is the position of 10:02.
    wiring->panel()->chPoints->setCurrentIndex(wiring->monitor.points.index(3));
    const TrackPoint row3 = wiring->monitor.selection.trackPoints[3];
    EXPECT_NEAR(row3.lon, legLon(2), 1e-6);
    wiring->panel()->btLook->click();
    EXPECT_EQ(map->map.curLon, row3.lon);
    EXPECT_EQ(map->map.curLat, row3.lat);
    EXPECT_NE(map->map.screenOriginX(), originBefore);
    const QPoint at = screenOf(row3.lon, row3.lat);
    EXPECT_NEAR(at.x(), map->map.image().width() / 2, 2);
    EXPECT_NEAR(at.y(), map->map.image().height() / 2, 2);
    form1->hide();
}

// The pin of the "SAT-данные" panel: no close button and a fixed width while
// pinned; closing the panel unpins it.
TEST_F(MonitorWiringTest, ThePinnedPanelHasNoCloseButtonAndKeepsItsWidth)
{
    form1->resize(1100, 760);
    form1->show();
    ui(form1).btGPS2->setChecked(true);
    const int tab = ui(form1).panels->indexOf(ui(form1).paGPS);
    ASSERT_GE(tab, 0);
    QWidget* close = ui(form1).panels->tabBar()->tabButton(tab, QTabBar::RightSide);
    ASSERT_NE(close, nullptr);
    QToolButton* pin = wiring->panel()->paGPSCaptionBtn;
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->objectName(), QStringLiteral("paGPSCaptionBtn"));
    map->zoom.overlayBoxLeft = 140;

    pin->click();
    EXPECT_TRUE(wiring->panel()->isPinned());
    EXPECT_TRUE(pin->isChecked());
    EXPECT_TRUE(close->isHidden());
    EXPECT_EQ(ui(form1).paGPS->minimumWidth(), ui(form1).paGPS->maximumWidth());
    EXPECT_EQ(map->zoom.overlayBoxLeft, 5);

    pin->click();
    EXPECT_FALSE(wiring->panel()->isPinned());
    EXPECT_FALSE(close->isHidden());
    EXPECT_EQ(ui(form1).paGPS->maximumWidth(), QWIDGETSIZE_MAX);

    // btGPS2 up: unpinned, hidden, the main screen arranged again; opening
    // and closing both save the settings.
    int saves = 0;
    test::CountingMapScreen screen;
    int& arranged = screen.fullRedraws;
    app.seams.shell.save_params.set([&] { ++saves; });
    MapScreen* const mapScreen = app.seams.map.screen;
    app.seams.map.screen = &screen;
    pin->click();
    ui(form1).btGPS2->setChecked(false);
    EXPECT_FALSE(wiring->panel()->isPinned());
    EXPECT_FALSE(pin->isChecked());
    EXPECT_LT(ui(form1).panels->indexOf(ui(form1).paGPS), 0);
    EXPECT_FALSE(app.settings.gpsPanelOpen);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(arranged, 1);
    ui(form1).btGPS2->setChecked(true);
    EXPECT_TRUE(app.settings.gpsPanelOpen);
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(arranged, 1);
    app.seams.shell.save_params.reset();
    app.seams.map.screen = mapScreen;
    form1->hide();
}

// While a selection runs, the lamp tick draws the processing box at the
// map's overlay box.
TEST_F(MonitorWiringTest, TheProcessingBoxStandsAtTheOverlayBox)
{
    map->zoom.overlayBoxLeft = 140;
    ASSERT_EQ(wiring->monitor.parts.host, wiring.get());
    wiring->processing(true);
    wiring->lamps.lamps.tmLampsTimer();
    ASSERT_TRUE(wiring->lamps.lamps.frame().processing);
    const QRect box = wiring->lamps.lamps.frame().processingBox;
    EXPECT_EQ(box, map->zoom.overlayBox());
    EXPECT_EQ(box.left(), 140);
    EXPECT_GT(box.width(), 50);
    EXPECT_GT(box.height(), 22);
    wiring->processing(false);
    wiring->lamps.lamps.tmLampsTimer();
    EXPECT_FALSE(wiring->lamps.lamps.frame().processing);
}

// With no position in the period the car picture at the last earlier
// position is a hint target of the map, with the text of that position.
TEST_F(MonitorWiringTest, TheCarAtTheLastEarlierPositionIsAHintTarget)
{
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, lon, height, speed, message, "
                                      "satellite, contr) VALUES (%1, '2024-03-05', '08:00:00', %2, %3, 100, 0, 255, "
                                      "9, 'NOP')")
                           .arg(kObj)
                           .arg(kLat, 0, 'f', 6)
                           .arg(kLon, 0, 'f', 6)))
        << q.lastError().text().toStdString();
    startup.parts().objects->refresh_objects();
    ASSERT_TRUE(tree()->selection_object(0));
    MapView* view = showMap();
    ASSERT_NE(view, nullptr);
    app.settings.pointHints = true;
    choosePeriod();
    ui(form1).btSelect->click();
    ASSERT_TRUE(wiring->monitor.controller.waitIdle());
    ASSERT_EQ(wiring->monitor.selection.trackPoints.size(), 0);
    QCoreApplication::processEvents();

    const auto carTargets = [this] {
        std::vector<int> out;
        for (size_t i = 0; i < map->hints.targets().size(); ++i)
            if (map->hints.targets()[i].source == MapHints::kItems)
                out.push_back(int(i));
        return out;
    };
    const std::vector<int> found = carTargets();
    ASSERT_EQ(found.size(), 1u);
    const MapHints::Target& t = map->hints.targets()[size_t(found[0])];
    const QPoint at = screenOf(kLon, kLat);
    EXPECT_NEAR(t.x, at.x(), 1);
    EXPECT_NEAR(t.y, at.y(), 1);
    EXPECT_TRUE(map->hints.targetText(found[0]).contains(QStringLiteral("08:00:00")))
        << map->hints.targetText(found[0]).toStdString();

    // A period with a position draws no car and leaves no such target.
    insertTrack();
    ui(form1).btSelect->click();
    ASSERT_TRUE(wiring->monitor.controller.waitIdle());
    map->map.refresh_screen();
    QCoreApplication::processEvents();
    EXPECT_TRUE(carTargets().empty());
    form1->hide();
}

// The track's points get hints only up to the player's point (all of them
// with wholeRoute), and the hint's header is the object chosen in the tree.
TEST_F(MonitorWiringTest, TheHintsStopAtThePlayersPointAndNameTheChosenObject)
{
    insertTrack();
    startup.parts().objects->refresh_objects();
    choosePeriod();
    ASSERT_TRUE(tree()->selection_object(0));
    ui(form1).btSelect->click();
    ASSERT_TRUE(wiring->monitor.controller.waitIdle());
    ASSERT_EQ(wiring->monitor.selection.trackPoints.size(), 6);
    MapView* view = showMap();
    ASSERT_NE(view, nullptr);
    map->map.curLon = kLon;
    map->map.curLat = kLat - 0.002;
    app.settings.pointHints = true;
    app.settings.wholeRoute = false;
    map->map.refresh_screen();
    QCoreApplication::processEvents();
    const auto trackTargets = [this] {
        map->hints.refresh_hints(map->map.image().size(), map->map.screenOriginX(), map->map.screenOriginY());
        std::vector<int> out;
        for (const MapHints::Target& t : map->hints.targets())
            if (t.source == MapHints::kTrack)
                out.push_back(t.index);
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(trackTargets(), (std::vector<int>{0, 1, 2, 3, 4, 5})) << "the player stands at the newest point";
    ASSERT_EQ(wiring->player.maximum(), 6);
    ASSERT_TRUE(wiring->player.setPosition(4));
    EXPECT_EQ(trackTargets(), (std::vector<int>{2, 3, 4, 5})) << "the points after the player's get none";
    app.settings.wholeRoute = true;
    EXPECT_EQ(trackTargets().size(), 6u);

    ASSERT_NE(map->hints.parts.object, nullptr);
    objects.allObjects[0].obj.gos_number = QStringLiteral("А123ВС");
    objects.allObjects[0].obj.icon = 2;
    const std::optional<SelectedObjectHeader> header = map->hints.parts.object->selectedObject();
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->idObj, kObj);
    EXPECT_EQ(header->name, QStringLiteral("Газель"));
    EXPECT_EQ(header->plate, QStringLiteral("А123ВС"));
    EXPECT_EQ(header->iconType, 2);
    form1->hide();
}

// The lamp tick puts the mouse's readout into the status bar, draws the
// hint under the mouse again on every tick, and leaves the car to the
// player while the player runs; the tracking reload forgets the hint before
// it redraws the map.
TEST_F(MonitorWiringTest, TheLampTickShowsTheMapsReadoutAndHintUntilTheReloadDropsIt)
{
    MapView* view = showMap();
    ASSERT_NE(view, nullptr);
    map->map.refresh_screen();
    QCoreApplication::processEvents();
    LampTick& lamps = wiring->lamps.lamps;
    ASSERT_EQ(lamps.parts.map, map.get());

    map->mouse.ImageMouseMove(HeldButtons{}, 200, 150);
    const QString readout = map->mouse.statusCoordText;
    ASSERT_FALSE(readout.isEmpty());
    lamps.tmLampsTimer();
    ASSERT_NE(app.frame(), nullptr);
    EXPECT_EQ(app.frame()->statusText(StatusPanel::Coordinates), readout);

    MapHints& hints = map->hints;
    hints.hoverX = 40;
    hints.hoverY = 40;
    hints.hoverLines = {{0, -1, QStringLiteral("Строка подсказки")}};
    hints.RevealHint(hints.hoverX, hints.hoverY, hints.hoverLines);
    ASSERT_TRUE(map->mouse.hintBackground.shown);
    QImage& picture = map->map.image();
    const QPoint inside(40 + 12 + 3, 40 + 12 + 3);  // the balloon's fill
    const QRgb balloon = picture.pixel(inside);
    const QRgb other = qRgb(1, 2, 3);
    ASSERT_NE(balloon, other);
    picture.setPixel(inside, other);
    lamps.tmLampsTimer();
    EXPECT_EQ(picture.pixel(inside), balloon) << "the tick draws the hint again";

    ASSERT_EQ(wiring->lamps.tracking.parts.hints, map.get());
    wiring->lamps.tracking.parts.hints->clearPendingHint();
    EXPECT_FALSE(map->mouse.hintBackground.shown);
    picture.setPixel(inside, other);
    lamps.tmLampsTimer();
    EXPECT_EQ(picture.pixel(inside), other) << "a forgotten hint is not drawn again";

    ASSERT_NE(lamps.parts.player, nullptr);
    EXPECT_FALSE(lamps.parts.player->playerRunning());
    wiring->player.tmPlayer()->start();
    EXPECT_TRUE(lamps.parts.player->playerRunning());
    wiring->player.tmPlayer()->stop();
    form1->hide();
}

// Showing the options dialog saves the settings with the window layout as
// it is at that moment.
TEST_F(MonitorWiringTest, ShowingTheOptionsCapturesTheWindowLayout)
{
    auto* options = app.window<TfmOptions>(u"fmOptions");
    ASSERT_NE(options, nullptr);
    form1->setPanelOpen(ui(form1).paGPS, true);
    app.settings.gpsPanelOpen = false;
    options->FormShow();
    EXPECT_TRUE(app.settings.gpsPanelOpen);
}

// With the SIM number shown, a position's line names the SIM card in use and
// the id of that card's profile as the device last reported it; an object
// missing from the directory shows the card alone.
TEST_F(MonitorWiringTest, PositionLinesNameTheReportedSimProfile)
{
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, lon, height, speed, message, "
                                      "satellite, contr, sim) VALUES "
                                      "(%1, '2024-03-05', '10:00:00', 55.75, 37.62, 100, 20, 255, 9, 'NOP', 1), "
                                      "(%1, '2024-03-05', '10:01:00', 55.75, 37.63, 100, 20, 255, 9, 'NOP', 0)")
                           .arg(kObj)))
        << q.lastError().text().toStdString();
    objects.allObjects[0].obj.hard2.gpr.sim1.sim_id = 17;
    objects.allObjects[0].obj.hard2.gpr.sim2.sim_id = 42;
    app.settings.infoSimNumber = true;
    startup.parts().objects->refresh_objects();
    ASSERT_TRUE(tree()->selection_object(0));
    choosePeriod();
    ui(form1).btSelect->click();
    ASSERT_TRUE(wiring->monitor.controller.waitIdle());
    ASSERT_EQ(wiring->monitor.points.rowCount(), 2);
    EXPECT_TRUE(wiring->monitor.points.lineText(0).endsWith(QStringLiteral(", SIM0/ID:17")))
        << wiring->monitor.points.lineText(0).toStdString();
    EXPECT_TRUE(wiring->monitor.points.lineText(1).endsWith(QStringLiteral(", SIM1/ID:42")))
        << wiring->monitor.points.lineText(1).toStdString();

    // The same rows of an object the directory no longer holds.
    objects.allObjects[0].obj.id_obj = kObj + 1;
    wiring->monitor.points.refresh_points_gps();
    EXPECT_TRUE(wiring->monitor.points.lineText(1).endsWith(QStringLiteral(", SIM1")))
        << wiring->monitor.points.lineText(1).toStdString();
}

// In a mode that downloads, the tracking reload asks the mode's download;
// without one the status log says so and nothing is selected.
TEST_F(MonitorWiringTest, ATrackingReloadWithoutTheModesDownloadSaysSo)
{
    startup.parts().objects->refresh_objects();
    ASSERT_TRUE(tree()->selection_object(0));
    app.settings.dataSource = 1;
    app.settings.autoTrackPeriod = 1;
    app.session.autoTracking = true;
    ui(form1).btAutoTracking->setCheckable(true);
    ui(form1).btAutoTracking->setChecked(true);
    int selections = 0;
    QObject::connect(&wiring->monitor, &TrackMonitor::selectionApplied, [&selections] { ++selections; });

    wiring->lamps.tmTrackingTimer();
    wiring->lamps.tmTrackingTimer();  // reloads
    const QStringList lines = app.statusLog.model()->stringList();
    bool said = false;
    for (const QString& line : lines)
        said = said || line.contains(QStringLiteral("пока недоступна"));
    EXPECT_TRUE(said) << lines.join(u'\n').toStdString();
    EXPECT_EQ(selections, 0);

    // With the mode's download bringing rows, the reload selects.
    wiring->sources.modes.hooks.load_from_server = [] { return 3; };
    wiring->lamps.tmTrackingTimer();
    wiring->lamps.tmTrackingTimer();
    wiring->monitor.controller.waitIdle();
    EXPECT_EQ(selections, 1);
    wiring->sources.modes.hooks.load_from_server = nullptr;
}

// A manual download that keeps failing pauses between its tries with the
// break button shown; pressing it ends the series.
TEST_F(MonitorWiringTest, TheBreakButtonEndsAFailingManualDownload)
{
    app.settings.dataSource = 1;
    int tries = 0;
    wiring->sources.modes.hooks.load_from_server = [&tries] {
        ++tries;
        return -1;
    };
    bool shownWhilePausing = false;
    QTimer press;
    press.setSingleShot(true);
    // Pressed once the first pause has begun: on a busy machine the first
    // try may still be running when 300 ms have passed.
    QObject::connect(&press, &QTimer::timeout, [&] {
        shownWhilePausing = ui(form1).status->panelWidth(StatusPanel::Break) > 0;
        if (!shownWhilePausing && tries < 2) {
            press.start(20);
            return;
        }
        ui(form1).status->breakButton()->click();
    });
    press.start(300);
    ASSERT_TRUE(ui(form1).btDownRemote);
    ui(form1).btDownRemote->setEnabled(true);
    ui(form1).btDownRemote->click();
    EXPECT_TRUE(shownWhilePausing);
    EXPECT_EQ(tries, 1) << "the break came during the first pause";
    EXPECT_EQ(ui(form1).status->panelWidth(StatusPanel::Break), 0);
    wiring->sources.modes.hooks.load_from_server = nullptr;
}

}  // namespace
}  // namespace corvane
