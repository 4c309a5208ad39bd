// The tracker server when storing fails: every record is stored exactly
// once, and only a packet that cannot be stored goes unanswered.
#include <gtest/gtest.h>

#include <QSqlError>
#include <set>

#include "intake/tracker_row_store.h"
#include "tests/support/test_caps.h"
#include "tracker_server_fixture.h"

namespace corvane {
namespace CORVANE_TU {

using test::build_tracker_packet;
using test::expected_tracker_reply;
using test::position_record;
using test::TrackerPacketFields;
using test::TrackerPeer;
using test::waitUntil;

class TrackerStoreFailures : public test::TrackerServerTest {
protected:
    void TearDown() override
    {
        QSqlQuery q(db());
        q.exec(QStringLiteral("DROP TRIGGER IF EXISTS tracker_test_trigger"));
        q.exec(QStringLiteral("DO RELEASE_LOCK('tracker_test_lock')"));
        test::TrackerServerTest::TearDown();
    }

    void exec(const QString& sql)
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }

    static QByteArray packet(quint16 device, quint16 no, int records, int markedRecord = -1)
    {
        TrackerPacketFields fields;
        fields.device = device;
        fields.packetNo = no;
        std::vector<DeviceRecordBytes> recs;
        for (int i = 0; i < records; ++i) {
            recs.push_back(position_record(pastUtc(5) + (no * 10 + i) / 86400.0, device + i));
            if (i == markedRecord)
                recs.back()[11] = 200;  // a speed no other record has
        }
        return build_tracker_packet(fields, recs);
    }

