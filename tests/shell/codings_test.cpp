/*
 * Checks the text codings against fixed expected values: Base64 both ways, the CRC-16 checksum,
 * hexadecimal both ways and the escaping of CGI parameters. Bad input is handled differently by
 * each: Base64 decoding throws ConvertError for a wrong length but reads foreign characters as a
 * digit, while HexToInt answers 0. Dec2hex has state behind it: for values above 255 it prints
 * bytes from the calling thread's hexBuffer(), unless a view is passed, so the buffer must be
 * filled before the call.
 */
#include "shell/codings.h"
#include "tests/shell/qt_print.h"

#include <QRandomGenerator>
#include <thread>

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

TEST(Base64, KnownTextsBothWays)
{
    // RFC 4648 test vectors.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, coded] : cases) {
        EXPECT_EQ(B64Encode(QByteArray(plain)), QString::fromLatin1(coded));
        EXPECT_EQ(B64Decode(QString::fromLatin1(coded)), QByteArray(plain));
    }
    // Seven bytes leave one over after two groups of three, hence the two "=" signs. The leading
    // zero byte shows that the data is not cut as a C string would be.
    const QByteArray binary = QByteArray::fromHex("00FF10FBEF3E3F");
    EXPECT_EQ(B64Encode(binary), QStringLiteral("AP8Q++8+Pw=="));
    EXPECT_EQ(B64Decode(QStringLiteral("AP8Q++8+Pw==")), binary);
}

TEST(Base64, RoundTripOfRandomBytes)
{
    // A fixed seed gives the same bytes on every run, so a failing length can be repeated.
    QRandomGenerator rng(1234);
    // Lengths 0 to 69 pass through all three remainders of a division by three, and so through
    // each form of padding.
    for (int len = 0; len < 70; ++len) {
        QByteArray bytes(len, '\0');
        for (char& c : bytes)
            c = static_cast<char>(rng.bounded(256));
        EXPECT_EQ(B64Decode(B64Encode(bytes)), bytes) << len;
        // Qt's encoder serves as an independent reference; the round trip alone would also pass if
        // encoder and decoder shared the same mistake.
        EXPECT_EQ(B64Encode(bytes), QString::fromLatin1(bytes.toBase64()));
    }
}

TEST(Base64, LengthNotAMultipleOfFourIsRejected)
{
    // A blank counts towards the length, unlike a line break: "Zm9v Yg==" has nine characters and
    // is refused.
    for (const char* bad : {"A", "AB", "ABC", "Zm9vY", "Zm9v Yg=="}) {
        try {
            B64Decode(QString::fromLatin1(bad));
            ADD_FAILURE() << bad << " decoded";
        } catch (const ConvertError& e) {
            EXPECT_STREQ(e.what(), "Base64: Incorrect string format");
        }
    }
}

TEST(Base64, LineBreaksAreSkipped)
{
    // Wrapped output of mail and PEM tools decodes as a whole.
    EXPECT_EQ(B64Decode(QStringLiteral("Zm9v\r\nYmFy\r\n")), QByteArray("foobar"));
    // Ten characters with the breaks and eight without, so the breaks must be dropped before the
    // length is checked.
    EXPECT_EQ(B64Decode(QStringLiteral("Zm\n9vYg\r==")), QByteArray("foob"));
    // Text made of line breaks alone decodes to nothing and is not an error.
    EXPECT_EQ(B64Decode(QStringLiteral("\r\n")), QByteArray());
}

TEST(Base64, ForeignCharactersReadAs63)
{
    // "/" is 63 anyway; "-", "_", blank, "=" inside and Cyrillic letters too.
    const QByteArray slashes = B64Decode(QStringLiteral("////"));
    // Four digits of 63 are 24 one-bits, that is three bytes of FF.
    EXPECT_EQ(slashes, QByteArray::fromHex("FFFFFF"));
    for (const QString& s : {QStringLiteral("-_ Ж"), QStringLiteral("=///")})
        EXPECT_EQ(B64Decode(s), slashes) << s.toStdString();
}

TEST(Crc16, XmodemCheckValues)
{
    // The register starts at 0, so empty data gives 0, and so does a single zero byte.
    EXPECT_EQ(calc_crc16(QByteArray()), 0);
    EXPECT_EQ(calc_crc16(QByteArray("123456789")), 0x31C3);
    EXPECT_EQ(calc_crc16(QByteArray(1, 'A')), 0x58E5);
    EXPECT_EQ(calc_crc16(QByteArray::fromHex("00")), 0x0000);
    EXPECT_EQ(calc_crc16(QByteArray::fromHex("FF")), 0x1EF0);
    const char raw[] = "123456789";
    // The array also holds a terminating zero, so the length is given as 9 to leave it out.
    EXPECT_EQ(calc_crc16(raw, 9), 0x31C3);
    EXPECT_EQ(calc_crc16(raw, 0), 0);
}

