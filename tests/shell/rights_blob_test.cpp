// The rights file of table granted: both forms, short and hostile files,
// and the check every editing action makes.
#include "shell/rights_blob.h"

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// Puts the line end after every line, the last included; a test that needs an unfinished last line
// appends it itself.
QByteArray lines(std::initializer_list<const char*> list, const char* end = "\r\n")
{
    QByteArray out;
    for (const char* l : list)
        out += QByteArray(l) + end;
    return out;
}

// Lists the rights in order, so that joined together character n stands for right n as long as
// each right is one character.
QStringList rightsOf(const RightsFile& f)
{
    QStringList out;
    for (const QString& r : f.rights)
        out << r;
    return out;
}

TEST(RightsBlob, Ver2GivesFourteenRightsAndTheObjectIds)
{
    // After the marker come the count 14, fourteen right lines, the object count 3 and the three
    // ids.
    const RightsFile f = readRightsFile(lines({"ver2", "14", "1", "0", "1", "1", "0", "1", "1", "1",
                                               "0", "1", "1", "1", "0", "1", "3", "5", "7", "-2"}));
    EXPECT_TRUE(f.ver2);
    EXPECT_EQ(rightsOf(f).join(QString()), QStringLiteral("10110111011101"));
    EXPECT_EQ(f.objects, (QVector<qint32>{5, 7, -2}));
    EXPECT_TRUE(f.notes.isEmpty()) << f.notes.join(QStringLiteral("; ")).toStdString();
}

TEST(RightsBlob, LegacyFileGivesFourteenRightsAndNoObjects)
{
    // Without the marker the first line is already a right. The lines "12" and "13" follow the
    // fourteenth right and must not be taken for object ids.
    const RightsFile f = readRightsFile(
        lines({"0", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "0", "12", "13"}));
    EXPECT_FALSE(f.ver2);
    EXPECT_EQ(rightsOf(f).join(QString()), QStringLiteral("01111111111110"));
    EXPECT_TRUE(f.objects.isEmpty());
}

