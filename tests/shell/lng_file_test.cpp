/*
 * Checks reading and writing of language files, from raw bytes to parsed texts and back. Bytes are
 * first decoded as UTF-16LE or UTF-8, and a file that cannot be decoded is refused as a whole with
 * an error. The decoded text is then split into header values, numbered properties by window
 * section, and named constants; a bad line here costs only itself and a warning. Writing runs the
 * other way, and the round-trip tests tie both directions together, down to the escapes that keep
 * a value on one line.
 */
#include "shell/lng_file.h"

#include <gtest/gtest.h>

#include "tests/shell/qt_print.h"

namespace corvane {
namespace CORVANE_TU {

// Builds UTF-16LE file bytes by hand (BOM, then each UTF-16 unit low byte
// first), independent of the encoder under test.
QByteArray utf16leFile(const QString& text)
{
    // The length is given explicitly; the two bytes are the mark by which the reader recognises
    // UTF-16LE.
    QByteArray b("\xFF\xFE", 2);
    for (QChar c : text) {
        // The letter A, 0x0041, becomes the bytes 41 00.
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}

// In the constants a doubled backslash puts a real backslash into the file, so restr125 stays on
// one line there and holds escapes, whereas the single \r\n ends a line.
const QString kFixture = QString::fromUtf8(
    "; translation of the test program\r\n"
    "TargetApplication=corvane\r\n"
    "SourceLANGID=1033\r\n"
    "LANGID=1049\r\n"
    "\r\n"
    "[fmAbout]\r\n"
    "00000001=About the program\r\n"
    "00000002= Leading blank kept\r\n"
    "\r\n"
    "[Form1]\r\n"
    "00000010=Main window\r\n"
    "00000003=a=b\r\n"
    "[$CONSTANTS]\r\n"
    "restr0=DONE!\r\n"
    "restr372=d\r\n"
    "restr125=Line one\\nLine two\\tTab \\\\ back\\q\r\n"
    "restr5=\r\n");

TEST(LngFile, ParsesHeaderWindowSectionsAndConstantsFromUtf16le)
{
    QString error;
    QStringList warnings;
    const auto f = LngFile::fromBytes(utf16leFile(kFixture), &error, &warnings);
    ASSERT_TRUE(f.has_value()) << error.toStdString();
    // The comment line and the blank lines of the fixture are legal and must pass without a
    // warning.
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();

    EXPECT_EQ(f->header.size(), 3);
    EXPECT_EQ(f->headerValue("TargetApplication"), "corvane");
    EXPECT_EQ(f->langId(), 1049);

    // Only the two windows count as sections; the lines under $CONSTANTS go to the constants list
    // instead.
    ASSERT_EQ(f->sections.size(), 2);
    const LngFile::Section* about = f->section("fmAbout");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->properties.value(1), "About the program");
    EXPECT_EQ(about->properties.value(2), " Leading blank kept");
    const LngFile::Section* main = f->section("Form1");
    ASSERT_NE(main, nullptr);
    // Property numbers are decimal despite their leading zeros: 00000010 is ten.
    EXPECT_EQ(main->properties.value(10), "Main window");
    EXPECT_EQ(main->properties.value(3), "a=b");  // only the first '=' splits
    EXPECT_EQ(f->section("$CONSTANTS"), nullptr);

    ASSERT_EQ(f->constants.size(), 4);
    EXPECT_EQ(f->constants.at(0), qMakePair(QString("restr0"), QString("DONE!")));
    EXPECT_EQ(f->constants.at(1).second, "d");
    // The known escapes become a line feed, a tab and a single backslash, while the unknown \q
    // keeps its backslash.
    EXPECT_EQ(f->constants.at(2).second, "Line one\nLine two\tTab \\ back\\q");
    // An empty value is kept as an entry and not dropped.
    EXPECT_EQ(f->constants.at(3), qMakePair(QString("restr5"), QString()));
}

TEST(LngFile, BadLinesAreSkippedWithTheirLineNumbers)
{
    // The lines end in a bare LF here, which the parser has to accept too. Numbering starts at 1
    // and counts every line, section headings included.
    const QString text = QString::fromUtf8(
        "LANGID=1049\n"
        "[fmAbout]\n"
        "caption=About\n"     // 3: not a property number
        "00000001=About\n"
        "no equals sign\n"    // 5
        "00000001=Again\n"    // 6: given twice, the first stays
        "[$CONSTANTS]\n"
        "restr1=one\n"
        "restr1=two\n"        // 9
        "=nameless\n");       // 10
    QStringList warnings;
    const LngFile f = LngFile::fromText(text, &warnings);
    ASSERT_EQ(warnings.size(), 5) << warnings.join(u'\n').toStdString();
    EXPECT_TRUE(warnings.at(0).startsWith("line 3:"));
    EXPECT_TRUE(warnings.at(1).startsWith("line 5:"));
    EXPECT_TRUE(warnings.at(2).startsWith("line 6:"));
    EXPECT_TRUE(warnings.at(3).startsWith("line 9:"));
    EXPECT_TRUE(warnings.at(4).startsWith("line 10:"));
    EXPECT_EQ(f.section("fmAbout")->properties.value(1), "About");
    // Both the repeated restr1 and the nameless line are left out, and the first value stands.
    ASSERT_EQ(f.constants.size(), 1);
    EXPECT_EQ(f.constants.at(0).second, "one");
}

TEST(LngFile, UndecodableBytesAreRefused)
{
    // The byte strings below are given with their lengths, because some contain zero bytes that
    // would otherwise end them early.
    QString error;
    // A UTF-16LE byte-order mark followed by an odd number of bytes.
    EXPECT_FALSE(LngFile::fromBytes(QByteArray("\xFF\xFE\x41\x00\x42", 5), &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    // No byte-order mark and not UTF-8 (cp1251 bytes).
    error.clear();
    EXPECT_FALSE(LngFile::fromBytes(QByteArray("LANGID=1049\r\n\xCF\xF0\xE8", 16), &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    // A lone surrogate in UTF-16LE.
    EXPECT_FALSE(LngFile::fromBytes(QByteArray("\xFF\xFE\x00\xD8\x41\x00", 6), &error).has_value());
}

TEST(LngFile, AcceptsUtf8WithOrWithoutByteOrderMark)
{
    const QByteArray utf8 = QString::fromUtf8("[$CONSTANTS]\nrestr2=ВНИМАНИЕ!\n").toUtf8();
    // The same content with and without the mark must give the same result.
    for (const QByteArray& bytes : {utf8, QByteArray("\xEF\xBB\xBF") + utf8}) {
        QString error;
        const auto f = LngFile::fromBytes(bytes, &error);
        ASSERT_TRUE(f.has_value()) << error.toStdString();
        ASSERT_EQ(f->constants.size(), 1);
        EXPECT_EQ(f->constants.at(0).second, QString::fromUtf8("ВНИМАНИЕ!"));
    }
}

TEST(LngFile, WrittenBytesAreUtf16leWithBomAndCrlfAndReadBack)
{
    LngFile f;
    f.header = {{"SourceLANGID", "1033"}, {"LANGID", "1049"}};
    f.addSection("fmOptions").properties.insert(7, QString::fromUtf8("Настройки"));
    f.addSection("fmOptions").properties.insert(12, " Russian");
    // The second value holds a line feed and a backslash, so it comes back intact only if writing
    // escapes both.
    f.constants = {{"restr1", ". Done!"}, {"restr9", "two\nlines\\"}};

    const QByteArray bytes = f.toBytes();
    ASSERT_GE(bytes.size(), 2);
    EXPECT_EQ(quint8(bytes[0]), 0xFF);
    EXPECT_EQ(quint8(bytes[1]), 0xFE);
    EXPECT_EQ(bytes.size() % 2, 0);
    // Every LF unit is preceded by a CR unit.
    int lineEnds = 0;
    // Starts after the two mark bytes and moves one UTF-16 unit, two bytes, at a time.
    for (qsizetype i = 2; i + 1 < bytes.size(); i += 2) {
        // The high byte is checked too: a letter such as U+040A also has 0A as its low byte but is
        // no line end.
        if (bytes[i] == '\n' && bytes[i + 1] == 0) {
            ++lineEnds;
            // Makes sure a unit other than the mark stands before the LF, so the look back stays
            // within the text.
            ASSERT_GE(i, 4);
            EXPECT_EQ(bytes[i - 2], '\r');
            EXPECT_EQ(bytes[i - 1], 0);
        }
    }
    // Two header values, two headings, two properties and two constants make at least eight lines,
    // so the loop cannot have passed by finding nothing.
    EXPECT_GT(lineEnds, 6);
    // The property number is written with eight digits.
    EXPECT_TRUE(f.toText().contains("\n00000007=")) << f.toText().toStdString();

    QString error;
    const auto back = LngFile::fromBytes(bytes, &error);
    ASSERT_TRUE(back.has_value()) << error.toStdString();
    EXPECT_EQ(back->header, f.header);
    EXPECT_EQ(back->constants, f.constants);
    ASSERT_NE(back->section("fmOptions"), nullptr);
    EXPECT_EQ(back->section("fmOptions")->properties, f.section("fmOptions")->properties);
}

TEST(LngFile, EscapesRoundTrip)
{
    // Each pair is a raw value and its form in the file. The last raw value holds a backslash
    // followed by n; doubling the backslash keeps it from being read back as a line feed.
    const QList<QPair<QString, QString>> cases = {
        {"plain", "plain"},
        {"a\nb", "a\\nb"},
        {"a\r\nb", "a\\r\\nb"},
        {"tab\there", "tab\\there"},
        {"C:\\dir\\", "C:\\\\dir\\\\"},
        {"\\n literally", "\\\\n literally"},
    };
    for (const auto& [raw, escaped] : cases) {
        EXPECT_EQ(LngFile::escape(raw), escaped) << raw.toStdString();
        EXPECT_EQ(LngFile::unescape(escaped), raw) << escaped.toStdString();
    }
    // An unknown escape and a trailing backslash stay as written.
    EXPECT_EQ(LngFile::unescape("\\x"), "\\x");
    // A backslash at the very end has no character after it to form an escape with, so it is kept.
    EXPECT_EQ(LngFile::unescape("end\\"), "end\\");
}

}  // namespace
}  // namespace corvane
