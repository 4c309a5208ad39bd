/*
 * Decodes a 17-byte device record and converts between that layout and a 16-byte one that lacks
 * byte 14. decode_device_record takes the type from byte 0 and the moment through record_time,
 * then reads the remaining bytes as that type lays them out. A record with an impossible time is
 * still decoded, but it gets a reason and is not valid.
 */
#include "intake/device_record.h"

#include "intake/bits.h"
#include "intake/day_time.h"
#include "shell/numtext.h"

namespace corvane {

namespace {

quint32 le16(const DeviceRecordBytes& r, int at) { return quint32(r[at]) | quint32(r[at + 1]) << 8; }
quint32 le24(const DeviceRecordBytes& r, int at) { return le16(r, at) | quint32(r[at + 2]) << 16; }
quint32 le32(const DeviceRecordBytes& r, int at) { return le24(r, at) | quint32(r[at + 3]) << 24; }

void decode_sensor_value(const DeviceRecordBytes& r, DecodedRecord& d)
{
    switch (d.message) {
    case 1:
        d.speed = le32(r, 7);
        break;
    case 2:
    case 3:
    case 4:
    case 5:
        // A signed 16-bit reading: 0xFFFF is the sensor's "no value" (-1).
        d.speed = qint16(le16(r, 7));
        break;
    case 6:
        // Both levels share one number: bytes 64 00 C8 00 in hex hold 100 for tank 1 and 200 for
        // tank 2.
        d.speed = le32(r, 10);  // tank 1 level | tank 2 level << 16
        d.satellite = le24(r, 7);  // flags | supply voltage << 8
        break;
    case 7:
        d.speed = le16(r, 10);  // input 4
        d.satellite = le24(r, 7);
        break;
    default:
        // Kinds the devices do not define carry no value of their own.
        d.speed = 0;
        break;
    }
}

}  // namespace

DeviceRecordBytes record_from16(const std::uint8_t* record16)
{
    DeviceRecordBytes r{};
    for (int j = 0; j <= 13; ++j)
        r[j] = record16[j];
    // The short form has no byte 14, so it becomes 0 and the last two bytes move up by one.
    r[14] = 0;
    r[15] = record16[14];
    r[16] = record16[15];
    return r;
}

std::array<std::uint8_t, 16> record_to16(const DeviceRecordBytes& record)
{
    std::array<std::uint8_t, 16> out{};
    for (int j = 0; j <= 13; ++j)
        out[j] = record[j];
    out[14] = record[15];
    out[15] = record[16];
    return out;
}

bool record_time(const DeviceRecordBytes& r, double* time)
{
    const int day = r[0] & 0x1f;
    const int hour = r[1] & 0x1f;
    const int minute = r[2] & 0x3f;
    const int second = r[3] & 0x3f;
    // The month is split over two bytes, high half first: 2 and 3 give 11. Values 0 and 13 to 15
    // can occur and make the encoding fail.
    const int month = (r[2] >> 6) * 4 + (r[3] >> 6);
    const int year = 2000 + (r[4] & 0x7f);  // bit 7 is the online flag
    return encode_day_time(year, month, day, hour, minute, second, time);
}

DecodedRecord decode_device_record(const DeviceRecordBytes& r, bool sixteen)
{
    DecodedRecord d;
    d.type = (r[0] >> 5) & 0x03;
    if (sixteen)
        d.online = bit_test(r[4], 7) ? 1 : 0;
    // Stays 0 when the time is invalid, because record_time then leaves it untouched.
    double msgTime = 0;
    const bool timeOk = record_time(r, &msgTime);
    d.setMoment(msgTime);

    switch (d.type) {
    case RecordEvent:
        d.message = r[9] & 0x7f;
        d.satellite = 1;
        d.speed = r[10];
        // The high byte comes first here, unlike in sensor values: 1, 2, 3 give 66051.
        d.height = qint64(r[11]) << 16 | qint64(r[12]) << 8 | r[13];
        if (!timeOk)
            d.reason = QStringLiteral("service message");
        break;
    case RecordSensor:
        d.message = r[5];
        d.height = r[6];
        decode_sensor_value(r, d);
        if (!timeOk)
            d.reason = QStringLiteral("fuel zond");
        break;
    default: {  // position and extended position
        d.message = 255;
        d.satellite = (bit_test(r[5], 7) ? 4 : 0) | (bit_test(r[6], 7) ? 2 : 0) | (bit_test(r[6], 6) ? 1 : 0);
        // Minutes and hundredths become a fraction of a degree: 55 degrees, 30 and 50 give about
        // 55.5083.
        d.lat = okr(((r[6] & 0x3f) + (r[7] & 0x7f) / 100.0) / 60.0 + (r[5] & 0x7f));
        if (bit_test(r[7], 7))
            d.lat = -d.lat;
        d.starter = bit_test(r[9], 6) ? 1 : 0;
        // Longitude can pass 127, so its degrees take the whole byte.
        d.lon = okr(((r[9] & 0x3f) + (r[10] & 0x7f) / 100.0) / 60.0 + r[8]);
        if (bit_test(r[10], 7))
            d.lon = -d.lon;
        if (sixteen)
            d.sim = bit_test(r[9], 7) ? 1 : 0;
        d.height = qint64(r[12] & 0x7f) * 256 + r[13];
        // The top bit is a sign, not two's complement: 0x81, 0x00 means -256.
        if (bit_test(r[12], 7))
            d.height = -d.height;
        d.speed = r[11];
        // Replaces the three-bit satellite value from above. The angle has nine bits: 1 and 14
        // give 270.
        if (d.type == RecordExtendedPosition) {
            d.satellite = r[15] >> 4;
            d.system = (r[15] >> 1) & 0x07;
            d.angle = (r[15] & 1) * 256 + r[16];
        }
        if (!timeOk)
            d.reason = QStringLiteral("SAT");
        break;
    }
    }
    d.valid = timeOk;
    return d;
}

}  // namespace corvane
