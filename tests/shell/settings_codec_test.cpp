/*
 * Checks the text form in which setting values are stored, first as a round trip and then step by
 * step. encodeValue turns a value into cp1251 bytes, sets them between paddings of varying length,
 * masks the bytes and writes them as hexadecimal; decodeValue undoes this and returns nothing when
 * the text does not fit. The later tests take that layout apart with the two masks and feed
 * decbytes and dernds input they must refuse.
 */
#include "shell/cp1251.h"
#include "shell/settings_codec.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// 958 characters drawn from every character cp1251 can hold (0x98 has none).
QString cp1251Text(int length, quint32 seed)
{
    // A fixed seed gives the same text on every run, so a failing value can be reproduced.
    QRandomGenerator rng(seed);
    QString s;
    while (s.size() < length) {
        const int b = int(rng.bounded(256));
        if (b != 0x98)
            s += cp1251Char(quint8(b));
    }
    return s;
}

TEST(SettingsCodec, ValuesRoundTrip)
{
    // The NUL characters at both ends of the third value show that its length comes from the frame
    // and not from a terminator.
    const QString cases[] = {
        QString(),
        QStringLiteral("a"),
        QString(QChar(0)) + QStringLiteral("\r\n\r") + QChar(0),
        QStringLiteral("Администратор"),
        QStringLiteral("http://mt0.google.com/mapslt?lyrs=lmc:panoramio&x="),
        cp1251Text(958, 1),
        cp1251Text(958, 2),
    };
    for (const QString& v : cases) {
        SCOPED_TRACE(v.left(20).toStdString());
        const QString enc = encodeValue(v);
        const std::optional<QString> dec = decodeValue(enc);
        ASSERT_TRUE(dec.has_value());
        EXPECT_EQ(*dec, v);

        const std::optional<QString> reg = unscrambleValue(scrambleValue(v));
        ASSERT_TRUE(reg.has_value());
        EXPECT_EQ(*reg, v);
    }
}

TEST(SettingsCodec, TwoEncodingsOfOneValueDiffer)
{
    for (const QString& v : {QString(), QStringLiteral("True"), QStringLiteral("localhost")}) {
        const QString a = encodeValue(v);
        const QString b = encodeValue(v);
        EXPECT_NE(a, b) << v.toStdString();
        EXPECT_EQ(decodeValue(a), decodeValue(b));
    }
}

// The stored layout, taken apart by hand: hexadecimal upper case, two length
// bytes and the value under the masks, within the longest length of each value.
TEST(SettingsCodec, LayoutOfTheScrambledForm)
{
    const QString value = QStringLiteral("Привет, 1\r\n");
    const QByteArray plain = toCp1251(value);
    const qsizetype n = plain.size();
    // The padding lengths vary from call to call, so a single encoding would show just one pair of
    // them.
    for (int round = 0; round < 200; ++round) {
        const QString enc = encodeValue(value);
        // The shortest frame has two length bytes and one byte of padding on each side, the
        // longest 2 + 32 + 32 bytes, and a byte takes two digits. The 11 bytes of this value
        // therefore give 30 to 154 digits.
        ASSERT_GE(enc.size(), 2 * (n + 4));
        ASSERT_LE(enc.size(), 2 * (n + 66));
        for (QChar c : enc)
            ASSERT_TRUE((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')) << enc.toStdString();

        const QByteArray raw = QByteArray::fromHex(enc.toLatin1());
        // The length bytes carry the outer mask alone, while the value bytes further down carry
        // both.
        const int p = quint8(raw[0]) ^ kOuterMask;
        const int s = quint8(raw[1]) ^ kOuterMask;
        ASSERT_GE(p, 1);
        ASSERT_LE(p, 32);
        ASSERT_GE(s, 1);
        ASSERT_LE(s, 32);
        ASSERT_EQ(raw.size(), 2 + p + n + s);
        for (qsizetype i = 0; i < n; ++i)
            ASSERT_EQ(quint8(raw[2 + p + i]) ^ kOuterMask ^ kInnerMask, quint8(plain[i]));
    }
    // Equal masks would cancel each other and leave the value bytes readable as they are.
    EXPECT_NE(kInnerMask, kOuterMask);
}

TEST(SettingsCodec, Decbytes)
{
    struct Case {
        const char16_t* text;
        bool ok;
        QByteArray bytes;
    } cases[] = {
        {u"", true, QByteArray()},
        {u"00FFa0", true, QByteArray("\x00\xFF\xA0", 3)},
        {u"0aB", true, QByteArray("\x0A", 1)},  // the odd last character is ignored
        {u"0G", false, {}},
        {u" 0", false, {}},
        {u"zz00", false, {}},
        {u"0\u0661", false, {}},  // a non-ASCII digit is not hexadecimal
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        const std::optional<QByteArray> got = decbytes(text);
        ASSERT_EQ(got.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(*got, c.bytes);
        }
    }
    EXPECT_EQ(encbytes(QByteArray("\x00\xAB\x7f", 3)), QStringLiteral("00AB7F"));
}

TEST(SettingsCodec, DerndsRejectsWhatRndsNeverWrites)
{
    // Builds a frame from chosen lengths, with zero bytes after them, so that dernds has to decide
    // by the lengths and the total size.
    auto framed = [](int p, int s, int total) {
        QByteArray b(total, '\0');
        if (total > 0)
            b[0] = char(p ^ kOuterMask);
        if (total > 1)
            b[1] = char(s ^ kOuterMask);
        return b;
    };
    EXPECT_FALSE(dernds(QByteArray()).has_value());
    EXPECT_FALSE(dernds(framed(1, 1, 1)).has_value());   // one length byte only
    EXPECT_FALSE(dernds(framed(0, 1, 10)).has_value());  // no leading padding
    EXPECT_FALSE(dernds(framed(1, 33, 40)).has_value()); // padding too long
    // Two length bytes and two paddings of 5 need 12 bytes: 11 is one short, and 12 leaves an
    // empty value.
    EXPECT_FALSE(dernds(framed(5, 5, 11)).has_value());  // paddings longer than the rest
    ASSERT_TRUE(dernds(framed(5, 5, 12)).has_value());   // an empty value
    EXPECT_TRUE(dernds(framed(5, 5, 12))->isEmpty());
    EXPECT_FALSE(decodeValue(u"A7").has_value());
    // Applying xors twice restores the input, so one function serves both directions.
    EXPECT_EQ(xors(xors(QByteArray("abc"))), QByteArray("abc"));
}

}  // namespace
}  // namespace corvane
