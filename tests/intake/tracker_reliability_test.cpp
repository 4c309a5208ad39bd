// The tracker server under load and under a hard kill: no acknowledged
// record is lost or stored twice, no corrupted record is stored.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <atomic>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <tuple>

#include "intake/device_record.h"
#include "intake/pending_row.h"
#include "tests/support/free_port.h"
#include "tests/support/test_caps.h"
#include "tracker_server_fixture.h"

namespace corvane {
namespace CORVANE_TU {

using test::build_tracker_packet;
using test::expected_tracker_reply;
using test::position_record;
using test::TrackerPacketFields;
using test::TrackerPeer;

// (id_obj, "yyyy-mm-dd hh:mm:ss") of one record.
using RecordKey = std::pair<int, QString>;

// One packet ready to send, with the keys of the rows it should leave in the database. Tests count
// these keys as owed only once the packet has been answered.
struct PeerPacket {
    QByteArray bytes;
    std::vector<RecordKey> keys;
};

// Record k of packet no lies no * 10 + k seconds after base: packet 3 covers base + 30 s onwards,
// packet 4 starts at base + 40 s. Callers must keep records at 10 or fewer, or neighbouring
// packets of a device would share keys and look like duplicates.
PeerPacket make_packet(quint16 device, quint16 no, int records, double base)
{
    TrackerPacketFields fields;
    fields.device = device;
    fields.packetNo = no;
    fields.kind = no % 2 ? 5 : 6;
    // The cast keeps the low eight bits, so the value wraps: device 1000, packet 1 gives 7001,
    // stored as 89.
    fields.firstSelector = std::uint8_t(device * 7 + no);
    PeerPacket p;
    std::vector<DeviceRecordBytes> recs;
    for (int k = 0; k < records; ++k) {
        const double t = base + (no * 10 + k) / 86400.0;
        // The second argument differs for every record of a run: device 1001, packet 3, k = 2
        // gives 1001032. Packet numbers stay far below 100, so devices do not overlap.
        recs.push_back(position_record(t, device * 1000 + no * 10 + k));
        RowValues v;
        v.idObj = device;
        v.setMoment(t);
        // The expected key takes its date and time text from make_pending_row, so the rounding to
        // seconds is not repeated here.
        const pending_row row = make_pending_row(v, 0, false);
        p.keys.emplace_back(device, row.date + QLatin1Char(' ') + row.time);
    }
    p.bytes = build_tracker_packet(fields, recs);
    return p;
}

// Every stored record: key -> number of rows.
std::map<RecordKey, int> stored_records(QSqlDatabase db)
{
    // A record stored twice shows as a count of 2 under one key. A failed query returns an empty
    // map, which the tests then report as missing records.
    std::map<RecordKey, int> out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT id_obj, CONCAT(date, ' ', time), COUNT(*) FROM gps_coords "
                               "GROUP BY id_obj, date, time")))
        return out;
    while (q.next())
        out[{q.value(0).toInt(), q.value(1).toString()}] = q.value(2).toInt();
    return out;
}

class TrackerReliability : public test::TrackerServerTest {};

