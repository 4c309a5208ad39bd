// The tracker server over loopback where packets are hard to cut out of the
// byte stream: false packet ends inside a packet, and packets whose parts
// arrive seconds apart.
#include <gtest/gtest.h>

#include "intake/tracker_packet.h"
#include "tests/support/test_caps.h"
#include "tracker_server_fixture.h"

namespace corvane {
namespace CORVANE_TU {

using test::build_tracker_packet;
using test::expected_tracker_reply;
using test::FalseEnd;
using test::position_record;
using test::TrackerPacketFields;
using test::TrackerPeer;

class TrackerServerFraming : public test::TrackerServerTest {
protected:
    // The next 9 bytes are the reply to this packet, and the connection
    // still serves: an empty packet sent now is answered next, so no other
    // reply came in between.
    void expectOneReply(TrackerPeer& peer, quint16 device, quint16 no)
    {
        QByteArray reply;
        ASSERT_EQ(peer.read(9, &reply, testCapMs(kHangCapMs)), TrackerPeer::ReadResult::Ok);
        EXPECT_EQ(reply, expected_tracker_reply(device, no));
        TrackerPacketFields empty;
        empty.device = device;
        empty.packetNo = quint16(no + 1000);
        ASSERT_TRUE(peer.send(build_tracker_packet(empty, {})));
        ASSERT_EQ(peer.read(9, &reply, testCapMs(kHangCapMs)), TrackerPeer::ReadResult::Ok);
        EXPECT_EQ(reply, expected_tracker_reply(device, empty.packetNo));
    }
};

TEST_F(TrackerServerFraming, AFalseEndInsideAPacketStoresEveryRecordOnceWithOneReply)
{
    startServer();
    int sent = 0;
    for (const FalseEnd kind : {FalseEnd::OddBeforeHeader, FalseEnd::OddBeforeOther, FalseEnd::WholeBeforeOther}) {
        SCOPED_TRACE(int(kind));
        const quint16 device = quint16(60 + int(kind));
        TrackerPeer peer;
        ASSERT_TRUE(peer.connectTo(server.port()));
        quint16 no = 0;
        auto next = [&] {
            TrackerPacketFields fields;
            fields.device = device;
            fields.packetNo = ++no;
            // Other record times for every packet: a record sent twice would
            // be stored twice by right.
            return test::packet_with_false_end(fields, 10, pastUtc(20) + no * 100 / 86400.0, kind);
        };
        // Whole, then cut right at the false end (not for whole records:
        // there the first part is a valid packet nothing can tell apart),
        // then cut in the header after it.
        test::PacketWithFalseEnd e = next();
        ASSERT_TRUE(peer.send(e.bytes));
        expectOneReply(peer, device, no);
        sent += e.records;
        if (kind != FalseEnd::WholeBeforeOther) {
            e = next();
            ASSERT_TRUE(peer.sendSplit(e.bytes, {e.innerEnd}, 30));
            expectOneReply(peer, device, no);
            sent += e.records;
        }
        e = next();
        ASSERT_TRUE(peer.sendSplit(e.bytes, {e.innerEnd + 7}, 30));
        expectOneReply(peer, device, no);
        sent += e.records;
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM gps_coords")), sent);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT id_obj, date, time) FROM gps_coords")), sent);
}

// A packet cut two bytes past a record boundary, where those two bytes
// happen to be the CRC of what comes before them: the first part is a
// checked packet of whole records on its own and is answered; the rest,
// when it comes, completes it. Every record is stored once, and the device
// gets no second reply.
TEST_F(TrackerServerFraming, APacketCutWhereItsFirstPartChecksOutStoresTheRestOnce)
{
    startServer();
    TrackerPacketFields fields;
    fields.device = 64;
    std::vector<DeviceRecordBytes> recs;
    for (int i = 0; i < 10; ++i)
        recs.push_back(position_record(pastUtc(20) + i / 86400.0, i));
    QByteArray p = build_tracker_packet(fields, recs);
    // Bytes 2..3 are not read: one of their 65,536 values makes the first
    // two bytes of record 5 the CRC of the bytes before them.
    constexpr qsizetype kCut = kTrackerMinPacket + 5 * kTrackerRecordSize;
    const quint32 pw = default_device_password();
    const quint16 target = quint16(quint8(p[kCut - 2]) << 8 | quint8(p[kCut - 1]));
    bool found = false;
    for (int v = 0; v < 65536 && !found; ++v) {
        p[2] = char(v >> 8);
        p[3] = char(v);
        found = tracker_crc(p.constData(), kCut - 2, pw) == target;
    }
    ASSERT_TRUE(found);
    p.chop(2);
    const quint16 crc = tracker_crc(p.constData(), p.size(), pw);
    p.append(char(crc >> 8));
    p.append(char(crc));
    ASSERT_EQ(check_tracker_packet(p.left(kCut), pw, 1), TrackerCheck::Ok);
    ASSERT_EQ(check_tracker_packet(p, pw, 1), TrackerCheck::Ok);

    TrackerPeer peer;
    ASSERT_TRUE(peer.connectTo(server.port()));
    ASSERT_TRUE(peer.sendSplit(p, {kCut}, 100));
    expectOneReply(peer, 64, 1);
    ASSERT_TRUE(test::waitUntil([&] { return scalar(QStringLiteral("SELECT COUNT(*) FROM gps_coords")) >= 10; }));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM gps_coords")), 10);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT id_obj, date, time) FROM gps_coords")), 10);
}

// A mobile link stalls for seconds in the middle of a packet.
TEST_F(TrackerServerFraming, APacketWhosePartsArriveSecondsApartIsStored)
{
    ASSERT_EQ(config.settleMs, 300);
    startServer();
    TrackerPacketFields fields;
    fields.device = 70;
    std::vector<DeviceRecordBytes> recs;
    for (int i = 0; i < 10; ++i)
        recs.push_back(position_record(pastUtc(3) + i / 86400.0, i));
    const QByteArray p = build_tracker_packet(fields, recs);
    TrackerPeer peer;
    ASSERT_TRUE(peer.connectTo(server.port()));
    ASSERT_TRUE(peer.sendSplit(p, {p.size() / 3, p.size() / 2}, 5 * config.settleMs));
    QByteArray reply;
    ASSERT_EQ(peer.read(9, &reply, testCapMs(kHangCapMs)), TrackerPeer::ReadResult::Ok);
    EXPECT_EQ(reply, expected_tracker_reply(70, 1));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM gps_coords WHERE id_obj=70")), 10);
}

// The first part of a packet whose rest never comes is closed by the
// session's idle time-out: no reply, nothing stored.
TEST_F(TrackerServerFraming, APacketWhoseRestNeverComesEndsWithTheSession)
{
    config.sessionTickMs = 10;  // the 60 steps of the time-out in 0.6 s
    startServer();
    TrackerPacketFields fields;
    fields.device = 71;
    const QByteArray p = build_tracker_packet(fields, {position_record(pastUtc(3), 1)});
    TrackerPeer peer;
    ASSERT_TRUE(peer.connectTo(server.port()));
    ASSERT_TRUE(peer.send(p.left(25)));
    QByteArray unexpected;
    EXPECT_EQ(peer.waitClosed(testCapMs(kHangCapMs), &unexpected), TrackerPeer::ReadResult::Closed);
    EXPECT_TRUE(unexpected.isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM gps_coords")), 0);
}

}  // namespace
}  // namespace corvane
