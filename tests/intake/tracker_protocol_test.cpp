// The tracker server's packet check, reply, framing buffer, record decoding
// and session table, without sockets.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "intake/tracker_framer.h"
#include "intake/tracker_packet.h"
#include "intake/tracker_records.h"
#include "intake/tracker_sessions.h"
#include "intake/tracker_sessions_model.h"
#include "record_builder.h"
#include "shell/codings.h"
#include "shell/daycount.h"
#include "shell/settings.h"
#include "tests/support/tracker_peer.h"

namespace corvane {
namespace CORVANE_TU {

using test::build_tracker_packet;
using test::position_record;
using test::TrackerPacketFields;

const double kNow = EncodeDate(2024, 5, 20) + EncodeTime(12, 0, 0, 0);  // local
const double kTz = 0;
const quint32 kPw = 470913;

TEST(TrackerPacket, CrcStepAgreesWithTheShellsCrc)
{
    const QByteArray check("123456789");
    quint16 crc = 0;
    for (char c : check)
        crc = crc16_update(crc, quint8(c));
    EXPECT_EQ(crc, 0x31C3);
    QByteArray keyed = check + QByteArray("\x00\x07\x2f\x81", 4);
    EXPECT_EQ(tracker_crc(check.constData(), check.size(), 0x00072f81), calc_crc16(keyed));
}

TEST(TrackerPacket, ReplyBytesAndTheirFixedKey)
{
    const QByteArray r = tracker_reply(0x0102, 0x0A0B);
    ASSERT_EQ(r.size(), 9);
    EXPECT_EQ(r.left(7), QByteArray("\x24\x03\x04\x01\x02\x0A\x0B", 7));
    EXPECT_EQ(r, test::expected_tracker_reply(0x0102, 0x0A0B));
    EXPECT_EQ(default_device_password(), QByteArray(kDefaultDevicePassword).toUInt());
}

TEST(TrackerPacket, DevicePasswordSetting)
{
    EXPECT_EQ(tracker_device_password(QStringLiteral("123456")), 123456u);
    EXPECT_EQ(tracker_device_password(QStringLiteral(" 42 ")), 42u);
    EXPECT_EQ(tracker_device_password(QStringLiteral("12a")), default_device_password());
    EXPECT_EQ(tracker_device_password(QString()), default_device_password());
    EXPECT_EQ(tracker_device_password(QStringLiteral("99999999999")), default_device_password());
}

TEST(TrackerPacket, CheckLengthCrcAndGroup)
{
    TrackerPacketFields fields;
    fields.groupId = 7;
    fields.device = 345;
    fields.packetNo = 9;
    const QByteArray empty = build_tracker_packet(fields, {});
    ASSERT_EQ(empty.size(), 22);
    EXPECT_EQ(check_tracker_packet(empty, default_device_password(), 7), TrackerCheck::Ok);
    EXPECT_EQ(check_tracker_packet(empty, default_device_password(), 8), TrackerCheck::BadGroup);
    EXPECT_EQ(check_tracker_packet(empty, default_device_password() + 1, 7), TrackerCheck::BadCrc);
    EXPECT_EQ(check_tracker_packet(empty.left(21), default_device_password(), 7), TrackerCheck::TooShort);
    const TrackerHeader h = tracker_header(empty);
    EXPECT_EQ(h.device, 345);
    EXPECT_EQ(h.packetNo, 9);
    EXPECT_EQ(h.groupId, 7);
    EXPECT_EQ(h.recordCount, 0);
    fields.password = 1234;
    EXPECT_EQ(check_tracker_packet(build_tracker_packet(fields, {}), 1234, 7), TrackerCheck::Ok);
}

TEST(TrackerRecords, WholeRecordsStrayBytesRepeatsAndFutureTimes)
{
    TrackerPacketFields fields;
    fields.device = 77;
    fields.strayBeforeCrc = QByteArray(5, '\x11');
    const double t = kNow - 0.5;
    QByteArray p = build_tracker_packet(fields, {position_record(t, 1), position_record(t + 1e-3, 2)});
    ASSERT_EQ(p.size(), 61);
    PendingRows rows = decode_tcp_packet(p, kNow, kTz);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].id_obj, QStringLiteral("77"));
    EXPECT_EQ(rows[0].online, QStringLiteral("1"));
    EXPECT_EQ(rows[0].sim, QStringLiteral("0"));

