// decode_packet: every packet kind, the drop rules on device records, the
// state carried through a download and the objects' live state.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "fake_objects.h"
#include "intake/device_record.h"
#include "intake/packet_decoder.h"
#include "record_builder.h"
#include "shell/daycount.h"
#include "tests/support/tracker_peer.h"

namespace corvane {
namespace CORVANE_TU {

using test::plain_record;
using test::set_position;

// Times are day counts with the time of day as a fraction. 18:00 local with the offset of -3/24
// gives 15:00 in stored time, so kNow + kTz is the moment to which record times are compared.
const double kNow = EncodeDate(2024, 3, 15) + EncodeTime(18, 0, 0, 0);  // local
const double kTz = -3.0 / 24;                                           // stored = local - 3 h

// Holds all that decode_packet works on: the rows, the download state, the known objects and the
// window for rejected records. Nothing is reset between calls within one test, so row counts and
// resultCounter add up over the packets unless a test clears them.
class PacketDecoderTest : public ::testing::Test {
protected:
    PacketDecoderTest()
    {
        // Reads the clock member at each call, so a test can move the time or put in another
        // function, as the Service5 test does.
        ctx.now = [this] { return clock; };
        ctx.tzOffset = kTz;
        ctx.objects = &objects;
        ctx.messLogOn = true;
        ctx.addtotable = &window;
    }

    // Takes the packet by value, so descrambling touches only the copy. decodeInPlace is for the
    // test that looks at the bytes written back.
    void decode(QByteArray packet) { decode_packet(packet, rows, state, ctx); }
    void decodeInPlace(QByteArray& packet) { decode_packet(packet, rows, state, ctx); }

    // Two header bytes and then 16 bytes for each record. There is no device number in it, so the
    // object of the rows has to come from state.objectId.
    static QByteArray packet16(const std::vector<DeviceRecordBytes>& records)
    {
        QByteArray p("$\x01", 2);
        for (const auto& r : records) {
            const auto b = record_to16(r);
            p.append(reinterpret_cast<const char*>(b.data()), 16);
        }
        return p;
    }

    static QByteArray packet17(int device, const std::vector<DeviceRecordBytes>& records, int kind = 5)
    {
        test::TrackerPacketFields fields;
        fields.kind = kind;
        fields.device = quint16(device);
        return test::build_tracker_packet(fields, records);
    }

    // Builds a position record for a stored time, in whole seconds since the milliseconds are not
    // passed on. latMin lets a test make records that differ in more than their time.
    static DeviceRecordBytes position(double t, int latMin = 30, bool starter = false)
    {
        int y, mo, d, h, mi, s, ms;
        DecodeDate(t, y, mo, d);
        DecodeTime(t, h, mi, s, ms);
        DeviceRecordBytes r = plain_record(1, y, mo, d, h, mi, s);
        set_position(r, 55, latMin, 0, false, 37, 0, 0, false, 10, 100, 6, starter);
        return r;
    }