TEST_F(TrackerReliability, TwoHundredPeersWithCorruptedAndSplitPackets)
{
    constexpr int kPeers = 200;
    constexpr int kPackets = 50;
    // A split packet whose parts arrive further apart than this is judged
    // as it stands; 200 busy threads on a loaded machine (two cores, other
    // test programs beside it) need room.
    config.settleMs = 3000;
    startServer();
    const quint16 port = server.port();
    const double base = pastUtc(48);

    struct Outcome {
        std::vector<RecordKey> acked;
        int corruptedSent = 0;
        std::string failure;
    };
    // Sized before the threads start and never resized: each thread writes only its own element,
    // and the main thread reads them after the joins, so no lock is needed.
    std::vector<Outcome> outcomes(kPeers);
    std::vector<std::thread> threads;
    for (int i = 0; i < kPeers; ++i) {
        threads.emplace_back([&, i] {
            Outcome& out = outcomes[i];
            const quint16 device = quint16(1000 + i);
            // A fixed seed per peer gives each device its own sequence of sizes, cuts and
            // corruptions, and the same one on the next run.
            std::mt19937 rng(1234 + i);
            TrackerPeer peer;
            if (!peer.connectTo(port)) {
                out.failure = "connect";
                return;
            }
            // Picks zero to two cut positions from 1 to size - 1, so no cut falls before the first
            // byte or after the last. They are sorted for sending in order, and two may coincide.
            auto split = [&](const QByteArray& b) {
                std::vector<qsizetype> cuts;
                const int n = int(rng() % 3);
                for (int c = 0; c < n; ++c)
                    cuts.push_back(1 + qsizetype(rng() % quint32(b.size() - 1)));
                std::sort(cuts.begin(), cuts.end());
                return cuts;
            };
            for (int no = 1; no <= kPackets; ++no) {
                const PeerPacket p = make_packet(device, quint16(no), 1 + int(rng() % 6), base);
                if (rng() % 100 < 5) {
                    QByteArray bad = p.bytes;
                    // The changed byte lies between index 20 and size - 3; in a 100-byte packet
                    // that is 20 to 97. The packet must be longer than 22 bytes, or the modulus
                    // would be zero or wrap.
                    const qsizetype at = 20 + qsizetype(rng() % quint32(bad.size() - 22));
                    // The mask is 1 to 255, never 0, so the byte really changes.
                    bad[at] = char(bad[at] ^ (1 + rng() % 255));
                    ++out.corruptedSent;
                    if (!peer.sendSplit(bad, split(bad), int(rng() % 3))) {
                        out.failure = "send corrupted";
                        return;
                    }
                    // No answer comes, so the device sends the packet again:
                    // the bytes before it can no longer become a packet.
                    QByteArray unexpected;
                    // Only a timeout is right here: an answer or a close within 200 ms fails the
                    // peer. The intact copy is sent only after that silence, well inside the 3000
                    // ms settle time.
                    if (peer.read(1, &unexpected, 200) != TrackerPeer::ReadResult::Timeout
                        || !peer.send(p.bytes)) {
                        out.failure = "a corrupted packet was answered or closed at once";
                        return;
                    }
                    if (peer.waitClosed(testCapMs(kHangCapMs), &unexpected) != TrackerPeer::ReadResult::Closed) {
                        out.failure = "a corrupted packet was not refused";
                        return;
                    }
                    // The refused connection is gone, so the same packet goes out again below on a
                    // new one, and its keys are recorded only after that reply.
                    if (!peer.connectTo(port)) {
                        out.failure = "reconnect";
                        return;
                    }
                }
                if (!peer.sendSplit(p.bytes, split(p.bytes), int(rng() % 3))) {
                    out.failure = "send";
                    return;
                }
                QByteArray reply;
                if (peer.read(9, &reply, testCapMs(kHangCapMs)) != TrackerPeer::ReadResult::Ok
                    || reply != expected_tracker_reply(device, quint16(no))) {
                    out.failure = "no or wrong reply to packet " + std::to_string(no);
                    return;
                }
                // Reached only after the exact reply for this device and packet number, so acked
                // holds nothing the server did not confirm.
                out.acked.insert(out.acked.end(), p.keys.begin(), p.keys.end());
            }
        });
    }
    for (std::thread& t : threads)
        t.join();

    std::set<RecordKey> expected;
    int corrupted = 0;
    for (const Outcome& o : outcomes) {
        EXPECT_EQ(o.failure, std::string());
        expected.insert(o.acked.begin(), o.acked.end());
        corrupted += o.corruptedSent;
    }
    // 5 % of 10000 is about 500, so this loose bound shows that the corruption branch really ran.
    EXPECT_GT(corrupted, 200);  // about 5 % of 10000
    const std::map<RecordKey, int> stored = stored_records(db());
    int missing = 0, twice = 0, strangers = 0;
    for (const RecordKey& k : expected) {
        const auto it = stored.find(k);
        if (it == stored.end())
            ++missing;
        else if (it->second != 1)
            ++twice;
    }
    // The opposite direction: a row whose object or moment belongs to no acknowledged record, such
    // as one from a corrupted packet, counts as a stranger.
    for (const auto& [k, n] : stored)
        if (!expected.count(k))
            ++strangers;
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(twice, 0);
    EXPECT_EQ(strangers, 0);
    // Each packet has at least one record and many have more, so a full run exceeds 10000 keys.
    // This keeps the zero counts above from passing on an empty run.
    EXPECT_GT(expected.size(), size_t(kPeers * kPackets));
    // The joins blocked this thread, so events posted to it meanwhile run now, before the log is
    // read.
    QCoreApplication::processEvents();
    if (HasFailure())
        ADD_FAILURE() << "server log:\n" << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM gps_objects")), kPeers);
}

// The server process of the kill test: runs until it is killed.
TEST(TrackerKillChild, Serve)
{
    // In an ordinary run the variable is unset; splitting the empty string gives one element, not
    // four, and the test skips itself.
    const QStringList args = qEnvironmentVariable("CORVANE_TRACKER_CHILD").split(QLatin1Char('|'));
    if (args.size() != 4)
        GTEST_SKIP() << "only run by TrackerKill";
    TrackerServerConfig config;
    config.address = QHostAddress::LocalHost;
    config.port = quint16(args[2].toUInt());
    config.database.privateServer = true;
    config.database.socketPath = args[0];
    config.database.database = args[1];
    config.settleMs = 250;
    TrackerServer server;
    QString error;
    ASSERT_TRUE(server.start(config, &error)) << error.toStdString();
    // Created only after start() succeeded: its existence is the signal startChild waits for, and
    // its content does not matter.
    QFile ready(args[3]);
    ASSERT_TRUE(ready.open(QIODevice::WriteOnly));
    ready.close();
    QEventLoop untilKilled;
    untilKilled.exec();
}