    // Identical records of one packet store one row; a record 2 h ahead and
    // one with no valid date are dropped.
    fields.strayBeforeCrc.clear();
    fields.kind = 6;
    DeviceRecordBytes invalid = position_record(t, 3);
    invalid[0] &= 0xe0;  // day 0
    p = build_tracker_packet(fields, {position_record(t, 4), position_record(t, 4), position_record(kNow + 2.0 / 24, 5),
                                    invalid, position_record(kNow + 59.0 / 1440, 6)});
    rows = decode_tcp_packet(p, kNow, kTz);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].online, QStringLiteral("0"));
}

TEST(TrackerRecords, YearMaskAndSensorKindsSixAndSeven)
{
    DeviceRecordBytes pos = test::plain_record(1, 2024, 5, 20, 1, 2, 3);
    pos[4] |= 0x80;  // would read as year 2152 with all eight bits
    DeviceRecordBytes s6 = test::plain_record(2, 2024, 5, 20, 1, 2, 4);
    s6[5] = 6;
    s6[7] = 0xb0;
    s6[8] = 0xf4;
    s6[9] = 0x01;
    s6[10] = 0x58;
    s6[11] = 0x02;
    s6[12] = 0xd0;
    s6[13] = 0x07;
    DeviceRecordBytes s7 = test::plain_record(2, 2024, 5, 20, 1, 2, 5);
    s7[5] = 7;
    s7[10] = 0x39;
    s7[11] = 0x05;
    TrackerPacketFields fields;
    const PendingRows rows = decode_tcp_packet(build_tracker_packet(fields, {pos, s6, s7}), kNow, kTz);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].date, QStringLiteral("2024-05-20"));
    EXPECT_EQ(rows[1].speed, QString::number((2000 << 16) | 600));
    EXPECT_EQ(rows[1].satellite, QString::number((500 << 8) | 0xb0));
    EXPECT_EQ(rows[2].speed, QStringLiteral("1337"));
}

class FramerTest : public ::testing::Test {
protected:
    QByteArray packet(quint16 no, int records, QByteArray stray = {})
    {
        TrackerPacketFields fields;
        fields.password = kPw;
        fields.packetNo = no;
        fields.strayBeforeCrc = stray;
        std::vector<DeviceRecordBytes> recs;
        for (int i = 0; i < records; ++i)
            recs.push_back(position_record(kNow - 1 + i / 86400.0, no * 100 + i));
        return build_tracker_packet(fields, recs);
    }
    TrackerFramer framer{kPw, 1, 4096};
    QByteArray out;
};

TEST_F(FramerTest, APacketSplitAtEveryPointIsTakenWhole)
{
    const QByteArray p = packet(1, 3);
    for (qsizetype cut = 1; cut < p.size(); ++cut) {
        framer.clear();
        framer.append(p.left(cut));
        ASSERT_EQ(framer.next(&out), TrackerFramer::Status::NeedMore) << cut;
        framer.append(p.mid(cut));
        ASSERT_EQ(framer.next(&out), TrackerFramer::Status::Packet) << cut;
        EXPECT_EQ(out, p);
        EXPECT_EQ(framer.buffered(), 0);
    }
    // Byte by byte.
    framer.clear();
    for (char c : p) {
        ASSERT_NE(framer.next(&out), TrackerFramer::Status::Packet);
        framer.append(&c, 1);
    }
    EXPECT_EQ(framer.next(&out), TrackerFramer::Status::Packet);
}

TEST_F(FramerTest, CoalescedPacketsComeOutInOrder)
{
    const QByteArray a = packet(1, 2), b = packet(2, 0), c = packet(3, 5);
    framer.append(a + b + c.left(30));
    ASSERT_EQ(framer.next(&out), TrackerFramer::Status::Packet);
    EXPECT_EQ(out, a);
    ASSERT_EQ(framer.next(&out), TrackerFramer::Status::Packet);
    EXPECT_EQ(out, b);
    EXPECT_EQ(framer.next(&out), TrackerFramer::Status::NeedMore);
    framer.append(c.mid(30));
    ASSERT_EQ(framer.next(&out), TrackerFramer::Status::Packet);
    EXPECT_EQ(out, c);
}