TEST(RightsBlob, MissingRightLinesAreDeniedInVer2AndGrantedInTheOldForm)
{
    // Cut after 10 right lines.
    const RightsFile v2 =
        readRightsFile(lines({"ver2", "14", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1"}));
    EXPECT_EQ(rightsOf(v2).join(QString()), QStringLiteral("11111111110000"));
    EXPECT_TRUE(v2.objects.isEmpty());
    EXPECT_FALSE(v2.notes.isEmpty());

    const RightsFile old = readRightsFile(lines({"0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}));
    // Ten lines were read as "0"; the four missing ones become "1", whereas the ver2 file above
    // gets "0" for them.
    EXPECT_EQ(rightsOf(old).join(QString()), QStringLiteral("00000000001111"));

    // A count below 14 leaves the rights after it denied; the object list follows it.
    const RightsFile fewer = readRightsFile(lines({"ver2", "2", "1", "1", "1", "9"}));
    // The count 2 takes two rights, the next "1" is the object count and "9" the single id.
    EXPECT_EQ(rightsOf(fewer).join(QString()), QStringLiteral("11000000000000"));
    EXPECT_EQ(fewer.objects, QVector<qint32>{9});
}

TEST(RightsBlob, EmptyOrHeadlessFilesGrantNothing)
{
    // An empty file has no marker either, but must not get the old form's granting of missing
    // lines. In the third blob the count is not a number, so the "1" after it grants nothing.
    for (const QByteArray& blob : {QByteArray(), QByteArray("ver2\r\n"), QByteArray("ver2\r\nxx\r\n1\r\n")}) {
        const RightsFile f = readRightsFile(blob);
        EXPECT_EQ(rightsOf(f).join(QString()), QStringLiteral("00000000000000")) << blob.toStdString();
        EXPECT_TRUE(f.objects.isEmpty());
    }
}

TEST(RightsBlob, ExtraRightLinesAndDamagedObjectListsAreSkipped)
{
    // 16 right lines: the last two are skipped and the object list is still found.
    QByteArray blob = lines({"ver2", "16"});
    for (int i = 0; i < 16; ++i)
        blob += "1\r\n";
    blob += lines({"2", "41", "42"});
    RightsFile f = readRightsFile(blob);
    EXPECT_EQ(rightsOf(f).join(QString()), QStringLiteral("11111111111111"));
    EXPECT_EQ(f.objects, (QVector<qint32>{41, 42}));

    // Object lines that are not numbers, or missing, are left out; no id 0 appears.
    QByteArray broken = lines({"ver2", "14"});
    for (int i = 0; i < 14; ++i)
        broken += "1\r\n";
    // The list claims a million ids but has four lines. "abc" is no number and 99999999999 exceeds
    // 32 bits, which leaves 8 and 9.
    broken += lines({"1000000", "8", "abc", "99999999999", "9"});
    f = readRightsFile(broken);
    EXPECT_EQ(f.objects, (QVector<qint32>{8, 9}));
    EXPECT_GE(f.notes.size(), 3);
}

TEST(RightsBlob, LineEndsOfEitherKindAreRead)
{
    QByteArray blob = lines({"ver2", "14"}, "\n");
    for (int i = 0; i < 14; ++i)
        blob += i % 2 ? "1\n" : "0\n";
    // The "1" is the object count, so 77 is the only id and is read although no line end follows
    // it.
    blob += "1\n77";  // last line without its end
    const RightsFile f = readRightsFile(blob);
    EXPECT_EQ(rightsOf(f).join(QString()), QStringLiteral("01010101010101"));
    EXPECT_EQ(f.objects, QVector<qint32>{77});
}

TEST(RightsBlob, WritingGivesTheVer2FileAndReadsBack)
{
    Rights r = allRights();
    // Indexes start at 0 while rights are numbered from 1, so r[1] is right 2 and r[11] is right
    // 12.
    r[1] = QStringLiteral("0");
    r[11] = QStringLiteral("x");  // anything but "1" is written "0"
    const QByteArray bytes = writeRightsFile(r, {5, 7});
    EXPECT_EQ(bytes, QByteArray("ver2\r\n14\r\n1\r\n0\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n0\r\n"
                                "1\r\n1\r\n2\r\n5\r\n7\r\n"));
    const RightsFile back = readRightsFile(bytes);
    EXPECT_EQ(rightsOf(back).join(QString()), QStringLiteral("10111111111011"));
    EXPECT_EQ(back.objects, (QVector<qint32>{5, 7}));
    EXPECT_EQ(readRightsFile(writeRightsFile(allRights(), {})).objects, QVector<qint32>{});
}

// Right 12 is allowed only by an exact "1". The others in the table are refused only by an exact
// "0", so an empty text, "2" and even "0 " with a space allow right 1.
TEST(RightsBlob, TheCheckRefusesOnlyAnExactZeroExceptRightTwelve)
{
    struct Case {
        int right;
        const char* text;
        bool allowed;
    } cases[] = {
        {1, "1", true},  {1, "0", false}, {1, "", true},    {1, "2", true}, {1, "0 ", true},
        {12, "1", true}, {12, "0", false}, {12, "", false}, {12, "2", false},
        {14, "0", false}, {0, "1", false}, {15, "1", false},
    };
    for (const Case& c : cases) {
        Rights r = allRights();
        // The numbers 0 and 15 have no element to set. They must be refused although all the
        // stored rights are granted.
        if (c.right >= 1 && c.right <= kRightsCount)
            r[c.right - 1] = QString::fromLatin1(c.text);
        EXPECT_EQ(rightAllows(r, static_cast<Right>(c.right)), c.allowed) << c.right << " \"" << c.text << "\"";
    }
}

}  // namespace
}  // namespace corvane
