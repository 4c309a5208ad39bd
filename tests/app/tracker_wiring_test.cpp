// The tracker server over the real main window and the objects of the run:
// a device the directory lacks is added and the objects tree lists it with
// the chosen object still chosen; the lines of the incoming-messages window
// read the object's fuel calibration; a decoded device packet moves the
// object's last position that the map and the track read; an ended
// connection cleans the future-stamped points.
#include "app/creation_table.h"
#include "app/map_wiring.h"
#include "app/map_wiring_monitor.h"
#include "app/map_wiring_objects.h"
#include "app/startup.h"
#include "data/new_objects_queue.h"
#include "data/object_rights.h"
#include "data/objects.h"
#include "data/objects_loader.h"
#include "data/directory_additions.h"
#include "data/schema.h"
#include "data/selected_object.h"
#include "data/windows/objects_tree.h"
#include "intake/intake_context.h"
#include "intake/messages_model.h"
#include "intake/packet_decoder.h"
#include "intake/windows/tfm_mess_gps.h"
#include "shell/app.h"
#include "shell/daycount.h"
#include "shell/startup_sequence.h"
#include "shell/windows/tform1.h"
#include "tests/intake/record_builder.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/test_caps.h"
#include "tests/support/tracker_peer.h"
#include "tests/support/main_window_controls.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace corvane {
using test::ui;
namespace CORVANE_TU {

constexpr qint32 kKnown = 500;
constexpr quint16 kNewDevice = 345;  // sorts before the known object

using test::execOk;

// Runs the event loop until `done` or the cap (scaled).
template <typename F>
bool waitFor(F done)
{
    QDeadlineTimer deadline(testCapMs(kHangCapMs));
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A level-sensor record of kind 6: tank 1 raw level, one tank.
DeviceRecordBytes fuelRecord(quint16 tank1Raw)
{
    DeviceRecordBytes r = test::plain_record(2, 2024, 3, 5, 12, 30, 0);
    r[5] = 6;
    r[6] = 0;
    r[7] = 0x00;  // flags: tank 2 not present
    r[8] = 0x90;  // supply voltage reading
    r[9] = 0x01;
    r[10] = std::uint8_t(tank1Raw);
    r[11] = std::uint8_t(tank1Raw >> 8);
    return r;
}

class TrackerWiringTest : public test::MainWindowTest {
protected:
    void SetUp() override
    {
        test::MainWindowTest::SetUp();
        app.settings.forceMessageLog = true;
        ASSERT_NO_FATAL_FAILURE(setUpMainWindow(3));
        QSqlDatabase c = db();

        // The known object, with a calibration table for tank 1.
        execOk(db(), QStringLiteral("REPLACE INTO sgroups_objects (id, name) VALUES (1, 'Первая')"));
        execOk(db(), QStringLiteral("INSERT INTO gps_objects (id_obj, name, id_group) VALUES (%1, 'Газель', 1)")
                         .arg(kKnown));
        QSqlQuery row(db());
        ASSERT_TRUE(row.exec(QStringLiteral("SELECT id FROM gps_objects WHERE id_obj=%1").arg(kKnown)) && row.next());
        SelectedObject sel;
        sel.selCalib1 = {{1000, 60}, {2000, 80}};
        QString error;
        ASSERT_TRUE(save_f_level(c, row.value(0).toLongLong(), sel, &error)) << error.toStdString();

        wireMap();
        MonitorWiring::Sources sources = monitorSources();
        monitorData->pickUp = [this] { queueObjectsNotLoaded(db(), objects, everyObject, *newObjects); };
        monitor = std::make_unique<MonitorWiring>(app, *form1, *map, sources);
        monitor->trackerServer.hooks.adjustConfig = [](TrackerServerConfig& config) {
            config.address = QHostAddress::LocalHost;
            config.port = 0;
            config.settleMs = 300;
        };
        newObjects = std::make_unique<NewObjectsQueue>(objects, [this] {
            NewObjectsSource s;
            s.params = params();
            s.takeRights(everyObject);
            s.dataSource = DataSource::TrackerServer;
            return s;
        });
        ObjectsWiring::Sources objSources = objectSources();
        objSources.newObjects = newObjects.get();
        wiring = std::make_unique<ObjectsWiring>(app, *form1, *monitor, objSources);
        wiring->hookStartup(startup);
        app.session.busy = false;

        // The start-up's load and tree.
        ObjectsLoader(objects, db(), everyObject, DataSource::TrackerServer, 0).refresh_all_objects();
        startup.parts().objects->refresh_objects();
        ASSERT_EQ(objects.size(), 1);
        ASSERT_EQ(objects.allObjects[0].obj.calibration1.size(), 2);
    }

    void TearDown() override
    {
        if (monitor)
            monitor->trackerServer.server().stop();
        wiring.reset();
        monitor.reset();
        newObjects.reset();
        test::MainWindowTest::TearDown();
    }

    ObjectsTree* tree() const { return qobject_cast<ObjectsTree*>(ui(form1).cbObjects); }

    QStringList treeObjects() const
    {
        QStringList out;
        QStandardItemModel* m = tree()->treeModel();
        for (int g = 0; g < m->rowCount(); ++g)
            for (int r = 0; r < m->rowCount(m->index(g, 0)); ++r)
                out << m->index(r, 0, m->index(g, 0)).data().toString();
        return out;
    }

    // Starts the server with btServer and sends one packet; true once the
    // device is answered.
    bool sendAnswered(test::TrackerPeer& peer, quint16 device, const DeviceRecordBytes& record)
    {
        if (!monitor->trackerServer.server().isActive())
            ui(form1).btServer->click();
        if (!monitor->trackerServer.server().isActive() || !peer.connectTo(monitor->trackerServer.server().port()))
            return false;
        test::TrackerPacketFields fields;
        fields.device = device;
        QByteArray reply;
        return peer.send(test::build_tracker_packet(fields, {record}))
            && peer.read(9, &reply, testCapMs(kHangCapMs)) == test::TrackerPeer::ReadResult::Ok;
    }

    MessagesModel* messages() const
    {
        auto* window = app.window<TfmMessGps>(u"fmMessGps");
        return window ? window->model() : nullptr;
    }

    FixedObjectRights everyObject;
    std::unique_ptr<NewObjectsQueue> newObjects;
    std::unique_ptr<MonitorWiring> monitor;
    std::unique_ptr<ObjectsWiring> wiring;
};

TEST_F(TrackerWiringTest, AnUnknownDeviceIsAddedAndListedWithTheChosenObjectKept)
{
    ASSERT_TRUE(tree()->selection_object(0));
    monitor->monitor.selection.objectIndex = 0;  // its track is shown
    test::TrackerPeer peer;
    ASSERT_TRUE(sendAnswered(peer, kNewDevice, test::position_record(Now() - 0.01, 3)));

    ASSERT_TRUE(waitFor([&] { return objects.size() == 2; })) << "the objects were not reloaded";
    EXPECT_EQ(objects.allObjects[0].obj.id_obj, kNewDevice);
    EXPECT_EQ(objects.allObjects[0].obj.name, QStringLiteral("Объект №345"));
    EXPECT_EQ(treeObjects(), (QStringList{QStringLiteral("345: Объект №345"), QStringLiteral("500: Газель")}));
    // The chosen object moved to position 1 and is still the chosen one.
    ASSERT_EQ(tree()->get_select_object(), 1);
    EXPECT_EQ(monitor->selectedObject(), 1);
    EXPECT_EQ(objects.allObjects[1].obj.id_obj, kKnown);
    EXPECT_EQ(monitor->monitor.selection.objectIndex, 1) << "the shown track follows its object";
    // The fuel calibration of the known object is loaded again.
    EXPECT_EQ(objects.allObjects[1].obj.calibration1.size(), 2);

    // The device goes: the future-stamped points are cleaned once.
    EXPECT_EQ(monitorData->badsRefreshed, 0);
    peer.close();
    EXPECT_TRUE(waitFor([&] { return monitorData->badsRefreshed == 1; }));
}

TEST_F(TrackerWiringTest, ADeviceAnotherSeatAddedIsListedAfterTheTrackingReload)
{
    // Another workstation's tracker server met a new device and wrote its
    // row into the shared directory; this seat's server never saw it.
    execOk(db(), QStringLiteral("INSERT INTO gps_objects (id_obj, name, id_group) VALUES (%1, 'Seat A device', 1)")
                     .arg(kNewDevice));
    app.settings.autoTrackPeriod = 1;
    ui(form1).btServer->click();
    ASSERT_TRUE(monitor->trackerServer.server().isActive());
    app.seams.intake.btAutoTrackingClick(true);
    ASSERT_TRUE(app.session.autoTracking);
    EXPECT_EQ(objects.size(), 1);

    monitor->lamps.tmTrackingTimer();
    monitor->lamps.tmTrackingTimer();  // the period has run out: the reload
    ASSERT_TRUE(waitFor([&] { return objects.size() == 2; })) << "the other seat's device was not listed";
    EXPECT_TRUE(treeObjects().contains(QStringLiteral("%1: Seat A device").arg(kNewDevice)))
        << treeObjects().join(',').toStdString();

    // A second reload adds nothing twice.
    monitor->lamps.tmTrackingTimer();
    monitor->lamps.tmTrackingTimer();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_EQ(objects.size(), 2);
    app.seams.intake.btAutoTrackingClick(false);
    ui(form1).btServer->click();
}

TEST_F(TrackerWiringTest, AFuelLevelLineReadsTheObjectsCalibration)
{
    MessagesModel* model = messages();
    ASSERT_NE(model, nullptr);
    test::TrackerPeer peer;
    ASSERT_TRUE(sendAnswered(peer, kKnown, fuelRecord(1500)));
    ASSERT_TRUE(waitFor([&] { return model->entryCount() == 1; }));
    const QString text = model->entryAt(0).text;
    // 1500 lies halfway between 1000 (60 l) and 2000 (80 l); the raw value
    // or the linear scale (15 l) would mean the objects were not reached.
    EXPECT_TRUE(text.startsWith(QStringLiteral(" Уровень топлива в баке:70литров"))) << text.toStdString();
    EXPECT_EQ(model->entryAt(0).idObj, kKnown);
    EXPECT_EQ(objects.size(), 1) << "a known object is not added again";
}

TEST_F(TrackerWiringTest, ADecodedPacketMovesTheObjectsLastPositionThatTheProgramReads)
{
    // The decoders of the program take the objects the server button holds.
    IntakeObjects* intake = monitor->trackerServer.objects;
    ASSERT_NE(intake, nullptr);
    IntakeContext ctx;
    ctx.objects = intake;
    ctx.dataSource = DataSource::RemoteMySql;
    const double t = Now() - 0.02;
    test::TrackerPacketFields fields;
    fields.device = quint16(kKnown);
    QByteArray packet = test::build_tracker_packet(fields, {test::position_record(t, 11)});
    PendingRows rows;
    DownloadState state;
    decode_packet(packet, rows, state, ctx);
    ASSERT_EQ(rows.size(), 1);
    QCoreApplication::processEvents();

    const gpsPoint& last = objects.allObjects[0].last;
    EXPECT_EQ(last.message, 255);
    EXPECT_NEAR(last.date + last.time, t, 1.0 / 86400);
    EXPECT_NEAR(last.lat, rows[0].lat.toDouble(), 1e-6);
    // What the track and the map take as the object's last position.
    ASSERT_EQ(monitor->monitor.parts.host, monitor.get());
    const std::optional<TrackObjectInfo> info = monitor->objectInfo(0);
    ASSERT_TRUE(info.has_value());
    ASSERT_TRUE(info->last.has_value());
    EXPECT_EQ(info->last->lat, last.lat);
    EXPECT_EQ(info->last->lon, last.lon);

    // A reload after a new device keeps the position this run has seen.
    test::TrackerPeer peer;
    ASSERT_TRUE(sendAnswered(peer, kNewDevice, test::position_record(Now() - 0.01, 3)));
    ASSERT_TRUE(waitFor([&] { return objects.size() == 2; }));
    const int known = objects.ind_from_id_obj(kKnown);
    ASSERT_EQ(known, 1);
    EXPECT_NEAR(objects.allObjects[1].last.lat, rows[0].lat.toDouble(), 1e-6);
    EXPECT_EQ(objects.allObjects[1].last.message, 255);
}

// 200 devices the directory lacks report at once. Each joins the objects
// and the tree by itself, not through a full load per device (which nested
// in its own message processing and ended with an array that missed most of
// them); the window keeps answering throughout. The precise figure of the
// longest pause is in bench/new_devices.
TEST_F(TrackerWiringTest, ABurstOfNewDevicesJoinsTheObjectsAndTreeWhileTheWindowAnswers)
{
    constexpr int kDevices = 200;
    constexpr quint16 kFirst = 1000;
    // Not a speed target (that is bench/new_devices): a bound that only a
    // full load per device, which stops the window for many seconds, passes
    // over, and that a loaded machine under the sanitizers stays well below
    // (632 ms was seen at load 40).
    constexpr qint64 kWorstGapMs = 3000;
    ASSERT_TRUE(tree()->selection_object(0));
    ui(form1).btServer->click();
    ASSERT_TRUE(monitor->trackerServer.server().isActive());
    const quint16 port = monitor->trackerServer.server().port();
    std::vector<std::unique_ptr<test::TrackerPeer>> peers;
    for (int i = 0; i < kDevices; ++i) {
        auto peer = std::make_unique<test::TrackerPeer>();
        ASSERT_TRUE(peer->connectTo(port));
        test::TrackerPacketFields fields;
        fields.device = quint16(kFirst + i);
        ASSERT_TRUE(peer->send(test::build_tracker_packet(fields, {test::position_record(Now() - 0.01, i)})));
        peers.push_back(std::move(peer));
    }

    // The longest time between two ticks of a 10 ms timer is the longest
    // time the window did not answer.
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    qint64 worstGap = 0;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, &tick, [&] {
        const qint64 now = clock.elapsed();
        worstGap = std::max(worstGap, now - lastTick);
        lastTick = now;
    });
    tick.start();
    QDeadlineTimer deadline(testCapMs(kHangCapMs));
    while (!(objects.size() == kDevices + 1 && treeObjects().size() == kDevices + 1) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    tick.stop();
    std::printf("new devices: %d joined in %lld ms, longest pause of the window %lld ms\n", objects.size() - 1,
                static_cast<long long>(clock.elapsed()), static_cast<long long>(worstGap));

    ASSERT_EQ(objects.size(), kDevices + 1);
    const QStringList listed = treeObjects();
    ASSERT_EQ(listed.size(), kDevices + 1);
    for (int i = 0; i < kDevices; ++i) {
        const qint32 id = kFirst + i;
        const int at = objects.ind_from_id_obj(id);
        ASSERT_GE(at, 0) << id;
        EXPECT_EQ(objects.allObjects[size_t(at)].obj.name, QStringLiteral("Объект №%1").arg(id));
        EXPECT_TRUE(listed.contains(QStringLiteral("%1: Объект №%1").arg(id))) << id;
    }
    // In id_obj order, and the chosen object is still the chosen one.
    for (int i = 1; i < objects.size(); ++i)
        EXPECT_LT(objects.allObjects[size_t(i - 1)].obj.id_obj, objects.allObjects[size_t(i)].obj.id_obj);
    ASSERT_GE(tree()->get_select_object(), 0);
    EXPECT_EQ(objects.allObjects[size_t(tree()->get_select_object())].obj.id_obj, kKnown);
    EXPECT_LT(worstGap, testCapMs(kWorstGapMs));
}

}  // namespace
}  // namespace corvane