TEST(Crc16, AppendingTheBigEndianCrcGivesZero)
{
    // The property the packet checks rely on.
    QByteArray packet("\x01\x02\x7F\x80\xFE hello", 11);
    const quint16 crc = calc_crc16(packet);
    // The high byte goes first; in the other order the sum over the whole packet would not come
    // out as 0.
    packet.append(static_cast<char>(crc >> 8));
    packet.append(static_cast<char>(crc & 0xFF));
    EXPECT_EQ(calc_crc16(packet), 0);
}

TEST(Dec2hex, SmallValuesAndBufferBytes)
{
    // Up to 255 the value itself is printed as two digits, and the count, 5 here, has no effect.
    const std::pair<quint32, const char*> small[] = {{0, "00"}, {10, "0A"}, {255, "FF"}, {171, "AB"}};
    for (const auto& [v, text] : small)
        EXPECT_EQ(Dec2hex(v, 5), QString::fromLatin1(text)) << v;

    auto& buf = hexBuffer();
    // Clears what an earlier call on this thread may have left in the buffer.
    buf.fill(0);
    buf[0] = 0x01;
    buf[1] = 0xAB;
    buf[2] = 0x0F;
    // The value 256 is not printed: anything above 255 selects the buffer, and the second argument
    // says how many of its bytes to show.
    EXPECT_EQ(Dec2hex(256, 3), QStringLiteral("01AB0F"));
    EXPECT_EQ(Dec2hex(70000, 2), QStringLiteral("01AB"));
    EXPECT_EQ(Dec2hex(256, 0), QString());
    EXPECT_EQ(Dec2hex(256, 600).size(), 1024);  // at most the 512 bytes
    // The count is also limited by the view: four bytes are asked for, two are there.
    EXPECT_EQ(Dec2hex(256, 4, QByteArrayView("\xDE\xAD", 2)), QStringLiteral("DEAD"));
}

TEST(Dec2hex, EachThreadHasItsOwnBuffer)
{
    hexBuffer()[0] = 0x11;
    QString other;
    std::thread worker([&] {
        hexBuffer()[0] = 0x22;
        other = Dec2hex(256, 1);
    });
    // The join comes before the read of the other thread's text, which is otherwise
    // unsynchronised.
    worker.join();
    EXPECT_EQ(other, QStringLiteral("22"));
    // With one buffer for both threads this would read 22, the value the worker wrote last.
    EXPECT_EQ(Dec2hex(256, 1), QStringLiteral("11"));
}

TEST(HexToInt, Texts)
{
    // One trailing H of either case is dropped, so "1fH" is 1 * 16 + 15 = 31, but "1HH" still
    // holds a foreign letter. One bad character voids the whole text: "12G4" gives 0, not the 18
    // read before it.
    const std::pair<const char*, qint64> cases[] = {
        {"1fH", 31},
        {"1Fh", 31},
        {"FFFFFFFF", 4294967295LL},
        {"ff", 255},
        {"0", 0},
        {"7FFFFFFFFFFFFFFF", 0x7FFFFFFFFFFFFFFFLL},
        {"G", 0},
        {"12G4", 0},
        {"", 0},
        {"H", 0},
        {"1HH", 0},
        {" 1", 0},
        {"0x10", 0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(HexToInt(QString::fromLatin1(text)), value) << text;
    // The upper case of this single character is the two letters FF, so upper-casing before
    // checking the digits would wrongly give 255.
    EXPECT_EQ(HexToInt(QStringLiteral("\uFB00")), 0);  // the "ff" ligature
}

TEST(FormatStringforCGI, Texts)
{
    // Blanks become "+", and anything other than Latin letters and digits is escaped, even ".",
    // "_" and "~". Cyrillic is escaped as its single cp1251 bytes, not as UTF-8: three letters
    // give three escapes.
    const std::pair<QString, const char*> cases[] = {
        {QStringLiteral("a b-c"), "a+b%2Dc"},
        {QStringLiteral("AZaz09"), "AZaz09"},
        {QStringLiteral("._~&="), "%2E%5F%7E%26%3D"},
        {QStringLiteral("Мир"), "%CC%E8%F0"},
        {QStringLiteral(""), ""},
    };
    for (const auto& [text, coded] : cases)
        EXPECT_EQ(FormatStringforCGI(text), QString::fromLatin1(coded)) << coded;
}

}  // namespace
}  // namespace corvane
