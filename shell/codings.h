#pragma once
// Base64, the CRC-16 of the binary protocols, hexadecimal texts and the
// query encoding of the web services.
#include <array>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include "shell/convert_error.h"

namespace corvane {

// Base64 with the standard alphabet and "=" padding.
QString B64Encode(const QByteArray& bytes);
// Decodes Base64. Line breaks (CR and LF) are skipped, so texts wrapped at
// 76 columns decode. A remaining length that is not a multiple of 4 throws
// ConvertError("Base64: Incorrect string format"). A-Z, a-z, 0-9 read 0..61,
// "+" 62 and every other character 63; a last group ending in "==" yields
// one byte, one ending in "=" two.
QByteArray B64Decode(const QString& text);

// CRC-16/XMODEM: polynomial 0x1021, initial value 0, most significant bit
// first, no reflection, no final XOR. "123456789" gives 0x31C3.
quint16 calc_crc16(const QByteArray& bytes);
quint16 calc_crc16(const void* data, qsizetype size);

// The scratch bytes whose text Dec2hex(value >= 256, count) gives: one
// buffer per thread, so a worker never sees the main thread's bytes.
std::array<quint8, 512>& hexBuffer();
// value < 256: its two upper-case hexadecimal digits ("00", "0A", "FF").
// value >= 256: the first count bytes (at most 512) of this thread's
// hexBuffer(), two upper-case digits each: with the buffer starting 01 AB 0F,
// Dec2hex(256, 3) is "01AB0F".
QString Dec2hex(quint32 value, int count);
// The same with the bytes given explicitly; count is limited to their size.
QString Dec2hex(quint32 value, int count, QByteArrayView bytes);

// Reads a hexadecimal text, letter case ignored, one trailing "H" dropped:
// "1fH" is 31, "FFFFFFFF" 4294967295. Any other character, or an empty
// text, gives 0. Longer texts than 16 digits keep the low 64 bits.
qint64 HexToInt(const QString& text);

// Query encoding of the text's cp1251 bytes: A-Z, a-z and 0-9 stay, a blank
// becomes "+", every other byte "%XX" ("a b-c" -> "a+b%2Dc").
QString FormatStringforCGI(const QString& text);
// The same rule over given bytes (the place search sends UTF-8 bytes).
QString FormatBytesforCGI(const QByteArray& bytes);

}  // namespace corvane
