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
#include "data/object_rights.h"
#include "data/objects.h"
#include "data/objects_loader.h"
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
#include "tests/support/tracker_peer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace corvane {
namespace {

constexpr qint32 kKnown = 500;
constexpr quint16 kNewDevice = 345;  // sorts before the known object

using test::execOk;

// Runs the event loop until `done` or 10 s.
template <typename F>
bool waitFor(F done)
{
    QDeadlineTimer deadline(10000);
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
        sources.refresh_bads = [this] { ++badsRefreshed; };
        monitor = std::make_unique<MonitorWiring>(app, *form1, *map, sources);
        monitor->trackerServer.hooks.adjustConfig = [](TrackerServerConfig& config) {
            config.address = QHostAddress::LocalHost;
            config.port = 0;
            config.settleMs = 300;
        };
        ObjectsWiring::Sources objSources = objectSources();
        objSources.refresh_all_objects = [this] {
            FixedObjectRights everyObject;
            ObjectsLoader(objects, db(), everyObject, 3, 0).refresh_all_objects();
        };
        wiring = std::make_unique<ObjectsWiring>(app, *form1, *monitor, objSources);
        wiring->hookStartup(startup);
        app.session.busy = false;

        // The start-up's load and tree.
        objSources.refresh_all_objects();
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
        test::MainWindowTest::TearDown();
    }

    ObjectsTree* tree() const { return qobject_cast<ObjectsTree*>(form1->cbObjects); }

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
            form1->btServer->click();
        if (!monitor->trackerServer.server().isActive() || !peer.connectTo(monitor->trackerServer.server().port()))
            return false;
        test::TrackerPacketFields fields;
        fields.device = device;
        QByteArray reply;
        return peer.send(test::build_tracker_packet(fields, {record}))
            && peer.read(9, &reply, 5000) == test::TrackerPeer::ReadResult::Ok;
    }

    MessagesModel* messages() const
    {
        auto* window = app.window<TfmMessGps>(u"fmMessGps");
        return window ? window->model() : nullptr;
    }

    std::unique_ptr<MonitorWiring> monitor;
    std::unique_ptr<ObjectsWiring> wiring;
    int badsRefreshed = 0;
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
    EXPECT_EQ(badsRefreshed, 0);
    peer.close();
    EXPECT_TRUE(waitFor([&] { return badsRefreshed == 1; }));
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
    // The decoders of the program take the objects from the server's hook.
    ASSERT_TRUE(monitor->trackerServer.hooks.objects);
    IntakeObjects* intake = monitor->trackerServer.hooks.objects();
    ASSERT_NE(intake, nullptr);
    IntakeContext ctx;
    ctx.objects = intake;
    ctx.dataSource = 0;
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
    ASSERT_TRUE(monitor->monitor.hooks.objectInfo);
    const std::optional<TrackObjectInfo> info = monitor->monitor.hooks.objectInfo(0);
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

}  // namespace
}  // namespace corvane
