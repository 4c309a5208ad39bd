// The tracker server over loopback: storing, answering, closing on bad
// packets, split and coalesced packets, unknown objects, sessions.
#include <gtest/gtest.h>

#include <QDir>
#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <memory>
#include <numeric>
#include <sys/resource.h>

#include "intake/intake_context.h"
#include "intake/message_texts.h"
#include "intake/tracker_objects.h"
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

class TrackerServerLoopback : public test::TrackerServerTest {
protected:
    QByteArray packet(quint16 device, quint16 no, int records, int kind = 5, int salt = 0)
    {
        TrackerPacketFields fields;
        fields.kind = kind;
        fields.device = device;
        fields.packetNo = no;
        std::vector<DeviceRecordBytes> recs;
        for (int i = 0; i < records; ++i)
            recs.push_back(position_record(pastUtc(30) + ((no % 1000) * 50 + i) / 86400.0, salt + no * 50 + i));
        return build_tracker_packet(fields, recs);
    }

    void expectReply(TrackerPeer& peer, quint16 device, quint16 no)
    {
        QByteArray reply;
        ASSERT_EQ(peer.read(9, &reply, testCapMs(kHangCapMs)), TrackerPeer::ReadResult::Ok);
        EXPECT_EQ(reply, expected_tracker_reply(device, no));
    }

    qint64 rows() { return scalar(QStringLiteral("SELECT COUNT(*) FROM gps_coords")); }

    // Waits for n more steps of the session timer (each publishes the grid).
    bool waitSessionSteps(int n)
    {
        QObject ctx;
        int steps = 0;
        QObject::connect(&server, &TrackerServer::sessionsChanged, &ctx, [&] { ++steps; });
        return waitUntil([&] { return steps >= n; });
    }
};

TEST_F(TrackerServerLoopback, AValidPacketIsStoredThenAnsweredAndItsObjectCreated)
{
    QObject ctx;
    startServer();
    int created = -1;
    QObject::connect(&server, &TrackerServer::objectCreated, &ctx, [&](int id) { created = id; });
    TrackerPeer peer;
    ASSERT_TRUE(peer.connectTo(server.port()));
    ASSERT_TRUE(peer.send(packet(345, 0x0A0B, 3)));
    expectReply(peer, 345, 0x0A0B);
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM gps_coords WHERE id_obj=345 AND online=1 AND sim=0 AND "
                                    "message=255 AND contr='NOP'")),
              3);
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT name, gos_number, charge_fuel, minfuel, maxfuel, capacity, maxspeed, "
                                      "id_group, active FROM gps_objects WHERE id_obj=345")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Объект №345"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("345"));
    EXPECT_EQ(q.value(2).toDouble(), 10);
    EXPECT_EQ(q.value(3).toInt(), 0);
    EXPECT_EQ(q.value(4).toInt(), 4096);
    EXPECT_EQ(q.value(5).toInt(), 40);
    EXPECT_EQ(q.value(6).toInt(), 180);
    EXPECT_EQ(q.value(7).toInt(), 1);
    EXPECT_FALSE(q.next());
    EXPECT_TRUE(waitUntil([&] { return created == 345; }));
    // The second packet neither creates nor asks again.
    ASSERT_TRUE(peer.send(packet(345, 2, 1)));
    expectReply(peer, 345, 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM gps_objects")), 1);
}