TEST_F(FramerTest, StrayBytesBeforeTheCrcWaitForQuietOrTheNextPacket)
{
    const QByteArray odd = packet(1, 2, QByteArray(5, '\x11'));
    framer.append(odd);
    EXPECT_EQ(framer.next(&out), TrackerFramer::Status::NeedMore);
    EXPECT_EQ(framer.next(&out, true), TrackerFramer::Status::Packet);
    EXPECT_EQ(out, odd);
    framer.append(odd + packet(2, 1));
    ASSERT_EQ(framer.next(&out), TrackerFramer::Status::Packet);
    EXPECT_EQ(out, odd);
    ASSERT_EQ(framer.next(&out), TrackerFramer::Status::Packet);
}

TEST_F(FramerTest, BadBuffers)
{
    QString why;
    // Wrong group: known as soon as the group bytes are there.
    TrackerPacketFields fields;
    fields.password = kPw;
    fields.groupId = 2;
    framer.append(build_tracker_packet(fields, {}).left(15));
    EXPECT_EQ(framer.next(&out, false, &why), TrackerFramer::Status::Bad);
    EXPECT_EQ(why, QStringLiteral("group id"));
    // Wrong password: never checks out. While the sender is quiet it could
    // still be the first part of a longer packet; sent again, it cannot.
    framer.clear();
    fields.groupId = 1;
    fields.password = kPw + 1;
    const QByteArray foreign = build_tracker_packet(fields, {position_record(kNow - 1, 1)});
    framer.append(foreign);
    EXPECT_EQ(framer.next(&out), TrackerFramer::Status::NeedMore);
    EXPECT_EQ(framer.next(&out, true), TrackerFramer::Status::NeedMore);
    framer.append(foreign);
    EXPECT_EQ(framer.next(&out, false, &why), TrackerFramer::Status::Bad);
    EXPECT_EQ(why, QStringLiteral("packet check"));
    // A corrupted byte: bad once a whole packet follows it (the resend).
    framer.clear();
    const QByteArray good = packet(5, 3);
    QByteArray p = good;
    p[30] = char(p[30] ^ 0x40);
    framer.append(p);
    EXPECT_EQ(framer.next(&out), TrackerFramer::Status::NeedMore);
    EXPECT_EQ(framer.next(&out, true), TrackerFramer::Status::NeedMore);
    framer.append(good.left(40));
    EXPECT_EQ(framer.next(&out, true), TrackerFramer::Status::NeedMore);
    framer.append(good.mid(40));
    EXPECT_EQ(framer.next(&out), TrackerFramer::Status::Bad);
    // Junk beyond the cap, without waiting.
    framer.clear();
    QByteArray junk(15, '\0');
    junk[11] = 1;
    framer.append(junk + QByteArray(5000, 'x'));
    EXPECT_EQ(framer.next(&out, false, &why), TrackerFramer::Status::Bad);
    EXPECT_EQ(why, QStringLiteral("buffer overflow"));
    // Bytes that do not start a packet, once the sender is quiet.
    framer.clear();
    framer.append(QByteArray("x\x05", 2));
    EXPECT_EQ(framer.next(&out, true), TrackerFramer::Status::Bad);
    framer.clear();
    QByteArray hash = packet(6, 2);
    hash.chop(2);
    hash[0] = '#';
    const quint16 crc = tracker_crc(hash.constData(), hash.size(), kPw);
    hash += char(crc >> 8);
    hash += char(crc);
    framer.append(hash);
    EXPECT_EQ(framer.next(&out), TrackerFramer::Status::Packet);  // the start byte is not checked
    framer.append(hash.left(30));
    EXPECT_EQ(framer.next(&out, true, &why), TrackerFramer::Status::Bad);
    EXPECT_EQ(why, QStringLiteral("packet check"));
}

// A mobile link stalls: the first part of a packet waits through any quiet
// until the rest comes (the session's idle time-out ends it otherwise).
TEST_F(FramerTest, TheFirstPartOfAPacketOutlastsQuiet)
{
    const QByteArray p = packet(4, 10);
    for (qsizetype cut = 1; cut < p.size(); ++cut) {
        framer.clear();
        framer.append(p.left(cut));
        ASSERT_EQ(framer.next(&out, true), TrackerFramer::Status::NeedMore) << cut;
        ASSERT_EQ(framer.next(&out, true), TrackerFramer::Status::NeedMore) << cut;
        framer.append(p.mid(cut));
        ASSERT_EQ(framer.next(&out), TrackerFramer::Status::Packet) << cut;
        EXPECT_EQ(out, p);
    }
}