    double clock = kNow;
    test::FakeObjects objects;
    IntakeContext ctx;
    PendingRows rows;
    DownloadState state;
    mess_auto_array window;
};

const std::uint8_t kExample16[16] = {0x2f, 0x0c, 0x22, 0xf8, 0x18, 0xb7, 0x6d, 0x0c,
                                     0x25, 0x65, 0x32, 0x14, 0x00, 0x96, 0x00, 0x00};

TEST_F(PacketDecoderTest, TheExampleRecordAfterDollarOne)
{
    // A 16-byte packet names no device, so this id must be set before decoding and comes back as
    // id_obj of the row.
    state.objectId = 77;
    QByteArray p("$\x01", 2);
    p.append(reinterpret_cast<const char*>(kExample16), 16);
    ASSERT_EQ(p.size(), 18);
    EXPECT_EQ(packet_kind(p), PacketKind::Records16);
    decode(p);
    ASSERT_EQ(rows.size(), 1);
    const pending_row& r = rows[0];
    EXPECT_EQ(r.id_obj, QStringLiteral("77"));
    EXPECT_EQ(r.date, QStringLiteral("2024-03-15"));
    EXPECT_EQ(r.time, QStringLiteral("12:34:56"));
    EXPECT_EQ(r.lat, QStringLiteral("55.752"));
    EXPECT_EQ(r.lon, QStringLiteral("37.625"));
    EXPECT_EQ(r.speed, QStringLiteral("20"));
    EXPECT_EQ(r.height, QStringLiteral("150"));
    EXPECT_EQ(r.satellite, QStringLiteral("5"));
    EXPECT_EQ(r.starter, QStringLiteral("1"));
    EXPECT_EQ(r.online, QStringLiteral("0"));
    EXPECT_EQ(r.message, QStringLiteral("255"));
    EXPECT_EQ(state.resultCounter, 1);
    // The 16-byte record is plain: the packet is not changed.
    EXPECT_EQ(QByteArray(p.constData() + 2, 16), QByteArray(reinterpret_cast<const char*>(kExample16), 16));
}

TEST_F(PacketDecoderTest, SixteenByteRecordsCarryOnlineAndSimAndPartialRecordsAreIgnored)
{
    state.objectId = 5;
    // A tenth of a day is 2 h 24 min, which puts the record at 12:36 stored time, well before the
    // 15:00 of the clock.
    DeviceRecordBytes a = position(kNow + kTz - 0.1);
    a[4] |= 0x80;  // online
    a[9] |= 0x80;  // SIM 1
    QByteArray p = packet16({a});
    // The packet now has 2 + 16 + 3 = 21 bytes. The three at the end do not fill a record and must
    // not give a row.
    p.append("\x01\x02\x03", 3);  // part of a record
    decode(p);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].online, QStringLiteral("1"));
    EXPECT_EQ(rows[0].sim, QStringLiteral("1"));
    // A later event of a 17-byte packet carries the SIM flag of the download.
    DeviceRecordBytes ev = plain_record(0, 2024, 3, 15, 10, 0, 0);
    // In an event record byte 9 holds the event code, which becomes the message of the row. With
    // no position in the record, the coordinates are set to 255.
    ev[9] = 113;
    decode(packet17(5, {ev}));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].sim, QStringLiteral("1"));
    EXPECT_EQ(rows[1].message, QStringLiteral("113"));
    EXPECT_EQ(rows[1].lat, QStringLiteral("255"));
}

TEST_F(PacketDecoderTest, SeventeenByteRecordsAreDescrambledInThePacketAndOnlyWholeOnesCount)
{
    std::vector<DeviceRecordBytes> recs;
    // The records are one second and one minute of latitude apart, so the rule against repeated
    // records does not drop any of them.
    for (int i = 0; i < 3; ++i)
        recs.push_back(position(kNow + kTz - 0.1 + i / 86400.0, 10 + i));
    QByteArray p = packet17(300, recs, 6);
    // The frame takes 22 bytes, 20 of them before the first record, and the three records take 51,
    // which makes 73.
    ASSERT_EQ(p.size(), 22 + 17 * 3);
    // Ten more bytes are less than the 17 of a record, so the count has to stay at three.
    p.append(QByteArray(10, '\x55'));
    decodeInPlace(p);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(state.resultCounter, 3);
    for (const pending_row& r : rows) {
        EXPECT_EQ(r.id_obj, QStringLiteral("300"));
        EXPECT_EQ(r.online, QStringLiteral("0"));
    }
    // The plain bytes (without the selector) were written back.
    EXPECT_EQ(std::memcmp(p.constData() + 20, recs[0].data(), 14), 0);
}

TEST_F(PacketDecoderTest, RejectedRecordsGoToTheWindowOnlyWhileItTakesEntries)
{
    const DeviceRecordBytes r = position(kNow + kTz - 0.1);
    // The second copy matches the first, so it gives no row but an entry in the window. That entry
    // carries the local receive time, not the stored time.
    decode(packet17(9, {r, r}));
    ASSERT_EQ(rows.size(), 1);
    ASSERT_EQ(window.size(), 1);
    EXPECT_EQ(window[0].text, QStringLiteral("!!!Invalid: exists message"));
    EXPECT_EQ(window[0].idObj, 9);
    EXPECT_EQ(window[0].recvTime, kNow);

    window.clear();
    ctx.messLogOn = false;
    // The limit lies one hour ahead of the stored present. With 15:00 as now, 16:01 is rejected
    // and 15:59 is accepted.
    DeviceRecordBytes late = position(kNow + kTz + 61.0 / 1440);
    DeviceRecordBytes fine = position(kNow + kTz + 59.0 / 1440, 44);
    DeviceRecordBytes bad = plain_record(2, 2024, 2, 30, 0, 0, 0);
    // With messLogOn off the late and the bad record are dropped without an entry. Only fine adds
    // a row, which makes two with the one from the first packet.
    decode(packet17(9, {late, fine, bad}));
    EXPECT_EQ(rows.size(), 2);
    EXPECT_TRUE(window.isEmpty());
    ctx.messLogOn = true;
    // Neither record was stored before, so each is rejected for its own reason and not as a
    // repeat. The 30th of February in a record of kind 2 is reported as a fuel error rather than a
    // bad time.
    decode(packet17(9, {late, bad}));
    ASSERT_EQ(window.size(), 2);
    EXPECT_EQ(window[0].text, QStringLiteral("!!!Invalid: bad time"));
    EXPECT_EQ(window[1].text, QStringLiteral("!!!Invalid: fuel zond"));
}

