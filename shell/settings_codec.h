#pragma once
// The scrambled form in which every stored setting, every line of params.cip
// and every registry value is kept: the value's cp1251 bytes XORed with the
// inner mask, framed by 1..32 random bytes on each side behind two length
// bytes, the whole XORed with the outer mask; the file and the table add a
// hexadecimal layer on top.
//
//   byte 1        P, length of the leading padding (1..32)
//   byte 2        S, length of the trailing padding (1..32)
//   P bytes       random
//   n bytes       the value, each XORed with kInnerMask
//   S bytes       random
//   then every byte, the two length bytes included, XORed with kOuterMask.
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace corvane {

// The two masks; every reader and writer of the scrambled form uses these.
inline constexpr quint8 kInnerMask = 0x5C;
inline constexpr quint8 kOuterMask = 0xA7;

// Padding lengths of rnds.
inline constexpr int kMinPadding = 1;
inline constexpr int kMaxPadding = 32;

// Every byte XORed with the inner mask (its own inverse).
QByteArray xors(QByteArray bytes);

// The padded, outer-masked form of bytes already passed through xors. The
// padding lengths and bytes are drawn from the system's random source, so
// two scrambles of one value differ.
QByteArray rnds(const QByteArray& xored);

// Undoes rnds: the n bytes between the paddings (still inner-masked).
// Empty optional when the input is shorter than its two length bytes, a
// length byte is outside 1..32, or the paddings are longer than the input.
std::optional<QByteArray> dernds(const QByteArray& scrambled);

// Two upper-case hexadecimal digits per byte.
QString encbytes(const QByteArray& bytes);

// Reads the text in pairs of characters (an odd last character is ignored),
// each pair a hexadecimal number in either letter case. Empty optional when
// a pair is not hexadecimal.
std::optional<QByteArray> decbytes(QStringView text);

// The stored text of a value: encbytes(rnds(xors(cp1251 bytes))).
QString encodeValue(const QString& value);
// The value of a stored text; empty optional when it does not decode.
std::optional<QString> decodeValue(QStringView text);

// The registry form: the same without the hexadecimal layer.
QByteArray scrambleValue(const QString& value);
std::optional<QString> unscrambleValue(const QByteArray& scrambled);

}  // namespace corvane