// Every packet that comes out of the buffer, until it needs more bytes.
QList<QByteArray> drain(TrackerFramer& framer, bool settled = false)
{
    QList<QByteArray> packets;
    QByteArray out;
    QString why;
    for (;;) {
        const TrackerFramer::Status st = framer.next(&out, settled, &why);
        if (st == TrackerFramer::Status::NeedMore)
            return packets;
        EXPECT_EQ(st, TrackerFramer::Status::Packet) << why.toStdString();
        if (st != TrackerFramer::Status::Packet)
            return packets;
        packets << out;
    }
}

// A CRC that happens to check out before an inner '$' does not end the
// packet early, whether the packet comes in one piece or in two cut anywhere.
TEST_F(FramerTest, AFalseEndInsideAPacketIsNoCut)
{
    using test::FalseEnd;
    for (const FalseEnd kind : {FalseEnd::OddBeforeHeader, FalseEnd::OddBeforeOther, FalseEnd::WholeBeforeOther}) {
        SCOPED_TRACE(int(kind));
        TrackerPacketFields fields;
        fields.password = kPw;
        const test::PacketWithFalseEnd e = test::packet_with_false_end(fields, 10, kNow - 1, kind);
        const QByteArray& p = e.bytes;
        // The bytes before the false end pass the packet check on their own,
        // and every record of the whole packet is valid.
        ASSERT_EQ(check_tracker_packet(p.left(e.innerEnd), kPw, 1), TrackerCheck::Ok);
        ASSERT_EQ(p[e.innerEnd], '$');
        ASSERT_EQ(decode_tcp_packet(p, kNow, kTz).size(), e.records);
        for (qsizetype cut = 0; cut < p.size(); ++cut) {
            // Cut right at a false end of whole records, the first part is a
            // valid packet at the end of the buffer; nothing can tell it apart.
            if (kind == FalseEnd::WholeBeforeOther && cut == e.innerEnd)
                continue;
            framer.clear();
            framer.append(p.left(cut));
            QList<QByteArray> got = drain(framer);
            framer.append(p.mid(cut));
            got += drain(framer);
            ASSERT_EQ(got, QList<QByteArray>{p}) << "cut at " << cut;
            EXPECT_EQ(framer.buffered(), 0);
        }
    }
}

// Random records behind a right header and CRC: each packet, sent whole,
// comes out whole. A chance inner "$" with a checking CRC used to cut about
// nine packets in a million.
TEST(TrackerFramerProperty, AMillionRandomPacketsComeOutWhole)
{
    std::mt19937_64 rng(20261212);
    QByteArray body(kTrackerHeaderSize + 10 * kTrackerRecordSize, '\0');
    TrackerFramer framer(kPw, 1);
    int cut = 0, waiting = 0;
    for (int n = 0; n < 1000000; ++n) {
        for (qsizetype i = 0; i < body.size(); i += 8) {
            const quint64 r = rng();
            std::memcpy(body.data() + i, &r, size_t(std::min<qsizetype>(8, body.size() - i)));
        }
        body[0] = '$';
        body[11] = 1;
        body[12] = body[13] = body[14] = 0;
        QByteArray p = body;
        const quint16 crc = tracker_crc(p.constData(), p.size(), kPw);
        p.append(char(crc >> 8));
        p.append(char(crc));
        framer.clear();
        framer.append(p);
        QByteArray out;
        if (framer.next(&out) != TrackerFramer::Status::Packet)
            ++waiting;
        else if (out != p)
            ++cut;
    }
    EXPECT_EQ(cut, 0);
    EXPECT_EQ(waiting, 0);
}