    qint64 rowsOf(int device, bool distinct = false)
    {
        return scalar(QStringLiteral("SELECT COUNT(%1) FROM gps_coords WHERE id_obj=%2")
                          .arg(distinct ? QStringLiteral("DISTINCT date, time") : QStringLiteral("*"))
                          .arg(device));
    }
};

// Many devices' packets share one INSERT; the database refuses the rows of
// one of them. The others are stored once each and answered.
TEST_F(TrackerStoreFailures, OnePoisonedPacketAmongManyIsTheOnlyOneUnanswered)
{
    startServer();
    exec(QStringLiteral("CREATE TRIGGER tracker_test_trigger BEFORE INSERT ON gps_coords FOR EACH ROW BEGIN "
                        "IF NEW.id_obj = 666 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'poisoned'; END IF; "
                        "END"));
    // One write, so that the server takes every packet before it stores:
    // one batch, the poisoned packet in its middle.
    QByteArray all;
    std::set<QByteArray> expected;
    for (quint16 device = 600; device < 612; ++device) {
        const quint16 id = device == 606 ? 666 : device;
        all += packet(id, 1, 3);
        if (id != 666)
            expected.insert(expected_tracker_reply(id, 1));
    }
    TrackerPeer peer;
    ASSERT_TRUE(peer.connectTo(server.port()));
    ASSERT_TRUE(peer.send(all));
    std::set<QByteArray> got;
    for (size_t i = 0; i < expected.size(); ++i) {
        QByteArray reply;
        ASSERT_EQ(peer.read(9, &reply, testCapMs(kHangCapMs)), TrackerPeer::ReadResult::Ok) << i;
        got.insert(reply);
    }
    EXPECT_EQ(got, expected);
    QByteArray more;
    EXPECT_EQ(peer.read(1, &more, 500), TrackerPeer::ReadResult::Timeout);
    for (quint16 device = 600; device < 612; ++device) {
        EXPECT_EQ(rowsOf(device), device == 606 ? 0 : 3) << device;
        EXPECT_EQ(rowsOf(device, true), device == 606 ? 0 : 3) << device;
    }
    EXPECT_EQ(rowsOf(666), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM gps_coords")), 33);
    EXPECT_EQ(server.storedPackets(), 11);
}

// The server's database connection is killed while its INSERT runs: after
// every row of the statement is in, or after only some. Connected again,
// the server stores each record once and answers the device.
TEST_F(TrackerStoreFailures, AConnectionKilledDuringTheInsertStoresEachRecordOnce)
{
    startServer();
    // The marked row, once in the table, waits for a lock this test holds.
    exec(QStringLiteral("CREATE TRIGGER tracker_test_trigger AFTER INSERT ON gps_coords FOR EACH ROW BEGIN "
                        "IF NEW.speed = 200 THEN SET @held = GET_LOCK('tracker_test_lock', 60); END IF; END"));
    struct Case {
        const char* name;
        int marked;  // the record after which the connection dies
    };
    quint16 device = 770;
    for (const Case c : {Case{"after the last row", 3}, Case{"after the second row", 1}}) {
        SCOPED_TRACE(c.name);
        ++device;
        exec(QStringLiteral("DO GET_LOCK('tracker_test_lock', 0)"));
        TrackerPeer peer;
        ASSERT_TRUE(peer.connectTo(server.port()));
        ASSERT_TRUE(peer.send(packet(device, 1, 4, c.marked)));
        qint64 inserting = 0;
        ASSERT_TRUE(waitUntil([&] {
            QSqlQuery q(db());
            q.exec(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST "
                                  "WHERE INFO LIKE '%GET_LOCK(''tracker_test_lock'', 60)%' AND STATE = 'User lock'"));
            inserting = q.next() ? q.value(0).toLongLong() : 0;
            return inserting > 0;
        })) << [&] {
            QSqlQuery q(db());
            q.exec(QStringLiteral("SELECT ID, STATE, LEFT(INFO, 60) FROM information_schema.PROCESSLIST"));
            std::string out;
            while (q.next())
                out += q.value(0).toString().toStdString() + " " + q.value(1).toString().toStdString() + " "
                    + q.value(2).toString().toStdString() + "\n";
            return out + log.join(QLatin1Char('\n')).toStdString();
        }();
        exec(QStringLiteral("KILL %1").arg(inserting));
        exec(QStringLiteral("DO RELEASE_LOCK('tracker_test_lock')"));
        QByteArray reply;
        ASSERT_EQ(peer.read(9, &reply, testCapMs(kHangCapMs)), TrackerPeer::ReadResult::Ok);
        EXPECT_EQ(reply, expected_tracker_reply(device, 1));
        EXPECT_EQ(rowsOf(device), 4);
        EXPECT_EQ(rowsOf(device, true), 4);
    }
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace CORVANE_TU {

// A store whose connection could not be opened again (the server still
// down): the packets carry the reason it did not open, not the closed
// connection's "Driver not loaded", and nothing is put in doubt, since no
// statement went out.
TEST(TrackerRowStoreWithoutConnection, SaysWhyItCannotConnectAndDoubtsNothing)
{
    ConnectionParams params;
    params.socketPath = QStringLiteral("/nonexistent/corvane-none.sock");
    params.database = QStringLiteral("none");
    params.connectTimeoutSeconds = 2;
    auto doubts = std::make_shared<StoreDoubts>();
    TrackerRowStore rows(params, doubts);
    pending_row r;
    r.id_obj = QStringLiteral("5");
    r.date = QStringLiteral("2024-01-05");
    r.time = QStringLiteral("10:00:00");
    QVector<TrackerRowStore::Packet> packets(2);
    packets[0].rows = {r};
    packets[1].rows = {r};
    for (int pass = 0; pass < 2; ++pass) {
        rows.store(packets);
        for (const TrackerRowStore::Packet& p : packets) {
            EXPECT_FALSE(p.stored) << pass;
            EXPECT_FALSE(p.error.isEmpty()) << pass;
            EXPECT_FALSE(p.error.contains(QStringLiteral("Driver not loaded"))) << p.error.toStdString();
        }
        EXPECT_TRUE(doubts->keys.isEmpty()) << pass;
    }
}

}  // namespace
}  // namespace corvane
