#pragma once
// The device on a COM port: its 18-byte packet (a plain 16-byte record and
// the CRC-16/XMODEM of the record, low byte first), the assembly of packets
// from the bytes the port delivers, and the decoding of the record into
// one message row for the selected object, with the differences of this
// path from the downloads' decoder.
#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

#include "intake/device_record.h"
#include "intake/mess_auto.h"
#include "intake/pending_row.h"

namespace corvane {

class IntakeObjects;

inline constexpr int kComPacketSize = 18;
inline constexpr char kComPoll = 0x19;  // written alone every comPeriod seconds
inline constexpr char kComAck = 'Y';    // after a packet that was taken

using ComRecord = std::array<std::uint8_t, 16>;

// The packet of a record: the record and its CRC, low byte first.
QByteArray com_packet(const ComRecord& record);

// `comRxBuffer`: collects the bytes of one packet.
class ComPacketFramer {
public:
    enum class Result {
        Partial,   // fewer than 18 bytes so far
        Packet,    // 18 bytes with a matching CRC: record() holds it
        BadCrc,    // 18 bytes whose CRC does not match: dropped
        Overflow,  // more than 18 bytes: all dropped
    };

    // Appends the bytes of one receive event. After any result but Partial
    // the buffer is empty again.
    Result feed(const QByteArray& bytes);
    void clear() { buffer_.clear(); }
    int buffered() const { return int(buffer_.size()); }
    const ComRecord& record() const { return record_; }

private:
    QByteArray buffer_;
    ComRecord record_{};
};

// `decode_bufa`'s decoding of one record: the record rules of the
// downloads with this path's differences: online 0, no SIM flag, system and
// angle 0 except in extended positions, sensor kinds 1 to 6 only (others
// carry 0 in speed and satellites). valid is false when the date or time
// fields are not a moment.
DecodedRecord decode_com_record(const ComRecord& record);

// The row of a decoded record for object `idObj`, or nothing when the
// record is dropped (no moment, or stamped more than the future limit after
// localNow + tzOffset); *dropReason then says why.
std::optional<pending_row> com_row(const DecodedRecord& d, int idObj, double localNow, double tzOffset,
                                   QString* dropReason = nullptr);

// The selected object's live state after its stored record: events change
// nothing; positions and sensor values only when later than the object's
// last position (fuel time for sensors).
void com_live_state(IntakeObjects& objects, int index, const DecodedRecord& d, int idObj);

// The incoming-messages line of a stored row: the message time without
// the daylight-saving correction, this path's position text.
mess_auto com_window_entry(const pending_row& row, double tzOffset, const IntakeObjects* objects);
QString com_window_text(const pending_row& row, const IntakeObjects* objects);

}  // namespace corvane
