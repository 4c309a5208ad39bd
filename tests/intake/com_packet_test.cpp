// The COM device's packet assembly and its record decoding with this
// path's differences from the downloads' decoder.
#include "intake/com_packet.h"
#include "intake/day_time.h"
#include "shell/language.h"
#include "shell/numtext.h"
#include "tests/intake/fake_objects.h"
#include "tests/intake/record_builder.h"

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

using Result = ComPacketFramer::Result;

// These tests feed hand-built device records through the COM path with no port or database. The
// framer turns arriving bytes into an 18-byte packet. The decoder turns its 16-byte record into
// fields, and from those come a database row, the object's live state and the window's line. The
// helpers position() and at() share one date, 2026-12-12, and most row cases take 12:00 as now, so
// the hour alone decides whether a record is past or ahead.
ComRecord position(int type, int hour)
{
    DeviceRecordBytes r = test::plain_record(type, 2026, 12, 12, hour, 0, 0);
    // 55 degrees 30 minutes reads back as 55.5 and 37 degrees 30 minutes as 37.5. The closing true
    // shows as key=Off in the window's line.
    test::set_position(r, 55, 30, 0, false, 37, 30, 0, false, 12, 150, 5, true);
    return record_to16(r);
}

// The result counts in days, so an hour is 1.0 / 24; offsets elsewhere in these tests are written
// that way.
double at(int hour)
{
    double t = 0;
    encode_day_time(2026, 12, 12, hour, 0, 0, &t);
    return t;
}

TEST(ComPacketFramer, AssemblesOnlyExactlyEighteenBytesWithTheirCrc)
{
    const QByteArray p = com_packet(position(1, 10));
    ASSERT_EQ(p.size(), 18);
    QByteArray wrong = p;
    // Byte 16 is the first after the 16 record bytes, so one flipped bit spoils the check value
    // and leaves the record intact.
    wrong[16] = char(wrong[16] ^ 1);
    struct Case {
        const char* name;
        QList<QByteArray> events;
        QList<Result> results;
    } cases[] = {
        {"whole", {p}, {Result::Packet}},
        {"17 + 1", {p.left(17), p.mid(17)}, {Result::Partial, Result::Packet}},
        {"byte by byte", {}, {}},
        {"19 bytes", {p + "x"}, {Result::Overflow}},
        {"17 + 2", {p.left(17), p.mid(17) + "x"}, {Result::Partial, Result::Overflow}},
        {"wrong CRC", {wrong}, {Result::BadCrc}},
        {"after an overflow", {p + "x", p}, {Result::Overflow, Result::Packet}},
    };
    // This fills the "byte by byte" case, which must therefore stay third in the table: seventeen
    // Partial results, then Packet on the last byte.
    for (int i = 0; i < 18; ++i) {
        cases[2].events << p.mid(i, 1);
        cases[2].results << (i < 17 ? Result::Partial : Result::Packet);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One framer takes all events of a case, so bytes kept from one event count towards the
        // next: 17 and then 2 make 19, an overflow.
        ComPacketFramer f;
        for (qsizetype i = 0; i < c.events.size(); ++i)
            EXPECT_EQ(f.feed(c.events[i]), c.results[i]) << i;
        // Whatever ended the case, packet, overflow or bad CRC, no byte may be left over, or the
        // next packet would start out of step.
        EXPECT_EQ(f.buffered(), 0);
        if (c.results.last() == Result::Packet)
            EXPECT_EQ(f.record(), position(1, 10));
    }
}

TEST(ComRecord, PositionsCarryNoCourseSystemOnlineOrSim)
{
    ComRecord r = position(1, 10);
    r[9] |= 0x80;  // a SIM flag this path does not read
    r[4] |= 0x80;  // an online flag it does not read either; the year keeps its 7 bits
    const DecodedRecord d = decode_com_record(r);
    ASSERT_TRUE(d.valid);
    // The extra bit in byte 4 must not leak into the year, which would move the moment.
    EXPECT_EQ(d.moment(), at(10));
    EXPECT_EQ(d.angle, 0);
    EXPECT_EQ(d.system, 0);
    EXPECT_EQ(d.online, 0);
    EXPECT_EQ(d.sim, 0);
    const auto row = com_row(d, 42, at(12), 0);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->angle, QStringLiteral("0"));
    EXPECT_EQ(row->online, QStringLiteral("0"));
    EXPECT_EQ(row->date, QStringLiteral("2026-12-12"));
}

TEST(ComRecord, TheExtendedPositionReadsItsLastTwoBytes)
{
    ComRecord r = position(3, 10);
    r[14] = 0x75;
    r[15] = 0x10;
    const DecodedRecord d = decode_com_record(r);
    // Byte 14 is 0x75: its upper half gives 7 satellites, its lowest bit is the ninth bit of the
    // angle, and the bits between give system 2. With byte 15 the angle is 256 + 16 = 272.
    EXPECT_EQ(d.satellite, 7);
    EXPECT_EQ(d.system, 2);
    EXPECT_EQ(d.angle, 272);
}