TEST_F(PacketDecoderTest, ModeSixKeepsRepeatsUnlessDecodedInTheSameMillisecond)
{
    ctx.dataSource = DataSource::Service5;
    const DeviceRecordBytes r = position(kNow + kTz - 0.1);
    // For this data source the receive time takes part in the comparison. Both copies get the same
    // one here, so the second is dropped, and without an entry in the window.
    decode(packet17(4, {r, r}));  // the clock stands still: same receive time
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(state.resultCounter, 1);
    EXPECT_TRUE(rows[0].time.startsWith(rows[0].date + QLatin1Char(' ')));
    // The time column holds date and time together: 10 characters, a blank and 8 more.
    EXPECT_EQ(rows[0].time.size(), 19);

    // Two copies now get different receive times, so both are kept and the rows grow from one to
    // three.
    ctx.now = [this] { return clock += 0.001 / 86400; };  // a millisecond per reading
    decode(packet17(4, {r, r}));
    EXPECT_EQ(rows.size(), 3);
    EXPECT_TRUE(window.isEmpty());
}

// Layout: the two marker bytes, the device number with the high byte first, a zero, the record
// count, the records, the count again and two zeros. Device 260 becomes 01 04. The repeated count
// therefore stands three bytes before the end, where a later test changes it.
QByteArray var_packet(int device, const QByteArray& records, int n)
{
    QByteArray p("$\x07", 2);
    p.append(char(device >> 8));
    p.append(char(device));
    p.append('\0');
    p.append(char(n));
    p.append(records);
    p.append(char(n));
    p.append("\0\0", 2);
    return p;
}

// Writes the high byte first by shifting, so the result does not depend on the byte order of the
// machine. The cast to char keeps the lowest eight bits of each shifted value.
QByteArray be32(quint32 v)
{
    QByteArray b;
    for (int s = 24; s >= 0; s -= 8)
        b.append(char(v >> s));
    return b;
}

// Copies the bits of the float instead of converting its value: 55.5 becomes 42 5E 00 00.
QByteArray befloat(float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, 4);
    return be32(bits);
}

// One record: time word, flags, navigation block (lat, lon, height, speed, sats).
QByteArray var_record(quint32 seconds, bool alarm, float lat, float lon, int speedKmh, int sats, bool nav = true)
{
    // The top bit of the time word is the alarm, the other 31 bits are seconds since the start of
    // 2007. A record with a navigation block has 4 + 1 + 17 + 9 = 31 bytes, one without it 14.
    QByteArray r = be32((alarm ? 0x80000000u : 0u) | seconds);
    r.append(char(nav ? 0x01 | 0x02 : 0x02));  // navigation block, one extension block
    if (nav) {
        r.append(char(0x01 | 0x02 | 0x08 | 0x10 | 0x20));
        r.append(befloat(lat));
        r.append(befloat(lon));
        r.append("\x01\x2c", 2);  // height 300
        r.append(char(speedKmh));
        r.append(char(sats));
        r.append("\0\0\0\0", 4);
    }
    // extension block: 3 items (type 1, 1 byte), (type 5, 4 bytes), (type 9, none)
    r.append("\x03\x01\x07\x05\x01\x02\x03\x04\x09", 9);
    return r;
}

