// The drivers text and the status text of an object.
#include "data/object_blobs.h"
#include "shell/cp1251.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

// Pins down the two text forms kept for an object by writing, reading and damaging them. The
// sample state gives nearly every field its own value, so swapped lines would show up. The status
// text is a fixed order of CRLF lines in code page 1251 and is read by position, so the order of
// the lines is the format. The drivers text has one name to a line with a selection mark in
// braces.
all_obj sampleState()
{
    all_obj o;
    o.obj.id_obj = 501;
    o.fuel_time = 41500.5;
    o.fuel_now1 = 37;
    o.fuel_now2 = -1;
    o.event_state = 1;
    gpsPoint& p = o.last;
    p.contr = QStringLiteral("Склад №2");
    p.contrFlag = true;
    p.lcontr = 12.5;
    p.date = 41500;
    p.time = 0.25;
    p.lat = 55.751244;
    p.lon = 37.618423;
    p.height = 150;
    p.speed = 62;
    p.id = 1234567;
    p.satellite = 9;
    p.online = 1;
    p.message = 255;
    p.starter = 1;
    p.angle = 270;
    p.system = 2;
    return o;
}

TEST(ObjectBlobs, StatusTextHasTwentyOneExactLines)
{
    const QByteArray expected = toCp1251(QStringLiteral(
        "41500.5\r\n37\r\n-1\r\n501\r\nСклад №2\r\nTrue\r\n12.5\r\n41500\r\n0.25\r\n55.751244\r\n"
        "37.618423\r\n150\r\n62\r\n1234567\r\n9\r\n1\r\n255\r\n1\r\n1\r\n270\r\n2\r\n"));
    EXPECT_EQ(writeStatusBlob(sampleState()), expected);
}

// Fractions are compared exactly, so the writer must give enough digits for 55.751244 to come back
// as the same double.
TEST(ObjectBlobs, StatusTextReadsBackEveryField)
{
    const all_obj o = sampleState();
    all_obj back;
    ASSERT_TRUE(readStatusBlob(writeStatusBlob(o), back));
    EXPECT_EQ(back.fuel_time, o.fuel_time);
    EXPECT_EQ(back.fuel_now1, 37);
    EXPECT_EQ(back.fuel_now2, -1);
    EXPECT_EQ(back.event_state, 1);
    const gpsPoint& p = back.last;
    EXPECT_EQ(p.contr, o.last.contr);
    EXPECT_TRUE(p.contrFlag);
    EXPECT_EQ(p.lcontr, 12.5);
    EXPECT_EQ(p.date, 41500);
    EXPECT_EQ(p.time, 0.25);
    EXPECT_EQ(p.lat, o.last.lat);
    EXPECT_EQ(p.lon, o.last.lon);
    EXPECT_EQ(p.height, 150);
    EXPECT_EQ(p.speed, 62);
    EXPECT_EQ(p.id, 1234567);
    EXPECT_EQ(p.satellite, 9);
    EXPECT_EQ(p.online, 1);
    EXPECT_EQ(p.message, 255);
    EXPECT_EQ(p.starter, 1);
    EXPECT_EQ(p.angle, 270);
    EXPECT_EQ(p.system, 2);
}

TEST(ObjectBlobs, ShortStatusTextsGiveZeroForTheMissingTail)
{
    const QByteArray full = writeStatusBlob(sampleState());
    const QList<QByteArray> lines = full.split('\n');
    for (int n : {18, 19, 20}) {
        QByteArray text;
        // Splitting at the line feed leaves the carriage return on each piece, so adding the line
        // feed back restores the full line end.
        for (int i = 0; i < n; ++i)
            text += lines[i] + '\n';
        all_obj back = sampleState();
        // The 7s show that the reader itself sets the missing fields to 0 and does not just leave
        // old values standing.
        back.event_state = 7;
        back.last.angle = 7;
        back.last.system = 7;
        ASSERT_TRUE(readStatusBlob(text, back)) << n;
        EXPECT_EQ(back.event_state, n >= 19 ? 1 : 0) << n;
        EXPECT_EQ(back.last.angle, n >= 20 ? 270 : 0) << n;
        EXPECT_EQ(back.last.system, 0) << n;
        EXPECT_EQ(back.last.starter, 1) << n;
    }
}

TEST(ObjectBlobs, UnreadableStatusTextLeavesTheStateAlone)
{
    const QByteArray full = writeStatusBlob(sampleState());
    const QList<QByteArray> cases = {
        QByteArray(),
        full.left(full.indexOf("255")),               // 16 lines
        QByteArray(full).replace("55.751244", "55,75"),  // latitude
        QByteArray(full).replace("\r\n150\r\n", "\r\n\r\n"),  // height empty
        QByteArray(full).replace("True", "Maybe"),
    };
    for (const QByteArray& text : cases) {
        all_obj o;
        o.fuel_now1 = 99;
        QString why;
        EXPECT_FALSE(readStatusBlob(text, o, &why)) << text.toStdString();
        EXPECT_FALSE(why.isEmpty());
        EXPECT_EQ(o.fuel_now1, 99);
    }
    // Line 4 (the number) is not read back.
    all_obj o;
    EXPECT_TRUE(readStatusBlob(QByteArray(full).replace("\r\n501\r\n", "\r\nx\r\n"), o));
}

// A name without a mark counts as selected. The name ends at the brace: the space before it is
// kept and the text after the mark is dropped. A bare line feed also ends a line, and the last
// line needs no ending.
TEST(ObjectBlobs, DriversTextMarksSelection)
{
    const QByteArray text = toCp1251(QStringLiteral("Иванов{1}\r\nПетров{0}\r\nСидоров\nКузнецов {1} стажёр"));
    const QVector<driv> d = readDriversBlob(text);
    ASSERT_EQ(d.size(), 4);
    EXPECT_EQ(d[0], (driv{QStringLiteral("Иванов"), true}));
    EXPECT_EQ(d[1], (driv{QStringLiteral("Петров"), false}));
    EXPECT_EQ(d[2], (driv{QStringLiteral("Сидоров"), true}));
    EXPECT_EQ(d[3], (driv{QStringLiteral("Кузнецов "), true}));
    EXPECT_TRUE(readDriversBlob(QByteArray()).isEmpty());

    // A line break inside a name would split it into two drivers when read back, so the writer
    // turns CR and LF into one space each.
    const QVector<driv> list = {{QStringLiteral("Иванов"), true}, {QStringLiteral("Пет\r\nров"), false}};
    EXPECT_EQ(writeDriversBlob(list), toCp1251(QStringLiteral("Иванов{1}\r\nПет  ров{0}\r\n")));
    EXPECT_EQ(readDriversBlob(writeDriversBlob(list)).size(), 2);
}

}  // namespace
}  // namespace corvane::test
