/*
 * Checks the conversion between Windows-1251 bytes and UTF-16, for single characters and for whole
 * strings. Byte 0x98 is the one without a character: it decodes to U+FFFD and cannot be encoded
 * back. For a character without a byte, cp1251Byte answers -1, while toCp1251 writes '?'.
 */
#include "shell/cp1251.h"
#include "tests/shell/qt_print.h"

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

TEST(Cp1251, EveryAssignedByteSurvivesARoundTrip)
{
    // Leaves out 0x98, which would come back as '?' and break the round trip.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        if (b != 0x98)
            all.append(static_cast<char>(b));
    ASSERT_EQ(all.size(), 255);

    const QString text = fromCp1251(all);
    // One character for each byte, so positions in text and bytes agree.
    ASSERT_EQ(text.size(), 255);
    EXPECT_FALSE(text.contains(QChar(0xFFFD)));
    EXPECT_EQ(toCp1251(text), all);
    for (int b = 0; b < 256; ++b) {
        if (b == 0x98)
            continue;
        EXPECT_EQ(cp1251Byte(cp1251Char(static_cast<unsigned char>(b))), b) << "byte " << b;
    }
}

TEST(Cp1251, CyrillicCaptionEncodesToItsSingleBytes)
{
    const QByteArray bytes = toCp1251(QStringLiteral("Группа 1"));
    EXPECT_EQ(bytes, QByteArray::fromHex("C3F0F3EFEFE02031"));
    EXPECT_EQ(fromCp1251(bytes), QStringLiteral("Группа 1"));
}

TEST(Cp1251, KnownLettersAndSigns)
{
    struct Case {
        char16_t unicode;
        // An int, like the result of cp1251Byte, which needs room for -1 beside 0 to 255.
        int byte;
    };
    const Case cases[] = {
        {u'Ё', 0xA8}, {u'ё', 0xB8}, {u'А', 0xC0}, {u'я', 0xFF}, {u'№', 0xB9},
        {u'€', 0x88}, {u'°', 0xB0}, {u'—', 0x97}, {u'«', 0xAB}, {0x00A0, 0xA0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp1251Byte(QChar(c.unicode)), c.byte) << int(c.unicode);
        EXPECT_EQ(cp1251Char(static_cast<unsigned char>(c.byte)), QChar(c.unicode));
    }
}

TEST(Cp1251, UnassignedByteAndForeignCharacters)
{
    EXPECT_EQ(cp1251Char(0x98), QChar(0xFFFD));
    EXPECT_EQ(fromCp1251(QByteArray("\x98", 1)), QString(QChar(0xFFFD)));
    // Characters without a cp1251 byte become '?', one byte each.
    EXPECT_EQ(cp1251Byte(QChar(0x00FC)), -1);
    // The replacement character does not map back to 0x98.
    EXPECT_EQ(cp1251Byte(QChar(0xFFFD)), -1);
    EXPECT_EQ(toCp1251(QStringLiteral("aüb\u4E2D")), QByteArray("a?b?"));
    EXPECT_TRUE(toCp1251(QString()).isEmpty());
}

}  // namespace
}  // namespace corvane
