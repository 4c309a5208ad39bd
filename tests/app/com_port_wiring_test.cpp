// The COM port in the wired main window: the tracking switch opens it in
// modes 5 and 2, a device packet becomes a stored row, the chosen object's
// last position and a line of the incoming-messages window; the receiver's
// fix fills lb1 .. lb5; btCOM reopens the port; a silent receiver ends the
// tracking with the error message.
#include "app/map_wiring_monitor.h"
#include "app/map_wiring_objects.h"
#include "data/object_rights.h"
#include "data/objects_loader.h"
#include "data/windows/objects_tree.h"
#include "intake/com_packet.h"
#include "intake/messages_model.h"
#include "intake/windows/tfm_mess_gps.h"
#include "shell/language.h"
#include "tests/app/main_window_fixture.h"
#include "tests/intake/record_builder.h"
#include "tests/support/com_peer.h"
#include "tests/support/main_window_controls.h"
#include "tests/support/test_caps.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

namespace corvane {
using test::ui;
namespace CORVANE_TU {

// start() stores its single object under this id, rows() counts positions by it, and the log line
// of a stored packet must end with it.
constexpr qint32 kObject = 500;
// The same number goes into the settings and into peer.exportAs(), which is how the program's port
// and the test's peer meet.
constexpr int kPort = 9;

// Turns this thread's event loop until done() holds, since the port's timers and reads need it to
// run. The condition is tested before the deadline, so one that already holds passes at once;
// false means the time ran out.
template <typename F>
bool waitFor(F done, int ms = kHangCapMs)
{
    QDeadlineTimer deadline(testCapMs(ms));
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class ComPortWiringTest : public test::MainWindowTest {
protected:
    // Takes the data-source mode, so each test calls it instead of a SetUp(). A fatal assertion
    // only leaves this function, hence the ASSERT_NO_FATAL_FAILURE around each call.
    void start(int mode)
    {
        app.settings.forceMessageLog = true;
        app.settings.comPort = kPort;
        app.settings.comPeriod = 1;
        ASSERT_NO_FATAL_FAILURE(setUpMainWindow(mode));
        // REPLACE rather than INSERT, so a group already stored under id 1 does not make the
        // statement fail.
        test::execOk(db(), QStringLiteral("REPLACE INTO sgroups_objects (id, name) VALUES (1, 'Первая')"));
        test::execOk(db(), QStringLiteral("INSERT INTO gps_objects (id_obj, name, id_group) VALUES (%1, 'Газель', 1)")
                               .arg(kObject));
        QString error;
        ASSERT_TRUE(peer.open(&error)) << error.toStdString();
        peer.exportAs(kPort);
        wireMap();
        MonitorWiring::Sources sources = monitorSources();
        monitor = std::make_unique<MonitorWiring>(app, *form1, *map, sources);
        wiring = std::make_unique<ObjectsWiring>(app, *form1, *monitor, objectSources());
        wiring->hookStartup(startup);
        app.session.busy = false;
        ObjectsLoader(objects, db(), everyObject, DataSource(mode), 0).refresh_all_objects();
        startup.parts().objects->refresh_objects();
        // With exactly one object loaded, index 0 means kObject in the tree, in allObjects and in
        // selectedObject().
        ASSERT_EQ(objects.size(), 1);
        auto* tree = qobject_cast<ObjectsTree*>(ui(form1).cbObjects);
        ASSERT_NE(tree, nullptr);
        ASSERT_TRUE(tree->selection_object(0));
        // Proves that the choice in the tree travelled through the wiring to the monitor.
        ASSERT_EQ(monitor->selectedObject(), 0);
    }

    void TearDown() override
    {
        // Reverse order of creation: the objects wiring was built on *monitor, and both were built
        // on the window, so they go before the base teardown.
        wiring.reset();
        monitor.reset();
        test::MainWindowTest::TearDown();
    }

    // Gives -1 when the query fails, so an error cannot pass for an empty table.
    int rows()
    {
        QSqlQuery q(db());
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM gps_coords WHERE id_obj=%1").arg(kObject)) && q.next()
            ? q.value(0).toInt()
            : -1;
    }

    MessagesModel* messages() const
    {
        auto* window = app.window<TfmMessGps>(u"fmMessGps");
        return window ? window->model() : nullptr;
    }

    QStringList logLines() const
    {
        QStringList out;
        for (int i = 0; i < app.statusLog.lineCount(); ++i)
            out << app.statusLog.line(i);
        return out;
    }

    FixedObjectRights everyObject;
    std::unique_ptr<MonitorWiring> monitor;
    std::unique_ptr<ObjectsWiring> wiring;
    test::ComPeer peer;
};

TEST_F(ComPortWiringTest, TheDeviceIsPolledWhileTrackingRunsAndItsPacketReachesTheProgram)
{
    ASSERT_NO_FATAL_FAILURE(start(5));
    const QDateTime t = QDateTime::currentDateTime().addSecs(-120);
    DeviceRecordBytes r = test::plain_record(1, t.date().year(), t.date().month(), t.date().day(), t.time().hour(),
                                             t.time().minute(), t.time().second());
    // 55 degrees 30 minutes is 55.5 and 37 degrees 30 minutes is 37.5. Both are exact in binary,
    // so the wait below can compare latitude with ==. Speed 12, altitude 150 and 5 satellites
    // return in the message line.
    test::set_position(r, 55, 30, 0, false, 37, 30, 0, false, 12, 150, 5, false);
    peer.queue(com_packet(record_to16(r)));

    ui(form1).btAutoTracking->click();
    EXPECT_TRUE(app.session.autoTracking);
    // In mode 5 the link counts as connected right after the click; in mode 2 it waits for data.
    EXPECT_TRUE(monitor->sources.link.sourceConnected);
    ASSERT_TRUE(waitFor([&] { return peer.count(kComAck) == 1; }));
    // Read without another wait: the row must already be stored when the acknowledgement reaches
    // the peer.
    EXPECT_EQ(rows(), 1);
    EXPECT_TRUE(logLines().contains(restr(835) + QString::number(kObject)));
    // The chosen object's last position, as every reader of the objects sees it.
    ASSERT_TRUE(waitFor([&] { return objects.allObjects[0].last.lat == 55.5; }));
    EXPECT_DOUBLE_EQ(objects.allObjects[0].last.lon, 37.5);
    MessagesModel* model = messages();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->entryCount(), 1);
    EXPECT_TRUE(model->entryAt(0).text.startsWith(QStringLiteral(" N55.5 E37.5 alt=150 sp=12 sat=5 sys=0 ang=0")));

    // btCOM opens the port again; polling goes on.
    ui(form1).btCOM->click();
    EXPECT_TRUE(logLines().contains(restr(819)));
    // The baseline is taken after the reopening, so the wait needs a poll counted later than that.
    const int polls = peer.count(kComPoll);
    ASSERT_TRUE(waitFor([&] { return peer.count(kComPoll) > polls; }));

    // Tracking off closes the port: no more polls.
    ui(form1).btAutoTracking->click();
    EXPECT_FALSE(app.session.autoTracking);
    EXPECT_FALSE(monitor->comPort().port().isOpen());
    EXPECT_FALSE(monitor->comPort().port().tmCom()->isActive());
}

TEST_F(ComPortWiringTest, TheReceiversFixFillsThePanelAndItsRowsAreStored)
{
    ASSERT_NO_FATAL_FAILURE(start(2));
    ui(form1).btAutoTracking->click();
    EXPECT_TRUE(app.session.autoTracking);
    EXPECT_FALSE(monitor->sources.link.sourceConnected);  // until the receiver speaks
    // NMEA packs degrees and minutes together: 5530.0000 is 55 + 30/60 = 55.5, and 03730.0000 is
    // 37.5. The two sentences make one fix, hence one row and one refresh.
    peer.write(test::nmeaBytes({test::nmeaSentence(QStringLiteral("GPGGA,120000,5530.0000,N,03730.0000,E,1,07,0.9,150.4,M,,M,,")),
                                test::nmeaSentence(QStringLiteral("GPRMC,120000,A,5530.0000,N,03730.0000,E,10.0,90.0,121226,,,A"))}));
    // The row lands on the port's writer; the program hears of it after.
    ASSERT_TRUE(waitFor([&] { return rows() == 1 && monitorData->badsRefreshed == 1; }));
    EXPECT_TRUE(monitor->sources.link.sourceConnected);
    EXPECT_TRUE(app.session.autoTracking);
    auto* lb2 = form1->findChild<QLabel*>(QStringLiteral("lb2"));
    auto* lb4 = form1->findChild<QLabel*>(QStringLiteral("lb4"));
    ASSERT_NE(lb2, nullptr);
    ASSERT_NE(lb4, nullptr);
    EXPECT_EQ(lb2->text(), restr(824) + QStringLiteral("55.5") + restr(825) + QStringLiteral("37.5"));
    // The RMC speed is in knots: 10.0 * 1.852 = 18.52 km/h, shown rounded as 19.
    EXPECT_EQ(lb4->text(), restr(828) + QStringLiteral("19") + restr(829));
    EXPECT_EQ(lb2->parentWidget()->objectName(), QStringLiteral("paGPS_ext"));
    EXPECT_EQ(monitorData->badsRefreshed, 1);
}

TEST_F(ComPortWiringTest, ASilentReceiverEndsTheTrackingWithTheErrorMessage)
{
    ASSERT_NO_FATAL_FAILURE(start(2));
    ui(form1).btAutoTracking->click();
    // Tracking must have started first, or the wait below would succeed at once and prove nothing.
    ASSERT_TRUE(app.session.autoTracking);
    // The peer writes nothing, so the program's own limit on silence has to end the tracking
    // before waitFor() gives up.
    ASSERT_TRUE(waitFor([&] { return !app.session.autoTracking; }));
    EXPECT_TRUE(balloons.contains(restr(466)));
    EXPECT_FALSE(ui(form1).btAutoTracking->isChecked());
    EXPECT_FALSE(monitor->comPort().port().isOpen());
}

}  // namespace
}  // namespace corvane