TEST(ComRecord, SensorKindsOneToSixOnly)
{
    struct Case {
        int kind;
        qint64 speed, satellite;
    } cases[] = {
        {1, 0x04030201, 0},
        {4, 0x0201, 0},
        {6, 0x0d0c0b0a, 0x090807},
        {7, 0, 0},
        {9, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        DeviceRecordBytes b = test::plain_record(2, 2026, 12, 12, 10, 0, 0);
        b[5] = std::uint8_t(c.kind);
        b[6] = 3;
        for (int i = 7; i <= 13; ++i)
            b[i] = std::uint8_t(i - 6);
        // For kind 6 both numbers are read low byte first: bytes 10 to 13 become 0x0d0c0b0a and
        // bytes 7 to 9 become 0x090807.
        b[10] = 0x0a, b[11] = 0x0b, b[12] = 0x0c, b[13] = 0x0d;
        b[7] = 0x07, b[8] = 0x08, b[9] = 0x09;
        if (c.kind == 1)
            b[7] = 1, b[8] = 2, b[9] = 3, b[10] = 4;
        if (c.kind == 4)
            b[7] = 1, b[8] = 2;
        const DecodedRecord d = decode_com_record(record_to16(b));
        // The kind and byte 6 come through even for kinds 7 and 9, whose readings stay 0.
        EXPECT_EQ(d.message, c.kind);
        EXPECT_EQ(d.height, 3);
        EXPECT_EQ(d.speed, c.speed);
        EXPECT_EQ(d.satellite, c.satellite);
    }
}

TEST(ComRecord, DroppedRecordsMakeNoRow)
{
    QString why;
    EXPECT_FALSE(com_row(decode_com_record(position(1, 14)), 42, at(12), 0, &why));  // two hours ahead
    EXPECT_EQ(why, QStringLiteral("bad time"));
    ComRecord bad = position(1, 10);
    // December is 12, binary 1100; setting the top two bits of both bytes makes it 1111.
    bad[2] |= 0xc0;
    bad[3] |= 0xc0;  // month 15
    EXPECT_FALSE(com_row(decode_com_record(bad), 42, at(12), 0, &why));
    EXPECT_EQ(why, QStringLiteral("SAT"));
    // An hour ahead with the time zone taken into account is still kept.
    EXPECT_TRUE(com_row(decode_com_record(position(1, 14)), 42, at(12), 2.0 / 24));
}

TEST(ComLiveState, OnlyLaterPositionsMoveTheObjectAndEventsChangeNothing)
{
    test::FakeObjects objects;
    objects.add(42);
    LiveObjectState& live = objects.list[0].live;
    com_live_state(objects, 0, decode_com_record(position(1, 10)), 42);
    EXPECT_EQ(live.pos.moment(), at(10));
    EXPECT_EQ(live.pos.online, 0);
    EXPECT_EQ(live.pos.contr, QStringLiteral("NOP"));
    // An older position is stored elsewhere but leaves the last position.
    com_live_state(objects, 0, decode_com_record(position(1, 9)), 42);
    EXPECT_EQ(live.pos.moment(), at(10));
    // The event is an hour later than the stored position, so its time alone would not keep it
    // from changing the state.
    DeviceRecordBytes event = test::plain_record(0, 2026, 12, 12, 11, 0, 0);
    event[9] = 106;
    const LiveObjectState before = live;
    com_live_state(objects, 0, decode_com_record(record_to16(event)), 42);
    EXPECT_EQ(live.pos, before.pos);
    EXPECT_EQ(live.objectBusy, before.objectBusy);
}

TEST(ComLiveState, AKindSixSensorSetsBothTanksAndShowsBothLevels)
{
    DeviceRecordBytes b = test::plain_record(2, 2026, 12, 12, 10, 0, 0);
    b[5] = 6;
    b[7] = 0x20;  // flags: tank 2 present
    b[8] = 0x00, b[9] = 0x01;  // supply voltage reading 256
    b[10] = 2, b[11] = 0, b[12] = 3, b[13] = 0;  // tank 1 raw 2, tank 2 raw 3
    const DecodedRecord d = decode_com_record(record_to16(b));
    test::FakeObjects objects;
    objects.add(42);
    objects.list[0].live.fuelNowTime = 0;
    com_live_state(objects, 0, d, 42);
    EXPECT_EQ(objects.list[0].live.fuelNow1, 0);  // 2 / 10
    EXPECT_EQ(objects.list[0].live.fuelNow2, 0);  // 3 / 20
    const auto row = com_row(d, 42, at(12), 0);
    ASSERT_TRUE(row);
    // The window shows the raw levels 2 and 3, while the live state above holds them after
    // whole-number division.
    const QString text = com_window_text(*row, &objects);
    EXPECT_TRUE(text.startsWith(QStringLiteral(" Уровень топлива в баке:2 / 3у.е.") + restr(840)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(restr(841) + QStringLiteral(" (Offline)"))) << text.toStdString();
}

TEST(ComWindow, TheMessageTimeIsLocalWithoutTheDaylightCorrection)
{
    const auto row = com_row(decode_com_record(position(3, 10)), 42, at(12), 0);
    ASSERT_TRUE(row);
    // Three hours are taken off, so 10:00 becomes 07:00. No object list is needed for a position's
    // text.
    const mess_auto e = com_window_entry(*row, 3.0 / 24, nullptr);
    EXPECT_DOUBLE_EQ(e.msgTime, at(10) - 3.0 / 24);
    EXPECT_EQ(e.idObj, 42);
    // The builder's 5 satellites do not appear: a type 3 record takes satellites, system and angle
    // from its last two bytes.
    EXPECT_EQ(e.text, QStringLiteral(" N55.5 E37.5 alt=150 sp=12 sat=0 sys=0 ang=0 key=Off (Offline)"));
}

}  // namespace
}  // namespace corvane