TEST_F(PacketDecoderTest, VarPacketAlarmAndPositionRows)
{
    auto& o = objects.add(260);
    o.carPictureSet = 12;
    // 536112000 seconds fit into the 31 bits below the alarm bit and give a day late in 2023,
    // before the clock of the fixture.
    const quint32 t = 17u * 365 * 86400;  // some moment after 2007
    QByteArray recs = var_record(t, true, 55.5f, 37.25f, 100, 7) + var_record(t + 60, true, 55.5f, 37.25f, 0, 2)
        + var_record(t + 120, false, 0, 0, 0, 0, false);
    decode(var_packet(260, recs, 3));
    // Three records give four rows: two for the alarm with a position, one for the alarm without
    // enough satellites and one for the plain record. resultCounter counts the records, not the
    // rows.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(state.resultCounter, 3);
    // alarm with position: the position and the alarm
    EXPECT_EQ(rows[0].message, QStringLiteral("255"));
    EXPECT_EQ(rows[0].speed, QStringLiteral("54"));  // 100 km/h in knots
    EXPECT_EQ(rows[0].height, QStringLiteral("300"));
    EXPECT_EQ(rows[0].lat, QStringLiteral("55.5"));
    EXPECT_EQ(rows[0].satellite, QStringLiteral("7"));
    EXPECT_EQ(rows[0].angle, QStringLiteral("0"));
    EXPECT_EQ(rows[0].starter, QStringLiteral("0"));
    EXPECT_EQ(rows[1].message, QStringLiteral("91"));
    // The alarm row beside a position has zeros in its position columns, not the 255 used for a
    // missing position.
    EXPECT_EQ(rows[1].lat, QStringLiteral("0"));
    EXPECT_EQ(rows[1].height, QStringLiteral("0"));
    EXPECT_EQ(rows[1].msgTime, rows[0].msgTime);
    EXPECT_DOUBLE_EQ(rows[0].msgTime, EncodeDate(2007, 1, 1) + t / 86400.0);
    // alarm with 2 satellites: one row 91, satellites 0
    EXPECT_EQ(rows[2].message, QStringLiteral("91"));
    EXPECT_EQ(rows[2].satellite, QStringLiteral("0"));
    EXPECT_EQ(rows[2].starter, QStringLiteral("1"));  // picture set 12 standing
    // no navigation block: the values of the record before (2 satellites)
    EXPECT_EQ(rows[3].message, QStringLiteral("118"));
    EXPECT_EQ(rows[3].lat, QStringLiteral("55.5"));
    // the live position comes from the first record only
    EXPECT_DOUBLE_EQ(objects.list[0].live.pos.date + objects.list[0].live.pos.time, rows[0].msgTime);
    // The later records have newer times but no valid position, so the 7 satellites of the first
    // one stay.
    EXPECT_EQ(objects.list[0].live.pos.satellite, 7);
}

TEST_F(PacketDecoderTest, VarPacketCoordinatesThatAreNoNumberAreNoPosition)
{
    // Only the latitude is not a number, yet the valid longitude is given up with it, and the five
    // satellites do not save the position. The row itself is kept with message 118.
    decode(var_packet(1, var_record(1000, false, std::numeric_limits<float>::quiet_NaN(), 37.25f, 10, 5), 1));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].message, QStringLiteral("118"));
    EXPECT_EQ(rows[0].lat, QStringLiteral("255"));
    EXPECT_EQ(rows[0].lon, QStringLiteral("255"));
}

TEST_F(PacketDecoderTest, VarPacketWithAWrongRepeatedCountOrCutShortYieldsNothingMore)
{
    const QByteArray rec = var_record(1000, false, 55.5f, 37.25f, 10, 5);
    QByteArray p = var_packet(1, rec, 1);
    // The count after the records now says 2 against the 1 in the header. The mismatch rejects the
    // whole packet, including its intact record.
    p[p.size() - 3] = 2;
    decode(p);
    EXPECT_TRUE(rows.isEmpty());
    // The count promises two records, only one is there.
    QByteArray cut = var_packet(1, rec, 2);
    decode(cut);
    EXPECT_EQ(rows.size(), 1);
    // A navigation block running past the end.
    decode(var_packet(1, rec.left(12), 1));
    EXPECT_EQ(rows.size(), 1);
}

// Puts three bytes before the text and two zeros after it. The lengths are given explicitly
// because a zero byte would otherwise end the literal.
QByteArray text_packet(const QByteArray& text) { return QByteArray("\x01\x02\x03", 3) + text + QByteArray("\0\0", 2); }

