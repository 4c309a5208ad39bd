// The tracker server storing into a networked server that goes away: a
// device that resends what was not answered gets every record stored once
// after the server is back.
#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>

#include "data/schema.h"
#include "data/sql_names.h"
#include "tracker_server_fixture.h"
#include "tests/support/networked_server.h"

namespace corvane {
namespace {

using test::build_tracker_packet;
using test::expected_tracker_reply;
using test::position_record;
using test::TrackerPacketFields;
using test::TrackerPeer;
using test::waitUntil;

// One networked server serves the whole suite, because starting it is costly, while each test gets
// a database of its own. The tracker under test listens on the local host and stores into that
// database.
class TrackerNetworkedTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new test::NetworkedServer;
        QString error;
        // The failure text is only kept here; SetUp checks it first and fails each test with it.
        if (!server->start(&error))
            startError = error;
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(startError.isEmpty()) << startError.toStdString();
        static int n = 0;
        // The process id keeps two runs at the same time apart, and the counter keeps the tests of
        // one run apart: process 4711 gives trk4711_1, then trk4711_2.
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
        // Port 0 lets the system choose a free one; the test asks the tracker for it after the
        // start.
        config.port = 0;
        config.database = server->params(dbName);
        config.settleMs = 100;
        QObject::connect(&tracker, &TrackerServer::statusLine, &receiver, [this](const QString& l) { log << l; });
    }
    void TearDown() override
    {
        // The tracker stops first, so nothing is stored any more. The server is then thawed and
        // started whatever state the test left it in, because the database can be dropped only
        // while it answers.
        tracker.stop();
        server->thaw();
        server->start();
        server->execAsRoot(QStringLiteral("DROP DATABASE IF EXISTS ") + quoteIdentifier(dbName));
    }

    static QByteArray packet(quint16 device, quint16 no)
    {
        TrackerPacketFields fields;
        fields.device = device;
        fields.packetNo = no;
        // A day has 86400 seconds, so each packet number moves the record one second on from half
        // a day ago. Packets with different numbers thus carry different moments.
        std::vector<DeviceRecordBytes> recs{position_record(Now() - 0.5 + no / 86400.0, device)};
        return build_tracker_packet(fields, recs);
    }

    qint64 scalar(const QString& sql)
    {
        // Looks through a connection of its own, apart from the tracker's. A failed query or an
        // empty result gives -1, which no row count can equal.
        ScopedConnection c(server->params(dbName), QStringLiteral("trk_check"));
        QSqlQuery q(c.db());
        return q.exec(sql) && q.next() ? q.value(0).toLongLong() : -1;
    }

    static inline test::NetworkedServer* server = nullptr;
    static inline QString startError;
    QString dbName;
    TrackerServerConfig config;
    QObject receiver;
    TrackerServer tracker;
    QStringList log;
};

TEST_F(TrackerNetworkedTest, EveryAcknowledgedRecordIsStoredOnceAcrossAServerStoppedForTwentySeconds)
{
    QString error;
    ASSERT_TRUE(tracker.start(config, &error)) << error.toStdString();
    const quint16 device = 4321;
    TrackerPeer peer;
    ASSERT_TRUE(peer.connectTo(tracker.port()));
    QElapsedTimer clock;
    clock.start();
    qint64 stoppedAt = -1;
    bool restarted = false;
    int acknowledged = 0;
    const int total = 30;
    // The number advances only after an answer, so an unanswered packet is built and sent again in
    // the next round.
    for (quint16 no = 1; no <= total;) {
        // Packets 1 to 5 are stored normally. The number stays at 6 during the outage, so the
        // check of stoppedAt is what keeps the server from being stopped again.
        if (no == 6 && stoppedAt < 0) {
            ASSERT_TRUE(server->stop());
            stoppedAt = clock.elapsed();
        }
        if (stoppedAt >= 0 && !restarted && clock.elapsed() - stoppedAt >= 20000) {
            ASSERT_TRUE(server->start(&error)) << error.toStdString();
            restarted = true;
        }
        if (!peer.isConnected())
            ASSERT_TRUE(waitUntil([&] { return peer.connectTo(tracker.port()); }, 5000));
        // A device resends a packet until it is answered.
        QByteArray reply;
        if (peer.send(packet(device, no))
            && peer.read(9, &reply, 1500) == TrackerPeer::ReadResult::Ok) {
            EXPECT_EQ(reply, expected_tracker_reply(device, no));
            ++acknowledged;
            ++no;
        } else {
            // A late answer on the old connection must not count for the resent packet, so the
            // next round connects anew.
            peer.close();
        }
        ASSERT_LT(clock.elapsed(), 120000) << "the device was not answered again after the server came back";
    }
    // Shows that the packets were not all answered before the server came back.
    EXPECT_TRUE(restarted);
    EXPECT_EQ(acknowledged, total);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM gps_coords WHERE id_obj=%1").arg(device)), total);
    // Both counts are needed: one lost record and one stored twice would still give 30 rows, but
    // only 29 different moments.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT date, time) FROM gps_coords WHERE id_obj=%1").arg(device)),
              total);
}

}  // namespace
}  // namespace corvane
