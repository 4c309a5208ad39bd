#pragma once
// Decoding of one device record: the 17-byte record (after descrambling) and
// the 16-byte plain record, which is the 17-byte record without its byte 14.
#include <QString>
#include <QtGlobal>

#include "data/gps_fix.h"
#include "intake/descramble.h"

namespace corvane {

enum DeviceRecordType { RecordEvent = 0, RecordPosition = 1, RecordSensor = 2, RecordExtendedPosition = 3 };

// The values of one record, as they go into a message row. The fix starts
// without coordinates or course; online and sim stay -1 where the record
// does not carry them.
struct DecodedRecord : GpsFix {
    int type = RecordEvent;
    bool valid = true;  // false: its date or time is not a real moment
    QString reason;     // the rejection reason when !valid

    DecodedRecord()
    {
        lat = lon = 255.0;
        angle = -1;
        online = -1;  // 16-byte records only (byte 4 bit 7)
        sim = -1;     // 16-byte position records only (byte 9 bit 7)
    }
};

// Byte j of a 16-byte record is byte j of the 17-byte form for j = 0..13 and
// byte j + 1 for j = 14, 15; byte 14 of the result is 0.
DeviceRecordBytes record_from16(const std::uint8_t* record16);
// The inverse: the 16 bytes of a 17-byte record without its byte 14.
std::array<std::uint8_t, 16> record_to16(const DeviceRecordBytes& record);

// The message time of a plain record as a day count; false when the fields
// do not form a valid date and time.
bool record_time(const DeviceRecordBytes& plain, double* time);

// Decodes a plain (descrambled) record. `sixteen`: the record came as a
// 16-byte record, so its online flag and SIM flag are read from it.
DecodedRecord decode_device_record(const DeviceRecordBytes& plain, bool sixteen);

}  // namespace corvane
