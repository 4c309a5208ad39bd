/*
 * Converts bytes to and from the text forms used on the wire: Base64, hexadecimal and query
 * encoding, and computes a CRC-16. The Base64 pair packs three bytes into a 24-bit number and cuts
 * it into four 6-bit digits, or the reverse. The hexadecimal and query writers share
 * appendHexByte, so their digits are upper case throughout. Apart from the per-thread scratch
 * buffer behind the two-argument Dec2hex, the functions keep no state between calls.
 */
#include "shell/codings.h"

#include "shell/cp1251.h"

namespace corvane {
namespace {

constexpr char kB64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kHexDigits[] = "0123456789ABCDEF";

int b64Value(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z')
        return u - u'A';
    if (u >= u'a' && u <= u'z')
        return u - u'a' + 26;
    if (u >= u'0' && u <= u'9')
        return u - u'0' + 52;
    if (u == u'+')
        return 62;
    // "/", "=" and every foreign character.
    return 63;
}

// Entry i is the CRC of the single byte i, worked out bit by bit. For i = 1 the start value 0x0100
// reaches 0x8000 after seven shifts, and the eighth pushes the top bit out and leaves 0x1021.
constexpr std::array<quint16, 256> makeCrcTable()
{
    std::array<quint16, 256> table{};
    for (int i = 0; i < 256; ++i) {
        quint16 crc = static_cast<quint16>(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<quint16>((crc << 1) ^ 0x1021)
                                 : static_cast<quint16>(crc << 1);
        table[i] = crc;
    }
    return table;
}

constexpr std::array<quint16, 256> kCrcTable = makeCrcTable();

void appendHexByte(QString& out, quint8 b)
{
    out.append(QLatin1Char(kHexDigits[b >> 4]));
    out.append(QLatin1Char(kHexDigits[b & 0x0F]));
}

}  // namespace

QString B64Encode(const QByteArray& bytes)
{
    QString out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    const auto* p = reinterpret_cast<const quint8*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    for (; i + 3 <= n; i += 3) {
        // "Man" is 4D 61 6E, cut into 19, 22, 5 and 46: "TWFu".
        const quint32 v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
        out.append(QLatin1Char(kB64Alphabet[(v >> 18) & 63]));
        out.append(QLatin1Char(kB64Alphabet[(v >> 12) & 63]));
        out.append(QLatin1Char(kB64Alphabet[(v >> 6) & 63]));
        out.append(QLatin1Char(kB64Alphabet[v & 63]));
    }
    if (n - i == 1) {
        // Eight bits fill one digit and a part of the second, whose low four bits stay zero: 0x41
        // gives 16 and 16, "QQ==".
        const quint32 v = p[i] << 16;
        out.append(QLatin1Char(kB64Alphabet[(v >> 18) & 63]));
        out.append(QLatin1Char(kB64Alphabet[(v >> 12) & 63]));
        out.append(QLatin1String("=="));
    } else if (n - i == 2) {
        const quint32 v = (p[i] << 16) | (p[i + 1] << 8);
        out.append(QLatin1Char(kB64Alphabet[(v >> 18) & 63]));
        out.append(QLatin1Char(kB64Alphabet[(v >> 12) & 63]));
        out.append(QLatin1Char(kB64Alphabet[(v >> 6) & 63]));
        out.append(QLatin1Char('='));
    }
    return out;
}

QByteArray B64Decode(const QString& text)
{
    QString s = text;
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    // An empty text passes and decodes to no bytes. Blanks are not removed: they count towards the
    // length and read as 63.
    if (s.size() % 4 != 0)
        throw ConvertError("Base64: Incorrect string format");
    QByteArray out;
    out.reserve(s.size() / 4 * 3);
    for (qsizetype i = 0; i < s.size(); i += 4) {
        const quint32 v = (b64Value(s[i]) << 18) | (b64Value(s[i + 1]) << 12)
                          | (b64Value(s[i + 2]) << 6) | b64Value(s[i + 3]);
        // Padding is looked for in the last group only. An "=" reads as 63, so its one bits land
        // in the low bytes, which keep then drops: "QQ==" makes 0x410FFF, and only 0x41 is
        // written.
        int keep = 3;
        if (i + 4 == s.size()) {
            // The double "=" is tested first, since such a group also passes the single test.
            if (s[i + 2] == u'=' && s[i + 3] == u'=')
                keep = 1;
            else if (s[i + 3] == u'=')
                keep = 2;
        }
        out.append(static_cast<char>(v >> 16));
        if (keep > 1)
            out.append(static_cast<char>(v >> 8));
        if (keep > 2)
            out.append(static_cast<char>(v));
    }
    return out;
}

quint16 calc_crc16(const void* data, qsizetype size)
{
    const auto* p = static_cast<const quint8*>(data);
    // Also the result for a size of 0, when data is not read at all.
    quint16 crc = 0;
    for (qsizetype i = 0; i < size; ++i)
        crc = static_cast<quint16>((crc << 8) ^ kCrcTable[(crc >> 8) ^ p[i]]);
    return crc;
}

quint16 calc_crc16(const QByteArray& bytes) { return calc_crc16(bytes.constData(), bytes.size()); }

std::array<quint8, 512>& hexBuffer()
{
    // Zeroed at each thread's first use. The reference is valid only as long as the calling thread
    // lives.
    thread_local std::array<quint8, 512> buffer{};
    return buffer;
}

QString Dec2hex(quint32 value, int count, QByteArrayView bytes)
{
    QString out;
    // A small value is written itself; count and bytes are ignored.
    if (value < 256) {
        appendHexByte(out, static_cast<quint8>(value));
        return out;
    }
    // A negative count gives an empty text, and one larger than the bytes at hand is cut, so the
    // loop never reads past their end.
    const qsizetype n = std::clamp<qsizetype>(count, 0, std::min<qsizetype>(512, bytes.size()));
    out.reserve(n * 2);
    for (qsizetype i = 0; i < n; ++i)
        appendHexByte(out, static_cast<quint8>(bytes[i]));
    return out;
}

QString Dec2hex(quint32 value, int count)
{
    const auto& buffer = hexBuffer();
    return Dec2hex(value, count,
                   QByteArrayView(reinterpret_cast<const char*>(buffer.data()), buffer.size()));
}

qint64 HexToInt(const QString& text)
{
    // ASCII letters only: a full Unicode upper-casing would turn some
    // ligatures into hexadecimal letters.
    QStringView s(text);
    // A lone "H" leaves nothing to read, so the loop is skipped and the result is 0.
    if (s.endsWith(QLatin1Char('H')) || s.endsWith(QLatin1Char('h')))
        s.chop(1);
    // Unsigned, so digits beyond sixteen are shifted out at the top without signed overflow.
    // Sixteen "F" come back as -1.
    quint64 value = 0;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        int digit;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else
            return 0;
        value = (value << 4) | static_cast<quint64>(digit);
    }
    return static_cast<qint64>(value);
}

QString FormatStringforCGI(const QString& text)
{
    // A character that cp1251 lacks has become "?" by now and is sent as "%3F".
    return FormatBytesforCGI(toCp1251(text));
}

QString FormatBytesforCGI(const QByteArray& bytes)
{
    QString out;
    // Room for the worst case, in which each byte becomes "%XX".
    out.reserve(bytes.size() * 3);
    for (char ch : bytes) {
        const auto b = static_cast<quint8>(ch);
        // Plain ASCII ranges, independent of the locale: the cp1251 letter 0xC0 is written as
        // "%C0".
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9')) {
            out.append(QLatin1Char(static_cast<char>(b)));
        } else if (b == ' ') {
            out.append(QLatin1Char('+'));
        } else {
            out.append(QLatin1Char('%'));
            appendHexByte(out, b);
        }
    }
    return out;
}

}  // namespace corvane
