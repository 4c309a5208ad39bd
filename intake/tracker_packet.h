#pragma once
// The tracker server's wire format: the device packet (20-byte header,
// 17-byte scrambled records, CRC-16 keyed by the device password) and the
// 9-byte reply.
//
//   0      '$'
//   1      kind: 5 online, anything else offline (6: from the device's memory)
//   11..14 group id, little-endian
//   15..16 device number (id_obj), big-endian
//   17..18 packet number, big-endian
//   20..   records, 17 bytes each
//   L-2..  CRC-16/XMODEM over bytes 0..L-3 and the password (4 bytes, BE), BE
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace corvane {

inline constexpr int kTrackerHeaderSize = 20;
inline constexpr int kTrackerMinPacket = 22;  // header and CRC, no record
inline constexpr int kTrackerRecordSize = 17;
inline constexpr int kTrackerReplySize = 9;

// The built-in device password: the key of every reply and the fallback of
// a password setting that is not an integer.
quint32 default_device_password();

// The `devicePassword` setting read as an integer, or the built-in one.
quint32 tracker_device_password(const QString& setting);

// One step of CRC-16/XMODEM.
quint16 crc16_update(quint16 crc, quint8 byte);

// The CRC of `size` bytes followed by the password as 4 bytes big-endian.
quint16 tracker_crc(const char* data, qsizetype size, quint32 password);

struct TrackerHeader {
    int kind = 0;
    qint32 groupId = 0;
    quint16 device = 0;
    quint16 packetNo = 0;
    int recordCount = 0;  // whole 17-byte records between header and CRC
};

// The header of a packet of at least 22 bytes (nothing is checked).
TrackerHeader tracker_header(const QByteArray& packet);

enum class TrackerCheck { Ok, TooShort, BadCrc, BadGroup };

// The packet check: length, CRC keyed by `password`, group id.
TrackerCheck check_tracker_packet(const QByteArray& packet, quint32 password, qint32 groupId);

// The acknowledgement of a packet; its CRC is keyed by the built-in password.
QByteArray tracker_reply(quint16 device, quint16 packetNo);

}  // namespace corvane
