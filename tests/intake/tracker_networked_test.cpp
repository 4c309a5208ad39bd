// The tracker server storing into a networked server that goes away: a
// device that resends what was not answered gets every record stored once
// after the server is back, whether it was stopped or hung.
#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>

#include "data/schema.h"
#include "data/sql_names.h"
#include "platform/worker_threads.h"
#include "tracker_server_fixture.h"
#include "tests/support/networked_server_suite.h"
#include "tests/support/test_caps.h"
#include "tests/support/thread_waits.h"

namespace corvane {
namespace CORVANE_TU {

using test::build_tracker_packet;
using test::expected_tracker_reply;
using test::position_record;
using test::TrackerPacketFields;
using test::TrackerPeer;
using test::waitUntil;

class TrackerNetworkedTest : public test::NetworkedServerSuite {
protected:
    void SetUp() override
    {
        NetworkedServerSuite::SetUp();
        if (HasFatalFailure())
            return;
        static int n = 0;
        dbName = QStringLiteral("trk%1_%2").arg(QCoreApplication::applicationPid()).arg(++n);
        QString error;
        ASSERT_TRUE(server->execAsRoot(QStringLiteral("CREATE DATABASE %1 DEFAULT CHARACTER SET cp1251")
                                           .arg(quoteIdentifier(dbName)),
                                       &error))
            << error.toStdString();
        ScopedConnection c(server->params(dbName), QStringLiteral("trk_schema"));
        ASSERT_TRUE(c.isOpen()) << c.error().toStdString();
        QSqlDatabase db = c.db();
        ASSERT_TRUE(createSchema(db).ok());
        config.address = QHostAddress::LocalHost;
        config.port = 0;
        config.database = server->params(dbName);
        config.settleMs = 100;
        QObject::connect(&tracker, &TrackerServer::statusLine, &receiver, [this](const QString& l) { log << l; });
    }
    void TearDown() override
    {
        tracker.stop();
        server->thaw();
        server->start();
        server->execAsRoot(QStringLiteral("DROP DATABASE IF EXISTS ") + quoteIdentifier(dbName));
    }

    // A resent packet carries the same records as the first sending.
    QByteArray packet(quint16 device, quint16 no) const
    {
        TrackerPacketFields fields;
        fields.device = device;
        fields.packetNo = no;
        std::vector<DeviceRecordBytes> recs{position_record(base + no / 86400.0, device)};
        return build_tracker_packet(fields, recs);
    }

    qint64 scalar(const QString& sql)
    {
        ScopedConnection c(server->params(dbName), QStringLiteral("trk_check"));
        QSqlQuery q(c.db());
        return q.exec(sql) && q.next() ? q.value(0).toLongLong() : -1;
    }

    // A device sends `total` one-record packets, resending each until it is
    // answered; the server goes away (stopped, or frozen as a hung server)
    // before packet 6 and comes back `outageMs` later.
    void sendThroughAnOutage(bool hang, int outageMs)
    {
        QString error;
        ASSERT_TRUE(tracker.start(config, &error)) << error.toStdString();
        const quint16 device = hang ? 4322 : 4321;
        TrackerPeer peer;
        ASSERT_TRUE(peer.connectTo(tracker.port()));
        QElapsedTimer clock;
        clock.start();
        qint64 outageAt = -1;
        bool back = false;
        int acknowledged = 0;
        const int total = 30;
        for (quint16 no = 1; no <= total;) {
            if (no == 6 && outageAt < 0) {
                ASSERT_TRUE(hang ? server->freeze() : server->stop());
                outageAt = clock.elapsed();
            }
            if (outageAt >= 0 && !back && clock.elapsed() - outageAt >= outageMs) {
                ASSERT_TRUE(hang ? server->thaw() : server->start(&error)) << error.toStdString();
                back = true;
            }
            if (!peer.isConnected())
                ASSERT_TRUE(waitUntil([&] { return peer.connectTo(tracker.port()); }));
            QByteArray reply;
            if (peer.send(packet(device, no)) && peer.read(9, &reply, 1500) == TrackerPeer::ReadResult::Ok) {
                EXPECT_EQ(reply, expected_tracker_reply(device, no));
                ++acknowledged;
                ++no;
            } else {
                peer.close();
            }
            ASSERT_LT(clock.elapsed(), outageMs + testCapMs(90000)) << "the device was not answered again after the outage";
        }
        EXPECT_TRUE(back);
        EXPECT_EQ(acknowledged, total);
        // A statement the hung server still held may finish after the
        // device's last answer: the rows are counted once they are all in.
        const QString count = QStringLiteral("SELECT COUNT(*) FROM gps_coords WHERE id_obj=%1").arg(device);
        waitUntil([&] { return scalar(count) >= total; });
        EXPECT_EQ(scalar(count), total);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT date, time) FROM gps_coords WHERE id_obj=%1").arg(device)),
                  total);
    }

    QString dbName;
    const double base = Now() - 0.5;
    TrackerServerConfig config;
    QObject receiver;
    TrackerServer tracker;
    QStringList log;
};

TEST_F(TrackerNetworkedTest, EveryAcknowledgedRecordIsStoredOnceAcrossAServerStoppedForTwentySeconds)
{
    sendThroughAnOutage(false, 20000);
}

TEST_F(TrackerNetworkedTest, EveryAcknowledgedRecordIsStoredOnceAcrossAServerHungForFortySeconds)
{
    sendThroughAnOutage(true, 40000);
}

// At the close a store thread whose INSERT waits on a hung server is let go
// (its statement cannot be killed: the server answers nobody). Once the
// server answers again the thread ends, and its object, which belongs to
// the server's thread that ended long before, is deleted.
TEST_F(TrackerNetworkedTest, AStoreThreadLetGoAtTheCloseIsDeletedOnceItEnds)
{
    QString error;
    ASSERT_TRUE(tracker.start(config, &error)) << error.toStdString();
    TrackerPeer peer;
    ASSERT_TRUE(peer.connectTo(tracker.port()));
    QByteArray reply;
    ASSERT_TRUE(peer.send(packet(4323, 1)));
    ASSERT_EQ(peer.read(9, &reply, testCapMs(30000)), TrackerPeer::ReadResult::Ok);
    const auto storing = [] {
        for (pid_t tid : test::threadsNamed("tracker_store"))
            if (test::waitsForBytes(tid))
                return true;
        return false;
    };
    // The store has done with the first packet (an answered packet's
    // thread may still be reading).
    ASSERT_TRUE(waitUntil([&] { return !storing(); }));
    const int before = WorkerThreads::awaitingDeletion();
    ASSERT_TRUE(server->freeze());
    ASSERT_TRUE(peer.send(packet(4323, 2)));
    ASSERT_TRUE(waitUntil(storing)) << "no store thread waits for the server";

    EXPECT_EQ(tracker.stopBounded(), 1);
    EXPECT_GT(WorkerThreads::awaitingDeletion(), before) << "no store thread was let go";
    ASSERT_TRUE(server->thaw());
    EXPECT_TRUE(waitUntil([] { return test::threadsNamed("tracker_store").isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] { return WorkerThreads::awaitingDeletion() == before; }))
        << "a store thread let go was not deleted once it ended";
}

}  // namespace
}  // namespace corvane