TEST_F(TrackerServerLoopback, AnObjectTheDirectoryHoldsIsNotAddedAgain)
{
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO gps_objects (id_obj, name) VALUES (345, 'hidden from this user')")));
    startServer();
    TrackerPeer peer;
    ASSERT_TRUE(peer.connectTo(server.port()));
    for (quint16 no = 1; no <= 3; ++no) {
        ASSERT_TRUE(peer.send(packet(345, no, 1)));
        expectReply(peer, 345, no);
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM gps_objects WHERE id_obj=345")), 1);
}

// A device whose object is deleted from the directory while it keeps
// sending is added again, not only after a restart of the server.
TEST_F(TrackerServerLoopback, ADeviceWhoseObjectWasDeletedIsAddedAgain)
{
    QObject ctx;
    config.sessionTickMs = 20;
    config.objectsRecheckTicks = 2;
    startServer();
    QList<int> created;
    QObject::connect(&server, &TrackerServer::objectCreated, &ctx, [&](int id) { created << id; });
    TrackerPeer peer;
    ASSERT_TRUE(peer.connectTo(server.port()));
    ASSERT_TRUE(peer.send(packet(346, 1, 1)));
    expectReply(peer, 346, 1);
    ASSERT_TRUE(waitUntil([&] { return created == QList<int>{346}; }));

    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM gps_objects WHERE id_obj=346")));
    ASSERT_TRUE(waitSessionSteps(3));  // the known objects are asked about again
    ASSERT_TRUE(peer.send(packet(346, 2, 1)));
    expectReply(peer, 346, 2);
    ASSERT_TRUE(waitUntil([&] { return created == QList<int>{346, 346}; }));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM gps_objects WHERE id_obj=346")), 1);
}

TEST_F(TrackerServerLoopback, WrongPasswordOrGroupClosesWithoutReplyOrRows)
{
    startServer();
    struct Case {
        quint32 password;
        qint32 group;
    };
    for (const Case c : {Case{123456, 1}, Case{0, 2}, Case{0, 0}}) {
        TrackerPacketFields fields;
        fields.password = c.password;
        fields.groupId = c.group;
        fields.device = 9;
        TrackerPeer peer;
        ASSERT_TRUE(peer.connectTo(server.port()));
        const QByteArray p = build_tracker_packet(fields, {position_record(pastUtc(1), 1)});
        ASSERT_TRUE(peer.send(p));
        if (c.group == 1) {
            // It might still be the first part of a longer packet: it waits
            // through the quiet, unanswered, until the device sends it again.
            QByteArray none;
            EXPECT_EQ(peer.read(1, &none, 3 * config.settleMs), TrackerPeer::ReadResult::Timeout);
            ASSERT_TRUE(peer.send(p));
        }
        QByteArray unexpected;
        EXPECT_EQ(peer.waitClosed(testCapMs(kHangCapMs), &unexpected), TrackerPeer::ReadResult::Closed);
        EXPECT_TRUE(unexpected.isEmpty());
    }
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM gps_objects")), 0);
    // The first rejection is told; the others are counted for the next
    // report (test_tracker_flood).
    EXPECT_TRUE(waitUntil([&] { return log.size() >= 1; }));
    EXPECT_TRUE(log.first().contains(QStringLiteral("отклонён"))) << log.first().toStdString();
}

TEST_F(TrackerServerLoopback, APacketBeforeBadBytesInTheSameWriteIsStoredAndAnsweredBeforeTheClose)
{
    startServer();
    TrackerPeer peer;
    ASSERT_TRUE(peer.connectTo(server.port()));
    // After the good packet, a header and more bytes than the longest
    // packet: bad at once, while the good packet waits for its store.
    QByteArray overflow = packet(31, 2, 0).left(20);
    overflow += QByteArray(int(config.maxBuffer), 'x');
    ASSERT_TRUE(peer.send(packet(31, 1, 2) + overflow));
    expectReply(peer, 31, 1);
    QByteArray unexpected;
    EXPECT_EQ(peer.waitClosed(testCapMs(kHangCapMs), &unexpected), TrackerPeer::ReadResult::Closed);
    EXPECT_TRUE(unexpected.isEmpty());
    EXPECT_EQ(rows(), 2);
}

TEST_F(TrackerServerLoopback, SplitAndCoalescedPacketsAndAnEmptyPacket)
{
    startServer();
    TrackerPeer peer;
    ASSERT_TRUE(peer.connectTo(server.port()));
    const QByteArray a = packet(7, 1, 4);
    ASSERT_TRUE(peer.sendSplit(a, {a.size() / 2}, 30));
    expectReply(peer, 7, 1);
    ASSERT_TRUE(peer.send(packet(7, 2, 2) + packet(7, 3, 1)));
    expectReply(peer, 7, 2);
    expectReply(peer, 7, 3);
    const QByteArray empty = packet(7, 4, 0);
    ASSERT_EQ(empty.size(), 22);
    ASSERT_TRUE(peer.send(empty));
    expectReply(peer, 7, 4);
    EXPECT_EQ(rows(), 7);
}

TEST_F(TrackerServerLoopback, DroppedRecordsStillGetTheirPacketAnswered)
{
    startServer();
    TrackerPeer peer;
    ASSERT_TRUE(peer.connectTo(server.port()));
    TrackerPacketFields fields;
    fields.device = 8;
    const DeviceRecordBytes r = position_record(pastUtc(1), 77);
    const DeviceRecordBytes ahead = position_record(Now() + 2.0 / 24, 78);
    ASSERT_TRUE(peer.send(build_tracker_packet(fields, {r, r, ahead})));
    expectReply(peer, 8, 1);
    EXPECT_EQ(rows(), 1);
    // The same record in another packet is stored again.
    fields.packetNo = 2;
    ASSERT_TRUE(peer.send(build_tracker_packet(fields, {r})));
    expectReply(peer, 8, 2);
    EXPECT_EQ(rows(), 2);
}

TEST_F(TrackerServerLoopback, OfflinePacketsAndTheMessageWindowLines)
{
    QObject ctx;
    startServer();
    server.setMessageLog(true);
    PendingRows got;
    QObject::connect(&server, &TrackerServer::rowsStored, &ctx, [&](const PendingRows& r) { got += r; });
    TrackerPeer peer;
    ASSERT_TRUE(peer.connectTo(server.port()));
    ASSERT_TRUE(peer.send(packet(11, 1, 2, 6)));
    expectReply(peer, 11, 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM gps_coords WHERE online=0")), 2);
    ASSERT_TRUE(waitUntil([&] { return got.size() == 2; }));
    IntakeContext entryCtx;
    const mess_auto_array lines = rows_window_entries(got, EntryForm::Tracker, entryCtx);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].text.endsWith(QStringLiteral(" (Offline)"))) << lines[0].text.toStdString();
    EXPECT_FALSE(lines[0].text.contains(QStringLiteral("sim=")));
    EXPECT_EQ(lines[0].idObj, 11);

    ASSERT_TRUE(waitUntil([&] { return server.storedRows() == 2; }));

    // Without the window the rows are not handed back, but still counted.
    server.setMessageLog(false);
    ASSERT_TRUE(peer.send(packet(11, 2, 1)));
    expectReply(peer, 11, 2);
    ASSERT_TRUE(waitUntil([&] { return server.storedRows() == 3; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(got.size(), 2);
    EXPECT_EQ(server.storedPackets(), 2);
}

TEST_F(TrackerServerLoopback, AFailedStoreIsNotAnsweredAndTheResentPacketIs)
{
    startServer();
    QString failure;
    QObject::connect(&server, &TrackerServer::storeFailed, &receiver, [&](const QString& t) { failure = t; });
    TrackerPeer peer;
    ASSERT_TRUE(peer.connectTo(server.port()));
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("RENAME TABLE gps_coords TO gps_coords_away")));
    const QByteArray p = packet(12, 1, 2);
    ASSERT_TRUE(peer.send(p));
    QByteArray reply;
    EXPECT_EQ(peer.read(9, &reply, 1500), TrackerPeer::ReadResult::Timeout);
    ASSERT_TRUE(waitUntil([&] { return !failure.isEmpty(); }));
    EXPECT_TRUE(failure.contains(QStringLiteral("не записываются"))) << failure.toStdString();
    ASSERT_TRUE(q.exec(QStringLiteral("RENAME TABLE gps_coords_away TO gps_coords")));
    EXPECT_EQ(rows(), 0);
    ASSERT_TRUE(peer.send(p));
    expectReply(peer, 12, 1);
    EXPECT_EQ(rows(), 2);
}

// A server killed after storing a packet but before answering it: the
// device sends the packet again to the program started anew. Stopping the
// server here gives the new one the same state (nothing in memory).
TEST_F(TrackerServerLoopback, APacketStoredBeforeARestartAndSentAgainIsStoredOnce)
{
    startServer();
    const QByteArray p = packet(13, 1, 3);
    {
        TrackerPeer peer;
        ASSERT_TRUE(peer.connectTo(server.port()));
        ASSERT_TRUE(peer.send(p));
        expectReply(peer, 13, 1);
    }
    ASSERT_EQ(rows(), 3);
    server.stop();
    startServer();
    TrackerPeer peer;
    ASSERT_TRUE(peer.connectTo(server.port()));
    ASSERT_TRUE(peer.send(p));
    expectReply(peer, 13, 1);
    EXPECT_EQ(rows(), 3);
    // A packet with one record stored and one new stores the new one only.
    TrackerPacketFields fields;
    fields.device = 14;
    const DeviceRecordBytes a = position_record(pastUtc(2), 91);
    const DeviceRecordBytes b = position_record(pastUtc(2) + 5 / 86400.0, 92);
    TrackerPeer first;
    ASSERT_TRUE(first.connectTo(server.port()));
    ASSERT_TRUE(first.send(build_tracker_packet(fields, {a})));
    expectReply(first, 14, 1);
    server.stop();
    startServer();
    TrackerPeer again;
    ASSERT_TRUE(again.connectTo(server.port()));
    fields.packetNo = 2;
    ASSERT_TRUE(again.send(build_tracker_packet(fields, {a, b})));
    expectReply(again, 14, 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM gps_coords WHERE id_obj = 14")), 2);
    // Once answered, the connection's packets are stored as they come: the
    // same record in a later packet is stored again.
    fields.packetNo = 3;
    ASSERT_TRUE(again.send(build_tracker_packet(fields, {b})));
    expectReply(again, 14, 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM gps_coords WHERE id_obj = 14")), 3);
}

TEST_F(TrackerServerLoopback, TheBusyFlagHoldsStoringBack)
{
    startServer();
    ASSERT_TRUE(server.busyFlag().tryTake());
    TrackerPeer peer;
    ASSERT_TRUE(peer.connectTo(server.port()));
    ASSERT_TRUE(peer.send(packet(13, 1, 1)));
    QByteArray reply;
    EXPECT_EQ(peer.read(9, &reply, 300), TrackerPeer::ReadResult::Timeout);
    EXPECT_EQ(rows(), 0);
    server.busyFlag().release();
    expectReply(peer, 13, 1);
    EXPECT_EQ(rows(), 1);
}

TEST_F(TrackerServerLoopback, AConnectionMadeWhileTheBusyFlagIsHeldIsRegisteredAndTimedOut)
{
    QObject ctx;
    config.sessionTickMs = 10;
    startServer();
    bool listed = false;
    QObject::connect(&server, &TrackerServer::sessionsChanged, &ctx, [&](const TrackerSessionChanges& changes) {
        for (const TrackerSessionChange& c : changes)
            listed = listed || c.texts.object == QStringLiteral("Неизвестно");
    });
    ASSERT_TRUE(server.busyFlag().tryTake());
    TrackerPeer silent;
    ASSERT_TRUE(silent.connectTo(server.port()));
    EXPECT_EQ(silent.waitClosed(testCapMs(kHangCapMs)), TrackerPeer::ReadResult::Closed);
    server.busyFlag().release();
    EXPECT_TRUE(waitUntil([&] { return listed; }));
}

TEST_F(TrackerServerLoopback, SilentConnectionsTimeOutAndTheGridSaysSo)
{
    QObject ctx;
    config.sessionTickMs = 10;
    startServer();
    TrackerSessionRows last;
    bool timedOut = false, ended = false;
    QObject::connect(&server, &TrackerServer::sessionsChanged, &ctx, [&](const TrackerSessionChanges& changes) {
        apply_session_changes(last, changes);
        for (const TrackerSessionRow& row : last)
            timedOut = timedOut || row.session == QStringLiteral("Время сессии истекло!");
    });
    TrackerSessionRows atEnd;
    QObject::connect(&server, &TrackerServer::connectionEnded, &ctx, [&] {
        ended = true;
        atEnd = last;  // the grid as the end of the connection left it
    });
    TrackerPeer silent;
    ASSERT_TRUE(silent.connectTo(server.port()));
    EXPECT_EQ(silent.waitClosed(testCapMs(kHangCapMs)), TrackerPeer::ReadResult::Closed);
    ASSERT_TRUE(waitUntil([&] { return timedOut && ended; }));
    // The close caused by the time-out does not overwrite why it came.
    ASSERT_EQ(atEnd.size(), 1);
    EXPECT_EQ(atEnd[0].session, QStringLiteral("Время сессии истекло!"));
    ASSERT_TRUE(waitUntil([&] { return last.isEmpty(); })) << "the table is emptied";

    // A device that keeps sending is not closed.
    TrackerPeer busy;
    ASSERT_TRUE(busy.connectTo(server.port()));
    for (quint16 no = 1; no <= 8; ++no) {
        ASSERT_TRUE(busy.send(packet(14, no, 1)));
        expectReply(busy, 14, no);
        ASSERT_TRUE(waitSessionSteps(15));  // 150 ms of session time
    }
    QCoreApplication::processEvents();
    ASSERT_FALSE(last.isEmpty());
    EXPECT_EQ(last[0].object, QStringLiteral("14"));
}

// A connection that has not sent a valid packet is closed after its own,
// shorter while; one that has is kept for the idle time-out.
TEST_F(TrackerServerLoopback, AConnectionWithoutAValidPacketIsClosedAfterItsShorterWhile)
{
    config.unprovenTimeoutSeconds = 1;
    config.sessionTickMs = 100;  // the idle time-out: 60 steps, 6 s
    startServer();
    TrackerPeer half, device;
    ASSERT_TRUE(half.connectTo(server.port()));
    ASSERT_TRUE(half.send(packet(16, 1, 1).left(20)));
    ASSERT_TRUE(device.connectTo(server.port()));
    ASSERT_TRUE(device.send(packet(17, 1, 1)));
    expectReply(device, 17, 1);
    QByteArray unexpected;
    EXPECT_EQ(half.waitClosed(testCapMs(kHangCapMs), &unexpected), TrackerPeer::ReadResult::Closed);
    EXPECT_TRUE(unexpected.isEmpty());
    QThread::msleep(1000);
    ASSERT_TRUE(device.send(packet(17, 2, 1)));
    expectReply(device, 17, 2);
    EXPECT_EQ(rows(), 2);
}

// Connections of one address that wait for their first valid packet are
// capped; other addresses are not held back, and an address whose
// connection proves itself may open another.
TEST_F(TrackerServerLoopback, ConnectionsWaitingForAPacketAreCappedPerAddress)
{
    config.maxUnprovenPerAddress = 3;
    startServer();
    const QByteArray first = packet(18, 1, 1);
    TrackerPeer waiting[3];
    for (TrackerPeer& w : waiting) {
        w.setSource("127.0.0.2");
        ASSERT_TRUE(w.connectTo(server.port()));
        ASSERT_TRUE(w.send(first.left(20)));
    }
    ASSERT_TRUE(waitUntil([&] { return server.sessionCount() == 3; }));
    TrackerPeer over;
    over.setSource("127.0.0.2");
    ASSERT_TRUE(over.connectTo(server.port()));
    EXPECT_EQ(over.waitClosed(testCapMs(kHangCapMs)), TrackerPeer::ReadResult::Closed);
    TrackerPeer other;
    other.setSource("127.0.0.3");
    ASSERT_TRUE(other.connectTo(server.port()));
    ASSERT_TRUE(other.send(packet(19, 1, 1)));
    expectReply(other, 19, 1);
    // The first waiting one completes its packet: room for one more.
    ASSERT_TRUE(waiting[0].send(first.mid(20)));
    expectReply(waiting[0], 18, 1);
    TrackerPeer next;
    next.setSource("127.0.0.2");
    ASSERT_TRUE(next.connectTo(server.port()));
    ASSERT_TRUE(next.send(packet(20, 1, 1)));
    expectReply(next, 20, 1);
    for (int i : {1, 2}) {
        QByteArray none;
        EXPECT_EQ(waiting[i].read(1, &none, 50), TrackerPeer::ReadResult::Timeout) << "still open, unanswered";
    }
}

// The objects directory holding the server's thread inside its first
// question until the test lets it go.
class HeldRegistry : public TrackerObjectRegistry {
public:
    bool exists(QSqlDatabase&, int, QString*) override
    {
        if (!m_held.exchange(true)) {
            entered.release();
            released.acquire();
        }
        return true;
    }
    bool create(QSqlDatabase&, int, QString*) override { return true; }
    QSemaphore entered, released;

private:
    std::atomic<bool> m_held{false};
};

// Connections that queue up while the server's thread is busy are taken a
// share at a time, with the session table reported (and the sockets and
// timers served) between the shares: a flood of connections that keeps
// the queue full cannot hold the server's loop, and the grid with it,
// until the flood ends.
TEST_F(TrackerServerLoopback, QueuedConnectionsAreTakenAShareAtATimeWithTheTableReportedBetween)
{
    constexpr int kQueued = 300;
    auto registry = std::make_shared<HeldRegistry>();
    config.registry = registry;
    config.maxUnprovenPerAddress = kQueued + 1;
    startServer();
    TrackerPeer device;
    ASSERT_TRUE(device.connectTo(server.port()));
    ASSERT_TRUE(device.send(packet(31, 1, 1)));
    ASSERT_TRUE(registry->entered.tryAcquire(1, 10000)) << "the server never asked about the device";
    // The device's own row has been reported before its packet was stored.
    QCoreApplication::processEvents();
    std::vector<std::unique_ptr<TrackerPeer>> queued;
    for (int i = 0; i < kQueued; ++i) {
        queued.push_back(std::make_unique<TrackerPeer>());
        ASSERT_TRUE(queued.back()->connectTo(server.port())) << i;
    }
    QVector<int> added;  // new rows of each report that has any
    QObject::connect(&server, &TrackerServer::sessionsChanged, &receiver, [&](const TrackerSessionChanges& c) {
        const auto n = std::count_if(c.cbegin(), c.cend(), [](const TrackerSessionChange& x) {
            return x.kind == TrackerSessionChange::Kind::Added;
        });
        if (n > 0)
            added << int(n);
    });
    registry->released.release();
    expectReply(device, 31, 1);
    ASSERT_TRUE(waitUntil([&] { return std::accumulate(added.cbegin(), added.cend(), 0) >= kQueued; }))
        << server.sessionCount() << " sessions";
    EXPECT_LE(added[0], kQueued / 2) << "the first report came only after the whole queue was taken";
    EXPECT_GT(added.size(), 1);
}

// At the bound that the open-files limit sets, the connection that has
// waited longest for its first valid packet makes room for a new one.
TEST_F(TrackerServerLoopback, AtTheOpenFilesBoundTheLongestWaitingConnectionMakesRoom)
{
    rlimit rl{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &rl), 0);
    const int open = int(QDir(QStringLiteral("/proc/self/fd"))
                             .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)
                             .size());
    // Leaves room for the fewest connections the server keeps (16).
    config.fdReserve = int(rl.rlim_cur) - open;
    startServer();
    std::vector<std::unique_ptr<TrackerPeer>> silent;
    for (int i = 0; i < 16; ++i) {
        silent.push_back(std::make_unique<TrackerPeer>());
        ASSERT_TRUE(silent.back()->connectTo(server.port()));
        ASSERT_TRUE(waitUntil([&] { return server.sessionCount() == i + 1; })) << i;
    }
    TrackerPeer device;
    ASSERT_TRUE(device.connectTo(server.port()));
    ASSERT_TRUE(device.send(packet(21, 1, 1)));
    expectReply(device, 21, 1);
    EXPECT_EQ(silent.front()->waitClosed(testCapMs(kHangCapMs)), TrackerPeer::ReadResult::Closed);
    QByteArray none;
    EXPECT_EQ(silent.back()->read(1, &none, 50), TrackerPeer::ReadResult::Timeout) << "the newest is kept";
}

// Devices answered through reply lines use two descriptors each; at the
// bound a new device takes a line's place rather than being refused, and
// the device whose line went is still answered, by the server itself.
TEST_F(TrackerServerLoopback, AtTheOpenFilesBoundANewDeviceTakesTheRoomOfAReplyLine)
{
    rlimit rl{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &rl), 0);
    const int open = int(QDir(QStringLiteral("/proc/self/fd"))
                             .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)
                             .size());
    config.fdReserve = int(rl.rlim_cur) - open;  // room for 16 descriptors
    startServer();
    constexpr int kDevices = 12;
    std::vector<std::unique_ptr<TrackerPeer>> peers;
    for (int d = 0; d < kDevices; ++d) {
        peers.push_back(std::make_unique<TrackerPeer>());
        ASSERT_TRUE(peers.back()->connectTo(server.port())) << d;
        // Two packets: the first brings the device into the directory, the
        // second is answered through its line where it has one.
        for (quint16 no = 1; no <= 2; ++no) {
            ASSERT_TRUE(peers.back()->send(packet(quint16(60 + d), no, 1)));
            expectReply(*peers.back(), quint16(60 + d), no);
        }
    }
    for (int d = 0; d < kDevices; ++d) {
        ASSERT_TRUE(peers[d]->send(packet(quint16(60 + d), 3, 1)));
        expectReply(*peers[d], quint16(60 + d), 3);
    }
    EXPECT_EQ(server.sessionCount(), kDevices);
    EXPECT_EQ(rows(), 3 * kDevices);
}

