// Bit helpers, record scrambling and the decoding of single device records.
#include <gtest/gtest.h>

#include "intake/bits.h"
#include "intake/descramble.h"
#include "intake/device_record.h"
#include "intake/record_key_table.h"
#include "record_builder.h"
#include "shell/daycount.h"

namespace corvane {
namespace CORVANE_TU {

using test::plain_record;
using test::set_position;

// Checks the path from raw tracker bytes to a DecodedRecord, bottom up: single-bit helpers, the
// selector-driven key and its XOR over a 17-byte record, then the decoder. The decoding tests
// start from a record in the clear, mostly from plain_record, overwrite the bytes of interest and
// decode it. The record's type decides how the bytes after the moment are read, and the flag given
// to decode_device_record tells whether the record came in the 16-byte form.
TEST(Bits, TestSetClearIncludingOutOfRangeBits)
{
    struct Case {
        std::uint8_t value, bit;
        bool test;
        std::uint8_t set, clear;
    };
    // A bit number past 7 names no bit of the byte: the test is false, and set and clear give the
    // value back unchanged.
    const Case cases[] = {
        {0x00, 0, false, 0x01, 0x00}, {0x01, 0, true, 0x01, 0x00}, {0x80, 7, true, 0x80, 0x00},
        {0x7f, 7, false, 0xff, 0x7f}, {0xff, 8, false, 0xff, 0xff}, {0x00, 200, false, 0x00, 0x00},
        {0xa5, 2, true, 0xa5, 0xa1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.value) << " bit " << int(c.bit));
        EXPECT_EQ(bit_test(c.value, c.bit), c.test);
        EXPECT_EQ(bit_set(c.value, c.bit), c.set);
        EXPECT_EQ(bit_clear(c.value, c.bit), c.clear);
    }
}

TEST(Descramble, KeyRowsOverlapEightBytesApartAndMixTheSelector)
{
    // A row starts at selector * 8 and is 16 bytes long, so the last one covers 2040 to 2055 and
    // the table needs 256 * 8 + 8 bytes.
    ASSERT_EQ(kRecordKeyTable.size(), 2056u);
    // Selector 0: rotation and parity give 0, the key is the table row as is.
    const auto k0 = record_key(0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(k0[i], kRecordKeyTable[i]) << i;
    // Selector 1: rotated 8, odd parity makes 9; row 1 starts at byte 8.
    const auto k1 = record_key(1);
    // Even key bytes add the selector itself, odd ones its rotated and parity-adjusted value; the
    // sum wraps to one byte.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(k1[i], std::uint8_t(kRecordKeyTable[8 + i] + (i % 2 ? 9 : 1))) << i;
    // Selector 0xE0: bits 5-7 rotate to 0-2 (7), odd parity makes 8.
    const auto ke = record_key(0xE0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(ke[i], std::uint8_t(kRecordKeyTable[0xE0 * 8 + i] + (i % 2 ? 8 : 0xE0))) << i;
    // Selector 0xFF: the last row ends at the table's last byte; 0xFF has
    // even parity and stays.
    const auto kf = record_key(0xFF);
    EXPECT_EQ(kf[15], std::uint8_t(kRecordKeyTable[2055] + 0xFF));
}

TEST(Descramble, TwiceIsTheIdentityAndByte14StaysInTheClear)
{
    for (int s : {0, 1, 0x5a, 0xff}) {
        DeviceRecordBytes r;
        for (int i = 0; i < 17; ++i)
            r[i] = std::uint8_t(i * 37 + 11);
        // Byte 14 is the selector, and both passes must derive the same key from it. So it stays
        // out of the XOR, and the key bytes after it shift by one place.
        r[14] = std::uint8_t(s);
        const DeviceRecordBytes once = descramble_record(r);
        EXPECT_EQ(once[14], r[14]);
        EXPECT_NE(once, r);
        EXPECT_EQ(descramble_record(once), r);
        // Byte 15 is XORed with key byte 14, byte 16 with key byte 15.
        const auto key = record_key(std::uint8_t(s));
        EXPECT_EQ(once[15], std::uint8_t(r[15] ^ key[14]));
        EXPECT_EQ(once[16], std::uint8_t(r[16] ^ key[15]));
        EXPECT_EQ(once[13], std::uint8_t(r[13] ^ key[13]));
    }
}

// The record of the issue, given in the clear (16-byte records are plain).
const std::uint8_t kExample16[16] = {0x2f, 0x0c, 0x22, 0xf8, 0x18, 0xb7, 0x6d, 0x0c,
                                     0x25, 0x65, 0x32, 0x14, 0x00, 0x96, 0x00, 0x00};

TEST(DeviceRecord, TheExampleSixteenByteRecordDecodes)
{
    const DeviceRecordBytes r = record_from16(kExample16);
    EXPECT_EQ(r[14], 0);
    EXPECT_EQ(record_to16(r), (std::array<std::uint8_t, 16>{0x2f, 0x0c, 0x22, 0xf8, 0x18, 0xb7, 0x6d, 0x0c, 0x25,
                                                             0x65, 0x32, 0x14, 0x00, 0x96, 0x00, 0x00}));
    // With true, online and sim are read from the record; with false they stay at -1.
    const DecodedRecord d = decode_device_record(r, true);
    EXPECT_TRUE(d.valid);
    EXPECT_EQ(d.type, 1);
    EXPECT_DOUBLE_EQ(d.moment(), EncodeDate(2024, 3, 15) + EncodeTime(12, 34, 56, 0));
    // Byte 5 (0xb7) holds 55 degrees in its low seven bits, byte 6 (0x6d) 45 minutes in its low
    // six, and byte 7 holds 12 hundredths: 55 + 45.12 / 60 = 55.752.
    EXPECT_DOUBLE_EQ(d.lat, 55.752);
    EXPECT_DOUBLE_EQ(d.lon, 37.625);
    EXPECT_EQ(d.speed, 20);
    EXPECT_EQ(d.height, 150);
    EXPECT_EQ(d.satellite, 5);
    EXPECT_EQ(d.starter, 1);
    EXPECT_EQ(d.online, 0);
    EXPECT_EQ(d.sim, 0);
    EXPECT_EQ(d.message, 255);
    EXPECT_EQ(d.angle, -1);
    // Its 17-byte form has selector 0 in the clear; twice descrambled it is
    // itself again.
    const DeviceRecordBytes twice = descramble_record(descramble_record(r));
    EXPECT_EQ(twice, r);
    EXPECT_EQ(descramble_record(r)[14], 0);
}

TEST(DeviceRecord, PositionSignsHundredthsAndHeight)
{
    // Byte 7 = 0x85: southern latitude with 5 hundredths of a minute.
    DeviceRecordBytes r = plain_record(1, 2023, 12, 31, 23, 59, 59);
    set_position(r, 33, 30, 5, true, 151, 12, 34, true, 0, -300, 7, false);
    ASSERT_EQ(r[7], 0x85);
    DecodedRecord d = decode_device_record(r, false);
    EXPECT_TRUE(d.valid);
    EXPECT_DOUBLE_EQ(d.lat, -33.500833);  // (30 + 0.05) / 60 + 33, cut to 6 decimals
    // Digits past the sixth are dropped, not rounded, since rounding would end in 667; the cut
    // goes toward zero for negative values too.
    EXPECT_DOUBLE_EQ(d.lon, -151.205666);  // (12 + 0.34) / 60 + 151 = 151.2056666...
    EXPECT_EQ(d.height, -300);
    EXPECT_EQ(d.satellite, 7);
    EXPECT_EQ(d.starter, 0);
    EXPECT_EQ(d.online, -1);  // 17-byte records: the packet gives it
    EXPECT_EQ(d.sim, -1);
}

TEST(DeviceRecord, ExtendedPositionTakesSatellitesSystemAndAngle)
{
    DeviceRecordBytes r = plain_record(3, 2024, 1, 2, 3, 4, 5);
    set_position(r, 10, 0, 0, false, 20, 0, 0, false, 5, 10, 1, true);
    // 0xB5 is 1011 010 1: the top four bits replace the satellite count of 1 set above, the next
    // three are the system, and the last adds 256 to the angle.
    r[15] = 0xB5;  // 11 satellites, system 2, angle bit 8
    r[16] = 0x0E;  // angle 256 + 14
    const DecodedRecord d = decode_device_record(r, false);
    EXPECT_EQ(d.type, 3);
    EXPECT_EQ(d.satellite, 11);
    EXPECT_EQ(d.system, 2);
    EXPECT_EQ(d.angle, 270);
    EXPECT_EQ(d.message, 255);
}

TEST(DeviceRecord, EventRecord)
{
    DeviceRecordBytes r = plain_record(0, 2024, 6, 1, 0, 0, 0);
    r[9] = 0x80 | 106;  // bit 7 is not part of the code
    r[10] = 3;
    // Bytes 11 to 13 are read most significant first.
    r[11] = 0x01;
    r[12] = 0x02;
    r[13] = 0x03;
    const DecodedRecord d = decode_device_record(r, false);
    EXPECT_EQ(d.message, 106);
    EXPECT_EQ(d.speed, 3);
    EXPECT_EQ(d.height, 0x010203);
    EXPECT_EQ(d.satellite, 1);
    EXPECT_EQ(d.lat, 255.0);
    EXPECT_EQ(d.lon, 255.0);
}

TEST(DeviceRecord, SensorKindsTakeTheirValueFields)
{
    struct Case {
        int kind;
        std::array<std::uint8_t, 7> bytes7to13;
        qint64 speed, satellite;
    };
    // Sensor values are stored least significant byte first, unlike an event's height. Kind 2
    // reads only bytes 7 and 8, so the 0xff bytes after them must not show. Kind 6 takes satellite
    // from bytes 7 to 9 and speed from bytes 10 to 13. Kind 9 yields zeros, yet its record stays
    // valid.
    const Case cases[] = {
        {1, {0x78, 0x56, 0x34, 0x12, 0, 0, 0}, 0x12345678, 0},
        {2, {0x34, 0x12, 0xff, 0xff, 0, 0, 0}, 0x1234, 0},
        {4, {0xff, 0xff, 0, 0, 0, 0, 0}, -1, 0},  // the sensor's "no value"
        {5, {0x10, 0x00, 0, 0, 0, 0, 0}, 16, 0},
        {6, {0xb0, 0xf4, 0x01, 0x20, 0x03, 0x40, 0x06}, 0x06400320, 0x01f4b0},
        {7, {0x10, 0x20, 0x00, 0x39, 0x05, 0xaa, 0xbb}, 0x0539, 0x2010},
        {9, {1, 2, 3, 4, 5, 6, 7}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        DeviceRecordBytes r = plain_record(2, 2024, 2, 29, 10, 0, 0);
        r[5] = std::uint8_t(c.kind);
        r[6] = 1;
        for (int i = 0; i < 7; ++i)
            r[7 + i] = c.bytes7to13[i];
        const DecodedRecord d = decode_device_record(r, false);
        EXPECT_TRUE(d.valid);
        EXPECT_EQ(d.message, c.kind);
        EXPECT_EQ(d.height, 1);
        EXPECT_EQ(d.speed, c.speed);
        EXPECT_EQ(d.satellite, c.satellite);
        EXPECT_EQ(d.lat, 255.0);
    }
}

TEST(DeviceRecord, InvalidMomentsAreRejectedWithTheReasonOfTheirType)
{
    struct Case {
        int type;
        int year, month, day, hour, minute, second;
        const char* reason;
    };
    // The bit fields can hold month 13, hour 24 or day 0, so the calendar check has to reject
    // them. Types 1 and 3 share one reason.
    const Case cases[] = {
        {0, 2024, 13, 1, 0, 0, 0, "service message"}, {2, 2023, 2, 29, 0, 0, 0, "fuel zond"},
        {1, 2024, 1, 1, 24, 0, 0, "SAT"},             {3, 2024, 1, 0, 0, 0, 0, "SAT"},
        {1, 2024, 0, 1, 0, 0, 0, "SAT"},              {1, 2024, 4, 31, 0, 0, 0, "SAT"},
    };
    for (const Case& c : cases) {
        const DecodedRecord d =
            decode_device_record(plain_record(c.type, c.year, c.month, c.day, c.hour, c.minute, c.second), false);
        EXPECT_FALSE(d.valid) << c.reason;
        EXPECT_EQ(d.reason, QString::fromLatin1(c.reason));
    }
    // Minutes and seconds of 60..63 fit the bits but are no time.
    DeviceRecordBytes r = plain_record(1, 2024, 1, 1, 0, 0, 0);
    // The minute was 0, so OR-ing in 60 makes byte 2 read as minute 60.
    r[2] |= 60;
    EXPECT_FALSE(decode_device_record(r, false).valid);
}

TEST(DeviceRecord, YearIgnoresTheOnlineBit)
{
    DeviceRecordBytes r = plain_record(1, 2024, 3, 15, 0, 0, 0);
    // The low seven bits of byte 4 are the year since 2000; taken whole, 24 + 128 would give 2152.
    r[4] |= 0x80;
    double t = 0;
    ASSERT_TRUE(record_time(r, &t));
    EXPECT_DOUBLE_EQ(t, EncodeDate(2024, 3, 15));
    EXPECT_EQ(decode_device_record(r, true).online, 1);
}

}  // namespace
}  // namespace corvane