// One device's packets of random records, each cut at a random place into
// two reads, handled as the server does: a Packet stores its whole
// records, a Rest the records after the part taken before. Every record
// must be stored exactly once. A cut on a record boundary (two bytes past
// it) whose first part's CRC checks out by chance happens about once in a
// million packets.
TEST(TrackerFramerProperty, TenMillionPacketsCutAnywhereStoreEveryRecordOnce)
{
    constexpr int kPackets = 10'000'000;
    std::mt19937_64 rng(20261213);
    TrackerFramer framer(kPw, 1);
    QByteArray p;
    QByteArray stored;  // the record bytes stored from the packet in hand
    long long lost = 0, twice = 0, bad = 0, rests = 0;
    auto drain = [&] {
        QByteArray out;
        for (;;) {
            const TrackerFramer::Status st = framer.next(&out);
            if (st == TrackerFramer::Status::NeedMore)
                return;
            if (st == TrackerFramer::Status::Bad) {
                ++bad;
                framer.clear();
                return;
            }
            qsizetype from = kTrackerHeaderSize;
            if (st == TrackerFramer::Status::Rest) {
                ++rests;
                from += (framer.takenBefore() - kTrackerMinPacket) / kTrackerRecordSize * kTrackerRecordSize;
            }
            const qsizetype records = (out.size() - kTrackerMinPacket) / kTrackerRecordSize;
            stored.append(out.constData() + from, kTrackerHeaderSize + records * kTrackerRecordSize - from);
        }
    };
    stored.reserve(4096);
    for (int n = 0; n < kPackets; ++n) {
        const int records = 1 + int(rng() % 4);
        p.resize(kTrackerHeaderSize + records * kTrackerRecordSize);
        for (qsizetype i = 0; i < p.size(); i += 8) {
            const quint64 r = rng();
            std::memcpy(p.data() + i, &r, size_t(std::min<qsizetype>(8, p.size() - i)));
        }
        p[0] = '$';
        p[11] = 1;
        p[12] = p[13] = p[14] = 0;
        const quint16 crc = tracker_crc(p.constData(), p.size(), kPw);
        p.append(char(crc >> 8));
        p.append(char(crc));
        const qsizetype cut = 1 + qsizetype(rng() % quint64(p.size() - 1));
        stored.resize(0);
        framer.append(p.constData(), cut);
        drain();
        framer.append(p.constData() + cut, p.size() - cut);
        drain();
        // The device goes on only when the packet was answered, so all of
        // its records are out by now.
        const qsizetype sent = records * kTrackerRecordSize;
        if (stored.size() == sent && std::memcmp(stored.constData(), p.constData() + kTrackerHeaderSize, size_t(sent)) == 0)
            continue;
        const QByteArray expected = p.mid(kTrackerHeaderSize, sent);
        // Records are random: each is told apart by its bytes.
        for (int k = 0; k < records; ++k) {
            const QByteArray rec = expected.mid(k * kTrackerRecordSize, kTrackerRecordSize);
            int times = 0;
            for (qsizetype at = 0; at + kTrackerRecordSize <= stored.size(); at += kTrackerRecordSize)
                times += stored.mid(at, kTrackerRecordSize) == rec;
            lost += times == 0;
            twice += times > 1;
        }
        framer.clear();
    }
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(twice, 0);
    EXPECT_EQ(bad, 0);
    EXPECT_GT(rests, 0);  // the chance cuts did happen
}

TEST(TrackerSessions, TextsOfASilentConnectionAndItsTimeOut)
{
    TrackerSessions s;
    s.add(1);
    ASSERT_TRUE(s.timerRunning());
    TrackerSessions::Step st;
    for (int i = 1; i <= 6; ++i)
        st = s.step();
    EXPECT_EQ(s.rows()[0].object, QStringLiteral("Неизвестно"));
    EXPECT_EQ(s.rows()[0].session, QStringLiteral("5сек."));
    s.step();
    EXPECT_EQ(s.rows()[0].session, QStringLiteral("Время:6Простой:6/60сек."));
    for (int i = 8; i <= 60; ++i) {
        st = s.step();
        ASSERT_TRUE(st.timedOut.isEmpty()) << i;
    }
    st = s.step();  // the 61st
    ASSERT_EQ(st.timedOut.size(), 1);
    EXPECT_EQ(st.timedOut[0], 1u);
    EXPECT_EQ(s.rows()[0].session, QStringLiteral("Время сессии истекло!"));
    // The close that the time-out caused ends the connection: the row keeps
    // saying why until the next step empties the table.
    s.ended(1);
    EXPECT_EQ(s.rows()[0].session, QStringLiteral("Время сессии истекло!"));
    st = s.step();
    EXPECT_TRUE(st.timerStopped);
    EXPECT_EQ(s.size(), 0);
    EXPECT_EQ(s.rows().size(), 1);  // one empty row
    EXPECT_TRUE(s.rows()[0].session.isEmpty());
}

TEST(TrackerSessions, PacketsKeepASessionAliveAndEndedSessionsSaySo)
{
    TrackerSessions s;
    s.add(1);
    s.add(2);
    for (int i = 0; i < 12; ++i)
        s.step();
    s.packetAccepted(1, 345);
    for (int i = 0; i < 7; ++i)
        s.step();
    EXPECT_EQ(s.rows()[0].object, QStringLiteral("345"));
    EXPECT_EQ(s.rows()[0].session, QStringLiteral("Время:18Простой:6/60сек."));
    s.ended(2);
    EXPECT_EQ(s.rows()[1].session, QStringLiteral("Сессия завершена..."));
    EXPECT_EQ(s.rows()[1].object, QStringLiteral("Неизвестно"));
    EXPECT_FALSE(s.isActive(2));
    s.step();
    EXPECT_TRUE(s.timerRunning());
    s.deactivate(1);
    EXPECT_TRUE(s.step().timerStopped);
}

