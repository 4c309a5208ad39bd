/*
 * Turns setting values into their stored form and back by chaining small steps. Encoding runs the
 * cp1251 bytes through xors, then rnds, then encbytes. Decoding goes the opposite way through
 * decbytes, dernds and xors, and a failure at any step comes out as an empty optional. The
 * registry pair leaves out the hexadecimal step, and the text pair is built on it.
 */
#include "shell/settings_codec.h"

#include "shell/cp1251.h"

#include <QRandomGenerator>

namespace corvane {
namespace {

int hexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

}  // namespace

QByteArray xors(QByteArray bytes)
{
    for (char& b : bytes)
        b = char(quint8(b) ^ kInnerMask);
    return bytes;
}

QByteArray rnds(const QByteArray& xored)
{
    QRandomGenerator* rng = QRandomGenerator::global();
    // The upper bound of bounded is exclusive, hence the + 1 to let 32 occur.
    const int p = int(rng->bounded(kMinPadding, kMaxPadding + 1));
    const int s = int(rng->bounded(kMinPadding, kMaxPadding + 1));
    QByteArray out;
    out.reserve(2 + p + xored.size() + s);
    out.append(char(p));
    out.append(char(s));
    for (int i = 0; i < p; ++i)
        out.append(char(rng->bounded(256)));
    out.append(xored);
    for (int i = 0; i < s; ++i)
        out.append(char(rng->bounded(256)));
    for (char& b : out)
        b = char(quint8(b) ^ kOuterMask);
    return out;
}

std::optional<QByteArray> dernds(const QByteArray& scrambled)
{
    if (scrambled.size() < 2)
        return std::nullopt;
    // A first byte of 0xA2 gives 0xA2 ^ 0xA7 = 5 bytes of leading padding.
    const int p = quint8(scrambled.at(0)) ^ kOuterMask;
    const int s = quint8(scrambled.at(1)) ^ kOuterMask;
    if (p < kMinPadding || p > kMaxPadding || s < kMinPadding || s > kMaxPadding)
        return std::nullopt;
    // With 20 bytes, P = 5 and S = 8, the value takes 20 - 2 - 5 - 8 = 5 bytes. Zero is valid and
    // means an empty value.
    const qsizetype n = scrambled.size() - 2 - p - s;
    if (n < 0)
        return std::nullopt;
    QByteArray value = scrambled.mid(2 + p, n);
    for (char& b : value)
        b = char(quint8(b) ^ kOuterMask);
    return value;
}

QString encbytes(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

std::optional<QByteArray> decbytes(QStringView text)
{
    const qsizetype pairs = text.size() / 2;
    QByteArray out(pairs, Qt::Uninitialized);
    for (qsizetype i = 0; i < pairs; ++i) {
        const int hi = hexDigit(text[2 * i].unicode());
        const int lo = hexDigit(text[2 * i + 1].unicode());
        if (hi < 0 || lo < 0)
            return std::nullopt;
        // The pair "4F" gives 4 * 16 + 15 = 79.
        out[i] = char(hi * 16 + lo);
    }
    return out;
}

QString encodeValue(const QString& value)
{
    return encbytes(scrambleValue(value));
}

std::optional<QString> decodeValue(QStringView text)
{
    const std::optional<QByteArray> bytes = decbytes(text);
    if (!bytes)
        return std::nullopt;
    return unscrambleValue(*bytes);
}

QByteArray scrambleValue(const QString& value)
{
    return rnds(xors(toCp1251(value)));
}

std::optional<QString> unscrambleValue(const QByteArray& scrambled)
{
    const std::optional<QByteArray> inner = dernds(scrambled);
    if (!inner)
        return std::nullopt;
    return fromCp1251(xors(*inner));
}

}  // namespace corvane
