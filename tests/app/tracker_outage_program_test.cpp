// The whole program as its entry wires it, with the tracker server storing
// into a networked server that stops: the status bar says that messages are
// not stored for as long as the server is away, and stops saying it once the
// server is back and the device's messages are stored again.
#include "app/map_wiring_monitor.h"
#include "app/wired_program.h"
#include "data/sql_names.h"
#include "shell/daycount.h"
#include "shell/params_file.h"
#include "shell/windows/status_panels.h"
#include "shell/windows/tform1.h"
#include "tests/app/wired_run.h"
#include "tests/support/main_window_controls.h"
#include "tests/support/networked_program_suite.h"
#include "tests/support/test_caps.h"
#include "tests/support/tracker_peer.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

namespace corvane {
namespace CORVANE_TU {

// How long the outage is watched: several ticks of every timer that writes
// the status bar (the session table's second, the link watch's probe).
constexpr int kOutageMs = 12000;

class TrackerOutageProgram : public test::NetworkedProgramSuite {
protected:
    TrackerOutageProgram() : NetworkedProgramSuite("trkout") {}
    void TearDown() override
    {
        if (server)
            server->start();
        NetworkedProgramSuite::TearDown();
    }

    static bool runFor(int ms, const std::function<bool()>& done = {})
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (done && done())
                return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return done && done();
    }

    // A packet of device 77 with one position a few minutes old.
    static QByteArray packet(quint16 no)
    {
        test::TrackerPacketFields fields;
        fields.device = 77;
        fields.packetNo = no;
        return test::build_tracker_packet(fields, {test::position_record(Now() - 0.003 - no / 86400.0, no)});
    }
};

TEST_F(TrackerOutageProgram, TheStoreFaultStaysInTheStatusBarWhileTheServerIsAway)
{
    test::WiredRun run(nullptr);
    ASSERT_TRUE(run.started());
    App& app = run.app;
    app.session.busy = false;
    app.settings.dataSource = quint8(DataSource::TrackerServer);
    MonitorWiring& monitor = run.wired->monitor();
    monitor.trackerServer.hooks.adjustConfig = [](TrackerServerConfig& config) {
        config.address = QHostAddress::LocalHost;
        config.port = 0;
        config.settleMs = 300;
    };
    test::ui(run.form1).btServer->click();
    ASSERT_TRUE(monitor.trackerServer.server().isActive());
    const quint16 port = monitor.trackerServer.server().port();
    // A dispatcher's seat: automatic tracking, a pass every second.
    app.settings.autoTrackPeriod = 1;
    app.settings.ctrlByBookmarks = true;
    QSqlQuery bookmark(run.db());
    ASSERT_TRUE(bookmark.exec(QStringLiteral("INSERT INTO bookmarks (b_group, b_name, b_lon, b_lat, b_level, radius) "
                                             "VALUES ('g', 'Склад', 37.6, 55.75, 2, 100)")));
    app.seams.intake.btAutoTrackingClick(true);
    ASSERT_TRUE(app.session.autoTracking);
    const auto shown = [&] { return test::ui(run.form1).status->panelText(StatusPanel::Activity); };

    // The device is stored and answered while the server runs.
    test::TrackerPeer device;
    ASSERT_TRUE(device.connectTo(port));
    QByteArray reply;
    ASSERT_TRUE(device.send(packet(1)));
    bool answered = false;
    ASSERT_TRUE(runFor(testCapMs(kHangCapMs), [&] {
        answered = answered || device.read(9, &reply, 10) == test::TrackerPeer::ReadResult::Ok;
        return answered;
    }));
    EXPECT_EQ(reply, test::expected_tracker_reply(77, 1));

    // The server stops; the device's next packet cannot be stored.
    ASSERT_TRUE(server->stop());
    ASSERT_TRUE(device.send(packet(2)));
    ASSERT_TRUE(runFor(testCapMs(kHangCapMs), [&] { return !shown().isEmpty(); })) << "the outage was never shown";
    QElapsedTimer outage;
    outage.start();
    QStringList said{shown()};
    while (outage.elapsed() < kOutageMs) {
        runFor(100);
        if (shown() != said.last())
            said << QStringLiteral("%1 ms: %2").arg(outage.elapsed()).arg(shown());
        ASSERT_FALSE(shown().isEmpty()) << "the status bar went blank " << outage.elapsed()
                                        << " ms into the outage; it said:\n"
                                        << said.join(u'\n').toStdString();
    }

    // The server is back: the device sends its packet again, it is stored,
    // and the fault goes from the status bar.
    ASSERT_TRUE(server->start());
    bool storedAgain = false;
    ASSERT_TRUE(runFor(testCapMs(kHangCapMs), [&] {
        if (!storedAgain) {
            device.send(packet(2));
            storedAgain = device.read(9, &reply, 200) == test::TrackerPeer::ReadResult::Ok;
        }
        return storedAgain && !shown().contains(QStringLiteral("не записываются"))
               && !shown().startsWith(QStringLiteral("Нет связи"));
    })) << "still shown after the server came back: " << shown().toStdString();
    app.seams.intake.btAutoTrackingClick(false);
    test::ui(run.form1).btServer->click();
}

}  // namespace
}  // namespace corvane