// While a device stays connected, ended sessions keep saying how they
// ended for a while and then leave the table; never more than the limit of
// ended ones stays, the oldest going first.
TEST(TrackerSessions, EndedSessionsLeaveAfterAWhileAndAtMostTheLimitStays)
{
    TrackerSessions s(60, 5, /*endedKeptSeconds*/ 3, /*maxEndedKept*/ 4);
    s.add(1);  // the live device
    s.packetAccepted(1, 77);
    s.add(2);
    s.add(3);
    s.step();
    s.ended(2);
    for (int i = 0; i < 3; ++i) {
        s.step();
        s.packetAccepted(1, 77);
        ASSERT_EQ(s.size(), 3) << i;
        EXPECT_EQ(s.rows()[1].session, QStringLiteral("Сессия завершена...")) << i;
    }
    s.step();
    ASSERT_EQ(s.size(), 2);
    EXPECT_EQ(s.rows()[0].object, QStringLiteral("77"));
    EXPECT_EQ(s.rows()[1].object, QStringLiteral("Неизвестно"));  // connection 3, still open

    for (TrackerSessions::Connection c = 10; c < 1010; ++c) {
        s.add(c);
        s.ended(c);
        ASSERT_LE(s.size(), 2 + 4);
    }
    const TrackerSessionRows rows = s.rows();
    ASSERT_EQ(rows.size(), 6);
    EXPECT_TRUE(s.isActive(1));
    EXPECT_TRUE(s.isActive(3));
    EXPECT_EQ(rows[5].session, QStringLiteral("Сессия завершена..."));
}

// The changes the table reports rebuild its rows exactly, whatever comes
// and goes; a step with one live session and ended ones changes one row.
TEST(TrackerSessions, ReportedChangesRebuildTheRowsAndAStepSendsOnlyWhatChanged)
{
    TrackerSessions s(8, 2, 4, 5);
    TrackerSessionRows mirror;
    quint32 seed = 12345;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % quint32(n));
    };
    TrackerSessions::Connection lastId = 0;
    QVector<TrackerSessions::Connection> open;
    for (int round = 0; round < 400; ++round) {
        switch (next(5)) {
        case 0:
            s.add(++lastId);
            open.append(lastId);
            break;
        case 1:
            if (!open.isEmpty())
                s.ended(open.takeAt(next(int(open.size()))));
            break;
        case 2:
            if (!open.isEmpty())
                s.packetAccepted(open[next(int(open.size()))], 1 + next(500));
            break;
        case 3:
            if (!open.isEmpty())
                s.deactivate(open[next(int(open.size()))]);
            break;
        default:
            for (TrackerSessions::Connection c : s.step().timedOut)
                open.removeAll(c);
            break;
        }
        apply_session_changes(mirror, s.takeChanges());
        const TrackerSessionRows rows = s.rows();
        if (s.size() == 0)
            ASSERT_TRUE(mirror.isEmpty()) << round;
        else
            ASSERT_EQ(mirror, rows) << round;
    }

    TrackerSessions t;
    t.add(1);
    for (TrackerSessions::Connection c = 2; c < 40; ++c) {
        t.add(c);
        t.ended(c);
    }
    t.step();
    t.takeChanges();
    t.step();
    EXPECT_EQ(t.takeChanges().size(), 1) << "only the live session's age";
}

TEST(TrackerSessions, GridModelShowsTheRowsWithTheirHeaders)
{
    TrackerSessionsModel m;
    EXPECT_EQ(m.rowCount(), 1);  // one empty row
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Объект"));
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Сессия"));
    m.setRows({{QStringLiteral("345"), QStringLiteral("7сек.")}, {QStringLiteral("Неизвестно"), QStringLiteral("1сек.")}});
    ASSERT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.data(m.index(1, 0)).toString(), QStringLiteral("Неизвестно"));
    m.setRows({});
    EXPECT_EQ(m.rowCount(), 1);
    EXPECT_TRUE(m.data(m.index(0, 1)).toString().isEmpty());
}

}  // namespace
}  // namespace corvane