class TrackerKill : public test::TrackerServerTest {
protected:
    // Runs this same test program again, filtered to the Serve test, and returns true once that
    // server is listening. Both servers of the test get the same database through it.
    bool startChild(QProcess& child, quint16 port)
    {
        // A file left by the first child would make the second look ready before it had started.
        QFile::remove(readyFile());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The order must match args[0] to args[3] in Serve. A path containing the separator would
        // change the count and make the child skip.
        env.insert(QStringLiteral("CORVANE_TRACKER_CHILD"),
                   QStringList{socketPath(), dbName(), QString::number(port), readyFile()}.join(QLatin1Char('|')));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.setStandardOutputFile(QProcess::nullDevice());
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=TrackerKillChild.Serve")});
        // The wait also ends when the child exits early, so a failed start does not use up the
        // whole timeout; the last check tells the two outcomes apart.
        return child.waitForStarted(testCapMs(kHangCapMs))
            && test::waitUntil([&] { return QFile::exists(readyFile()) || child.state() == QProcess::NotRunning; },
                               30000)
            && QFile::exists(readyFile());
    }
    QString readyFile() const { return dir.filePath(QStringLiteral("ready")); }
    QTemporaryDir dir;
};

TEST_F(TrackerKill, EveryAcknowledgedRecordSurvivesAKilledServer)
{
    // Chosen once and given to both servers, so the peers can reconnect without learning a new
    // port.
    const auto port = quint16(test::freeLoopbackPort());
    ASSERT_NE(port, 0);
    QProcess child;
    ASSERT_TRUE(startChild(child, port));

    constexpr int kPeers = 20;
    constexpr int kPackets = 60;
    const double base = pastUtc(48);
    std::atomic<int> acks{0};
    std::vector<std::vector<RecordKey>> acked(kPeers);
    std::vector<std::string> failures(kPeers);
    std::vector<std::thread> threads;
    for (int i = 0; i < kPeers; ++i) {
        threads.emplace_back([&, i] {
            const quint16 device = quint16(2000 + i);
            TrackerPeer peer;
            for (int no = 1; no <= kPackets; ++no) {
                const PeerPacket p = make_packet(device, quint16(no), 1 + (no + i) % 5, base);
                // A device sends a packet again until it is answered.
                for (int attempt = 0;; ++attempt) {
                    // Failed connects count as attempts too, so a peer gives up after 51 tries
                    // instead of hanging the join.
                    if (attempt > 50) {
                        failures[i] = "never answered";
                        return;
                    }
                    if (!peer.isConnected() && !peer.connectTo(port, 20000))
                        continue;
                    QByteArray reply;
                    if (peer.send(p.bytes) && peer.read(9, &reply, testCapMs(3000)) == TrackerPeer::ReadResult::Ok) {
                        if (reply != expected_tracker_reply(device, quint16(no))) {
                            failures[i] = "wrong reply";
                            return;
                        }
                        break;
                    }
                    // Dropping the connection keeps a late reply to this attempt from being read
                    // as the answer to the next.
                    peer.close();
                }
                // Runs once per packet, however many attempts it took, so a resent packet adds its
                // keys a single time.
                acked[i].insert(acked[i].end(), p.keys.begin(), p.keys.end());
                ++acks;
            }
        });
    }
    // 200 of the 1200 packets are answered by now, so the kill lands while the peers are still
    // sending.
    ASSERT_TRUE(test::waitUntil([&] { return acks.load() >= 200; }));
    const int acksBeforeKill = acks.load();
    // The process gets no chance to finish pending work, so a record acknowledged before it was
    // durably stored would turn up as missing.
    child.kill();  // SIGKILL
    ASSERT_TRUE(child.waitForFinished(testCapMs(kHangCapMs)));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    QProcess second;
    ASSERT_TRUE(startChild(second, port));
    // The peers need the second server to finish their remaining packets, so it is killed only
    // after the joins.
    for (std::thread& t : threads)
        t.join();
    second.kill();
    second.waitForFinished(10000);

    EXPECT_GT(acks.load(), acksBeforeKill);
    const std::map<RecordKey, int> stored = stored_records(db());
    int missing = 0, twice = 0;
    size_t total = 0;
    for (int i = 0; i < kPeers; ++i) {
        EXPECT_EQ(failures[i], std::string());
        for (const RecordKey& k : acked[i]) {
            ++total;
            const auto it = stored.find(k);
            if (it == stored.end())
                ++missing;
            else if (it->second != 1)
                ++twice;
        }
    }
    // Sizes cycle evenly through 1 to 5, so each peer's 60 packets carry 180 records and a full
    // run totals 3600, against the bound of 1200.
    EXPECT_GT(total, size_t(kPeers * kPackets));
    EXPECT_EQ(missing, 0);
    // Packets stored by the killed server but not answered are sent again
    // to the new one: stored once all the same.
    EXPECT_EQ(twice, 0);
}

}  // namespace
}  // namespace corvane
