#pragma once
// The remote service's frames and the small byte routines both protocol
// generations share. Pure functions: nothing here touches a socket.
//
// Generation 1 (three command letters):
//   0 '$' | 1..3 command | 4.. payload | CRC-16/XMODEM of all before, BE
// Generation 5 (command numbers):
//   0 '$' | 1 version 1 | 2, 3 zero | 4 command | 5..6 payload length BE |
//   7.. payload | CRC-16/XMODEM of all before, BE
// The two are told apart by byte 1: a letter in generation 1, 1 in 5.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>

namespace corvane {

// Command 0 without payload: the acknowledgement both sides send.
inline constexpr std::array<quint8, 9> kServiceAck = {0x24, 0x01, 0x00, 0x00, 0x00,
                                                      0x00, 0x00, 0xEA, 0x90};
QByteArray service_ack();

inline constexpr int kServiceV5Header = 7;
inline constexpr int kServiceV5MaxPayload = 65535;

// One generation-1 request: '$', the three letters, the payload, the CRC.
QByteArray service_frame_v1(const QByteArray& command, const QByteArray& payload);
// One generation-5 frame; an empty array when the payload is too long.
QByteArray service_frame_v5(quint8 command, const QByteArray& payload);

// True when every byte of `reply` equals service_ack's at that place; an
// empty reply gives true. A reply longer than service_ack is no ack.
bool oki(const QByteArray& reply);

// One character per byte, in order.
QString getstr(const QByteArray& bytes);

// The text lengthened with zero characters to a multiple of `block`; a
// non-empty multiple stays as it is, an empty text becomes `block` zeros.
QByteArray PadWithZeros(const QByteArray& text, int block);

// The low 40 bits of `value`, little-endian, into 5 bytes.
void IntToArr(quint8 (&out)[5], qint64 value);
qint64 ArrToInt(const quint8 (&bytes)[5]);

// BCD digits, two a byte, high nibble first, each nibble as '0' + nibble.
QString bcd_digits(const QByteArray& bytes);

// The device-packet check: the four CRC-free kinds pass; any other packet
// passes when its last two bytes are the CRC keyed by `password`.
bool valid_packet(const QByteArray& packet, quint32 password);

// The text of a Windows Sockets error code.
QString get_socket_error(int code);

// What a reply read so far amounts to.
enum class ReplyShape {
    Complete,    // a whole frame (its length or CRC says so)
    Incomplete,  // a frame whose rest has not come yet
    Unknown,     // not a frame this client can measure
};
// Generation 5: complete once 9 + the length field bytes are in (*frameSize
// gets that size). Generation 1: complete when the last two bytes are the
// CRC of those before.
ReplyShape service_reply_shape(const QByteArray& bytes, qsizetype* frameSize = nullptr);

enum class InflateResult { Done, NeedMore, Bad };
// Inflates one whole zlib stream (bytes after its end are ignored).
InflateResult inflate_reply(const QByteArray& bytes, QByteArray* out);
// The "$GET" rule: a text holding "$GET" at characters 1..4 and again at
// 7..10 is cut to its first 6 characters.
QByteArray cut_get_reply(const QByteArray& text);

}  // namespace corvane