TEST_F(PacketDecoderTest, DollarTextLinesInEveryPacket)
{
    objects.add(11, QStringLiteral("861234"));
    // Coordinates are a hemisphere letter, degrees and minutes: 3737.5 is 37 + 37.5/60 = 37.625
    // and 5545.12 is 55 + 45.12/60 = 55.752. The second field of the date and time pair is taken
    // as stored time, without an offset.
    const QByteArray line = "$861234,A,x,150324,123456,E03737.5000,N5545.1200,150.4,20.5,x,07*AB!";
    ASSERT_EQ(packet_kind(text_packet(line)), PacketKind::TextDollar);
    decode(text_packet(line));
    // The rule against repeated records does not apply to these lines, so the same text gives a
    // second row.
    decode(text_packet(line));  // again: no CR LF inside, still one line
    ASSERT_EQ(rows.size(), 2);
    const pending_row& r = rows[0];
    EXPECT_EQ(r.id_obj, QStringLiteral("11"));
    EXPECT_EQ(r.date, QStringLiteral("2024-03-15"));
    EXPECT_EQ(r.time, QStringLiteral("12:34:56"));
    EXPECT_EQ(r.lon, QStringLiteral("37.625"));
    EXPECT_EQ(r.lat, QStringLiteral("55.752"));
    EXPECT_EQ(r.height, QStringLiteral("150"));
    EXPECT_EQ(r.speed, QStringLiteral("20"));  // 20.5 goes to the even neighbour
    EXPECT_EQ(r.satellite, QStringLiteral("7"));
    EXPECT_EQ(r.message, QStringLiteral("255"));
    EXPECT_EQ(state.resultCounter, 2);
    EXPECT_DOUBLE_EQ(objects.list[0].live.pos.lat, 55.752);

    // Two lines, one of an unknown device and one without satellites.
    rows.clear();
    // The line of device 999 gives no row but is counted, which is why resultCounter goes from 2
    // to 4. The other line has 00 satellites and gets message 118, but keeps its coordinates,
    // negative for W and S.
    const QByteArray two = "$999,A,x,150324,123456,E03737.5,N5545.12,1,2,x,07\r\n"
                           "$861234,A,x,150324,123457,W03737.5,S5545.12,1,2,x,00*AB!";
    decode(text_packet(two));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].message, QStringLiteral("118"));
    EXPECT_EQ(rows[0].lon, QStringLiteral("-37.625"));
    EXPECT_EQ(rows[0].lat, QStringLiteral("-55.752"));
    EXPECT_EQ(state.resultCounter, 4);
}

TEST_F(PacketDecoderTest, GsTextKinds)
{
    objects.add(12, QStringLiteral("354"));
    // kind "r": alarm in field 4, date and time in fields 7 and 8
    const QByteArray r = "GSr,354,x,x,1,x,x,150324,101010,E03737.5,N5545.12,10,30,270,9,0*AB!";
    decode(text_packet(r));
    // The 1 in field 4 adds an alarm row with message 91 after the position row.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].message, QStringLiteral("255"));
    EXPECT_EQ(rows[0].angle, QStringLiteral("270"));
    EXPECT_EQ(rows[0].time, QStringLiteral("10:10:10"));
    EXPECT_EQ(rows[1].message, QStringLiteral("91"));
    // kind "h": no time of its own; stamped with now in stored time
    rows.clear();
    const QByteArray h = "GSh,354,0,x,x,x,x,x,x,E03737.5,N5545.12,10,30,5,9,0*AB!";
    decode(text_packet(h));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(rows[0].msgTime, kNow + kTz);
    // kind "d" with a date that does not parse: time 0, no position
    rows.clear();
    // The kind d has its date and time in fields 5 and 6. Nine satellites and good coordinates do
    // not help when the date cannot be read.
    const QByteArray d = "GSd,354,x,x,0,xx0324,101010,x,x,E03737.5,N5545.12,10,30,5,9,0*AB!";
    decode(text_packet(d));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].message, QStringLiteral("118"));
    EXPECT_EQ(rows[0].msgTime, 0);
    // One for each of the three lines, although the alarm line gave two rows.
    EXPECT_EQ(state.resultCounter, 3);
}

