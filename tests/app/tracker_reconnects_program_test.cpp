// The whole program as its entry wires it, with the tracker server taking a
// fleet whose devices connect, send and go again and again: the database
// server sees no new connection for each device connection (its
// `Connections` counter stays nearly still), while every device is stored
// and answered.
#include "app/map_wiring_monitor.h"
#include "app/wired_program.h"
#include "shell/daycount.h"
#include "tests/app/wired_program_fixture.h"
#include "tests/support/main_window_controls.h"
#include "tests/support/test_caps.h"
#include "tests/support/tracker_peer.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QSqlQuery>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdio>

namespace corvane {
namespace CORVANE_TU {

constexpr int kDevices = 10;
constexpr int kRounds = 4;

class TrackerReconnectsProgram : public test::WiredProgramTest {
protected:
    TrackerReconnectsProgram() : WiredProgramTest(QStringLiteral("reconnects")) {}

    // The server's count of connection attempts since it started.
    qint64 serverConnections()
    {
        QSqlQuery q(db());
        if (!q.exec(QStringLiteral("SHOW GLOBAL STATUS LIKE 'Connections'")) || !q.next())
            return -1;
        return q.value(1).toLongLong();
    }

    static void runFor(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    qint64 rowsOf(int device)
    {
        QSqlQuery q(db());
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM gps_coords WHERE id_obj=%1").arg(device)) || !q.next())
            return -1;
        return q.value(0).toLongLong();
    }
};

TEST_F(TrackerReconnectsProgram, DevicesThatReconnectOpenNoDatabaseConnectionEach)
{
    app().session.busy = false;
    app().settings.dataSource = quint8(DataSource::TrackerServer);
    MonitorWiring& monitor = wired()->monitor();
    monitor.trackerServer.hooks.adjustConfig = [](TrackerServerConfig& config) {
        config.address = QHostAddress::LocalHost;
        config.port = 0;
        config.settleMs = 300;
    };
    test::ui(form1()).btServer->click();
    ASSERT_TRUE(monitor.trackerServer.server().isActive());
    const quint16 port = monitor.trackerServer.server().port();

    // Each device once, so that the directory holds the fleet and the
    // program has opened what it keeps open.
    auto visit = [&](quint16 device, quint16 no) {
        test::TrackerPeer peer;
        if (!peer.connectTo(port))
            return false;
        test::TrackerPacketFields fields;
        fields.device = device;
        fields.packetNo = no;
        QByteArray reply;
        const bool answered =
            peer.send(test::build_tracker_packet(fields, {test::position_record(Now() - 0.01 - no / 86400.0, no)}))
            && peer.read(9, &reply, testCapMs(kHangCapMs)) == test::TrackerPeer::ReadResult::Ok;
        peer.close();
        // The program sees the connection end before the next one comes.
        runFor(60);
        return answered && reply == test::expected_tracker_reply(device, no);
    };
    for (int d = 0; d < kDevices; ++d)
        ASSERT_TRUE(visit(quint16(100 + d), 1)) << "device " << 100 + d;
    runFor(1500);

    const qint64 before = serverConnections();
    ASSERT_GE(before, 0);
    for (int round = 0; round < kRounds; ++round)
        for (int d = 0; d < kDevices; ++d)
            ASSERT_TRUE(visit(quint16(100 + d), quint16(2 + round))) << "device " << 100 + d << ", round " << round;
    runFor(1500);
    const qint64 opened = serverConnections() - before;
    std::printf("%d device connections, %lld database connections opened\n", kDevices * kRounds,
                static_cast<long long>(opened));
    // A few for the rest of the program (its windows may read on workers of
    // their own meanwhile); nothing like one per device connection.
    EXPECT_LE(opened, 3) << "connections opened for " << kDevices * kRounds << " device connections";
    for (int d = 0; d < kDevices; ++d)
        EXPECT_EQ(rowsOf(100 + d), 1 + kRounds) << "device " << 100 + d;
    test::ui(form1()).btServer->click();
}

}  // namespace
}  // namespace corvane