TEST_F(TrackerServerLoopback, StoppingClosesEveryConnection)
{
    QObject ctx;
    startServer();
    TrackerSessionRows last;
    QObject::connect(&server, &TrackerServer::sessionsChanged, &ctx,
                     [&](const TrackerSessionChanges& changes) { apply_session_changes(last, changes); });
    TrackerPeer a, b;
    ASSERT_TRUE(a.connectTo(server.port()));
    ASSERT_TRUE(b.connectTo(server.port()));
    ASSERT_TRUE(a.send(packet(15, 1, 1)));
    expectReply(a, 15, 1);
    server.stop();
    EXPECT_FALSE(server.isActive());
    EXPECT_EQ(a.waitClosed(testCapMs(kHangCapMs)), TrackerPeer::ReadResult::Closed);
    EXPECT_EQ(b.waitClosed(testCapMs(kHangCapMs)), TrackerPeer::ReadResult::Closed);
    // The table is left empty, not with the old sessions.
    QCoreApplication::processEvents();
    EXPECT_TRUE(last.isEmpty());
}

TEST_F(TrackerServerLoopback, AServerThatCannotReachItsDatabaseDoesNotStart)
{
    config.database.database = QStringLiteral("no_such_database_here");
    QString error;
    EXPECT_FALSE(server.start(config, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(server.isActive());
}

}  // namespace
}  // namespace corvane