TEST_F(PacketDecoderTest, SensorOnThenStarterPositionAddsASensorOffRow)
{
    objects.add(21);
    LiveObjectState& live = objects.list[0].live;
    // One hour before the stored present, so 14:00. The sensor event follows at 14:10 and the
    // position with the starter at 14:30.
    const double t0 = kNow + kTz - 1.0 / 24;
    decode(packet17(21, {position(t0)}));
    ASSERT_DOUBLE_EQ(live.pos.date + live.pos.time, t0);

    DeviceRecordBytes on = plain_record(0, 2024, 3, 15, 14, 10, 0);
    on[9] = 106;
    // Byte 10 of the event comes back in the speed column of the sensor-off row below, so the live
    // state has to remember it between packets.
    on[10] = 3;
    decode(packet17(21, {on}));
    EXPECT_TRUE(live.objectBusy);

    const double t1 = kNow + kTz - 0.5 / 24;
    decode(packet17(21, {position(t1, 40, true)}));
    // The two positions, the sensor-on event and the added sensor-off row, which comes after the
    // position that caused it.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_FALSE(live.objectBusy);
    const pending_row& off = rows[3];
    EXPECT_EQ(off.message, QStringLiteral("107"));
    EXPECT_EQ(off.speed, QStringLiteral("3"));
    EXPECT_EQ(off.lat, QStringLiteral("255"));
    EXPECT_EQ(off.sim, QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(off.msgTime, t0);  // the position before
    EXPECT_EQ(state.resultCounter, 3);  // the sensor-off row is not counted
    EXPECT_DOUBLE_EQ(live.pos.date + live.pos.time, t1);
    EXPECT_EQ(live.pos.starter, 1);
}

TEST_F(PacketDecoderTest, OlderRecordsLeaveTheLiveStateAlone)
{
    objects.add(22);
    const double t0 = kNow + kTz - 1.0 / 24;
    decode(packet17(22, {position(t0, 30)}));
    // 0.01 day is 14 min 24 s earlier. The row is still stored, but a live position is replaced
    // only by a newer one.
    decode(packet17(22, {position(t0 - 0.01, 31)}));
    EXPECT_EQ(rows.size(), 2);
    EXPECT_DOUBLE_EQ(objects.list[0].live.pos.date + objects.list[0].live.pos.time, t0);
}

// Byte 5 selects the layout, with low bytes first in both. Kind 6 has 24 bits from byte 7 and 32
// bits from byte 10; other kinds have 16 bits from byte 7. The minute keeps the records of one
// test apart.
DeviceRecordBytes sensor(int kind, qint64 value, qint64 satellite = 0, int minute = 0)
{
    DeviceRecordBytes r = plain_record(2, 2024, 3, 15, 12, minute, 0);
    r[5] = std::uint8_t(kind);
    if (kind == 6) {
        for (int i = 0; i < 3; ++i)
            r[7 + i] = std::uint8_t(satellite >> (8 * i));
        for (int i = 0; i < 4; ++i)
            r[10 + i] = std::uint8_t(value >> (8 * i));
    } else {
        r[7] = std::uint8_t(value);
        r[8] = std::uint8_t(value >> 8);
    }
    return r;
}

TEST_F(PacketDecoderTest, FuelSensorsSetTheLiveLevels)
{
    objects.add(23);
    LiveObjectState& live = objects.list[0].live;
    // 415 is in tenths, and the level is cut to 41, not rounded.
    decode(packet17(23, {sensor(4, 415, 0, 1)}));
    EXPECT_EQ(live.fuelNow1, 41);
    EXPECT_GT(live.fuelNowTime, 0);
    // The two bytes FF FF are read as a signed number.
    decode(packet17(23, {sensor(4, 0xFFFF, 0, 2)}));  // -1: no reading
    EXPECT_EQ(live.fuelNow1, -1);
    decode(packet17(23, {sensor(6, (2000 << 16) | 600, (500 << 8) | 0x20, 3)}));
    EXPECT_EQ(live.fuelNow1, 60);
    EXPECT_EQ(live.fuelNow2, 100);
    EXPECT_EQ(live.fuelNowTime, 0);
    ASSERT_EQ(rows.size(), 3);
    // All 24 bits reach the satellite column: 500 * 256 + 32 = 128032.
    EXPECT_EQ(rows[2].satellite, QString::number((500 << 8) | 0x20));
}

TEST_F(PacketDecoderTest, UnknownObjectsStillGetRowsAndJunkYieldsNothing)
{
    // Device 999 is not among the objects, and a binary packet still gives its row, while a text
    // line of an unknown device does not.
    decode(packet17(999, {position(kNow + kTz - 0.2)}));
    EXPECT_EQ(rows.size(), 1);
    // Each entry is too short or has no usable content. Lengths are passed where the bytes include
    // a zero or a control byte. The literal in the last entry is split because the hex escape
    // would otherwise take in the letters abc.
    const QByteArray junk[] = {QByteArray(), QByteArray("$"), QByteArray("$\x05", 2), QByteArray("abc"),
                               QByteArray("\0\0\0$**!!", 8), QByteArray("$\x07\0\x01\0\x05", 6),
                               QByteArray("\0\0\0GS*!", 7), QByteArray("$\x01" "abc", 5)};
    for (const QByteArray& j : junk)
        decode(j);
    EXPECT_EQ(rows.size(), 1);
}

}  // namespace
}  // namespace corvane
