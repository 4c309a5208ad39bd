/*
 * Packs calendar and position values into the bit fields of a device record, so that decoder tests
 * can state their input in plain numbers. The first function starts from zeroed bytes and fills 0
 * to 4; the second then fills 5 to 13 of the same record. Values are masked to their field width,
 * not checked.
 */
#pragma once
// Plain device records for the decoder tests.
#include "intake/descramble.h"

namespace corvane::test {

inline DeviceRecordBytes plain_record(int type, int year, int month, int day, int hour, int minute, int second)
{
    DeviceRecordBytes r{};
    r[0] = std::uint8_t((day & 0x1f) | (type & 3) << 5);
    r[1] = std::uint8_t(hour & 0x1f);
    // The month is split over two bytes: 11 (binary 1011) puts 3 here and 2 in the top bits of
    // r[2].
    r[2] = std::uint8_t((minute & 0x3f) | ((month >> 2) & 3) << 6);
    r[3] = std::uint8_t((second & 0x3f) | (month & 3) << 6);
    r[4] = std::uint8_t((year - 2000) & 0x7f);
    return r;
}

// A position: degrees, minutes, hundredths of a minute.
inline void set_position(DeviceRecordBytes& r, int latDeg, int latMin, int latHund, bool south, int lonDeg, int lonMin,
                         int lonHund, bool west, int speed, int height, int satClass, bool starter)
{
    r[5] = std::uint8_t((latDeg & 0x7f) | ((satClass >> 2) & 1) << 7);
    r[6] = std::uint8_t((latMin & 0x3f) | (satClass & 1) << 6 | ((satClass >> 1) & 1) << 7);
    r[7] = std::uint8_t((latHund & 0x7f) | (south ? 0x80 : 0));
    r[8] = std::uint8_t(lonDeg);
    // Bit 7 of this byte is kept as the caller left it.
    r[9] = std::uint8_t((lonMin & 0x3f) | (starter ? 0x40 : 0) | (r[9] & 0x80));
    r[10] = std::uint8_t((lonHund & 0x7f) | (west ? 0x80 : 0));
    r[11] = std::uint8_t(speed);
    // Height is stored as magnitude and sign bit: -300 gives 0x81, 0x2C.
    const int h = height < 0 ? -height : height;
    r[12] = std::uint8_t(((h >> 8) & 0x7f) | (height < 0 ? 0x80 : 0));
    r[13] = std::uint8_t(h & 0xff);
}

}  // namespace corvane::test
