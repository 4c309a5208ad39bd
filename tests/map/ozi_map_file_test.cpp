/*
 * Checks both directions of the map calibration files: turning a picture's corners into text and
 * getting the corners back from such text. The writer tests start from the fixed corners of
 * sydney(), look at the bytes line by line, then at the degree and minute fields, and finally
 * write a file and read it again. The reader tests build variants with mapText, put them on disk
 * with writeText and pass the path to get_from_map_file. A result is usable only if corners 1 and
 * 3 and the picture itself are found; the other two corners can be derived.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "map/ozi_map_file.h"
#include "shell/cp1251.h"

using namespace corvane;

namespace CORVANE_TU {

void writeText(const QString& path, const QByteArray& bytes)
{
    // The file is closed, and so flushed, when f goes out of scope, which lets the caller read it
    // at once. A failed ASSERT leaves only this helper, not the calling test.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

MapFileCorners sydney()
{
    MapFileCorners c;
    c.imageName = QStringLiteral("карта.jpg");
    c.width = 256;
    c.height = 256;
    c.lon1 = 151.25;
    c.lat1 = -33.5;
    // lon2 and lat2 belong to the far edge of the picture, pixel 256, while lonLast and latLast
    // belong to its last pixel, 255. The writer uses the first pair for the MMPLL corners and the
    // second for Point02.
    c.lon2 = 151.2534332275;
    c.lat2 = -33.502862;
    c.lonLast = 151.253420;
    c.latLast = -33.502851;
    return c;
}

// A file in the common layout with the MMPLL lines given.
QByteArray mapText(const QByteArray& image, const QList<QByteArray>& mmpll,
                   const QByteArray& mmpnum = "MMPNUM,4")
{
    // The pixel pairs written below are all 0,0 and there are five of them whatever mmpnum says,
    // so the corners can come only from the MMPLL lines.
    QByteArray t = "OziExplorer Map Data File Version 2.2\r\nx\r\n" + image
                   + "\r\n1 ,Map Code,\r\nWGS 84,WGS 84,   0.0000,   0.0000,WGS 84\r\n"
                     "MM0,Yes\r\n" + mmpnum + "\r\n";
    for (int i = 1; i <= 5; ++i)
        t += "MMPXY," + QByteArray::number(i) + ",0,0\r\n";
    for (const QByteArray& l : mmpll)
        t += l + "\r\n";
    t += "IWH,Map Image Width/Height,256,256\r\n";
    return t;
}

TEST(OziMapWriter, SydneyPictureHasTheKnownLinesInFiftySixCrlfLines)
{
    const QByteArray bytes = mapFileBytes(sydney());
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    QList<QByteArray> lines = bytes.split('\n');
    // The text ends with a line break, so the split leaves an empty piece after it that is no
    // line.
    lines.removeLast();
    ASSERT_EQ(lines.size(), 56);
    for (const QByteArray& l : lines)
        EXPECT_TRUE(l.endsWith('\r')) << l.constData();
    EXPECT_EQ(bytes.count('\n'), 56);
    EXPECT_EQ(bytes.count('\r'), 56);
    // Takes line numbers counted from 1, drops the carriage return and decodes the text.
    auto line = [&](int n) { return fromCp1251(lines[n - 1].chopped(1)); };
    EXPECT_EQ(line(1), "OziExplorer Map Data File Version 2.2");
    EXPECT_EQ(line(2), QStringLiteral("карта.jpg"));
    EXPECT_EQ(lines[1].chopped(1), QByteArray("\xea\xe0\xf0\xf2\xe0.jpg"));  // cp1251
    EXPECT_EQ(line(5), "WGS 84,WGS 84,   0.0000,   0.0000,WGS 84");
    EXPECT_EQ(line(10), "Point01,xy,    0,    0,in, deg,  33,  30.000,S, 151,  15.000,E, grid,"
                        "   ,           ,           ,N");
    // The minutes show which corner is used: 0.253420 * 60 = 15.2052 gives 15.205, while lon2
    // would give 15.206. The sign of a value goes into the letters S and E.
    EXPECT_EQ(line(11), "Point02,xy,  255,  255,in, deg,  33,  30.171,S, 151,  15.205,E, grid,"
                        "   ,           ,           ,N");
    EXPECT_EQ(line(12), "Point03,xy,     ,     ,in, deg,    ,        ,N,    ,        ,W, grid,"
                        "   ,           ,           ,N");
    EXPECT_TRUE(line(39).startsWith("Point30,xy,     ,"));
    EXPECT_EQ(line(40), "Projection Setup,,,,,,,,,,");
    EXPECT_EQ(line(47), "MMPXY,2,256,0");
    EXPECT_EQ(line(48), "MMPXY,3,256,256");
    EXPECT_EQ(line(50), "MMPLL,1,  151.25,  -33.5");
    // Corners are cut (not rounded) to 6 decimals.
    EXPECT_EQ(line(51), "MMPLL,2,  151.253433,  -33.5");
    EXPECT_EQ(line(52), "MMPLL,3,  151.253433,  -33.502862");
    EXPECT_EQ(line(53), "MMPLL,4,  151.25,  -33.502862");
    EXPECT_TRUE(line(54).startsWith("MM1B,1.24"));  // ~1.245 m per pixel at 33.5 S, zoom 17
    EXPECT_EQ(line(56), "IWH,Map Image Width/Height,256,256");
}

TEST(OziMapWriter, DegreesAndMinutesFields)
{
    struct Case {
        double v;
        const char* deg;
        const char* min;
    } cases[] = {
        {-33.5, " 33", " 30.000"},
        {151.25, "151", " 15.000"},
        {0.0, "  0", "  0.000"},
        {-0.25, "  0", " 15.000"},
        {10.9999999, " 11", "  0.000"},     // 59.99994 minutes carry into the degree
        {179.99999, "179", " 59.999"},      // 59.9994 minutes stay below 60
        {5.123456789, "  5", "  7.407"},
    };
    // Degrees and minutes come from separate calls that have to agree on the carry: for 10.9999999
    // the minutes round to 60.000, so one returns 11 and the other 0.000. The sign is dropped in
    // both, and the fields are padded to 3 and 7 characters.
    for (const Case& c : cases) {
        EXPECT_EQ(mapDegrees(c.v), QLatin1String(c.deg)) << c.v;
        EXPECT_EQ(mapMinutes(c.v), QLatin1String(c.min)) << c.v;
    }
}

TEST(OziMapWriter, WritesThroughASaveFileAndReadsBack)
{
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("карта.jpg"));
    // The picture has to exist, because the reader refuses a file whose picture it cannot find.
    writeText(image, "jpeg");
    const QString path = dir.filePath(QStringLiteral("карта.map"));
    ASSERT_TRUE(writeMapFile(path, sydney()));
    const crd_map m = get_from_map_file(path);
    EXPECT_EQ(m.path, image);
    EXPECT_DOUBLE_EQ(m.lon[0], 151.25);
    EXPECT_DOUBLE_EQ(m.lat[0], -33.5);
    // Six decimals survive the trip, so this differs from the longer value that sydney() holds.
    EXPECT_DOUBLE_EQ(m.lon[2], 151.253433);
    EXPECT_DOUBLE_EQ(m.lat[2], -33.502862);
    EXPECT_DOUBLE_EQ(m.lon[3], 151.25);
    EXPECT_DOUBLE_EQ(m.lat[1], -33.5);
    // A folder where the file cannot be made.
    QString error;
    EXPECT_FALSE(writeMapFile(dir.filePath("no/such/dir/a.map"), sydney(), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(OziMapReader, Cases)
{
    QTemporaryDir dir;
    writeText(dir.filePath("a.jpg"), "jpeg");
    const QString absImage = dir.filePath("a.jpg").toUtf8();
    // The corners run from the top left clockwise. A missing corner 2 takes its longitude from 3
    // and its latitude from 1, giving 31.5 and 60.25; corner 4 takes them the other way round.
    const QByteArray l1 = "MMPLL,1,  30.5,  60.25";
    const QByteArray l2 = "MMPLL,2,  31.5,  60.25";
    const QByteArray l3 = "MMPLL,3,  31.5,  59.75";
    const QByteArray l4 = "MMPLL,4,  30.5,  59.75";
    struct Case {
        const char* name;
        QByteArray text;
        bool usable;
        // Rows that are not usable leave these out; they are then zero and are not read, since the
        // loop moves on first.
        double lon2, lat2, lon4, lat4;
    } cases[] = {
        {"all four", mapText(absImage.toUtf8(), {l1, l2, l3, l4}), true, 31.5, 60.25, 30.5, 59.75},
        {"2 and 4 without values", mapText(absImage.toUtf8(), {l1, "MMPLL,2,", l3, "MMPLL,4,  ,"}),
         true, 31.5, 60.25, 30.5, 59.75},
        {"2 and 4 absent", mapText(absImage.toUtf8(), {l1, l3}), true, 31.5, 60.25, 30.5, 59.75},
        {"corner 1 missing", mapText(absImage.toUtf8(), {"MMPLL,1, x, y", l2, l3, l4}), false},
        {"corner 3 absent", mapText(absImage.toUtf8(), {l1, l2, l4}), false},
        {"windows path, picture beside", mapText("C:\\maps\\a.jpg", {l1, l2, l3, l4}), true,
         31.5, 60.25, 30.5, 59.75},
        {"picture nowhere", mapText("C:\\maps\\b.jpg", {l1, l2, l3, l4}), false},
        {"five points", mapText("a.jpg", {l1, l2, l3, l4, "MMPLL,5,  40,  40"}, "MMPNUM,5"), true,
         31.5, 60.25, 30.5, 59.75},
        {"lines in another order", mapText("a.jpg", {l4, l3, l2, l1}), true, 31.5, 60.25, 30.5,
         59.75},
        {"not a calibration file", "Some Other Format\r\nx\r\na.jpg\r\n" + l1 + "\r\n" + l3, false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        // The file lies in the same folder as a.jpg, which is how a bare name or a foreign path
        // still leads to the picture.
        const QString path = dir.filePath("t.map");
        writeText(path, c.text);
        const crd_map m = get_from_map_file(path);
        EXPECT_EQ(m.usable(), c.usable) << c.name;
        // A refused file must leave nothing behind, not even corners that were read correctly,
        // such as corner 1 in the row without corner 3.
        if (!c.usable) {
            EXPECT_TRUE(m.path.isEmpty()) << c.name;
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(m.lon[i], kMapNoValue) << c.name;
                EXPECT_EQ(m.lat[i], kMapNoValue) << c.name;
            }
            continue;
        }
        // Canonical paths are compared because the same picture may be reached by differently
        // written paths.
        EXPECT_EQ(QFileInfo(m.path).canonicalFilePath(),
                  QFileInfo(dir.filePath("a.jpg")).canonicalFilePath())
            << c.name;
        EXPECT_DOUBLE_EQ(m.lon[0], 30.5) << c.name;
        EXPECT_DOUBLE_EQ(m.lat[0], 60.25) << c.name;
        EXPECT_DOUBLE_EQ(m.lon[2], 31.5) << c.name;
        EXPECT_DOUBLE_EQ(m.lat[2], 59.75) << c.name;
        EXPECT_DOUBLE_EQ(m.lon[1], c.lon2) << c.name;
        EXPECT_DOUBLE_EQ(m.lat[1], c.lat2) << c.name;
        EXPECT_DOUBLE_EQ(m.lon[3], c.lon4) << c.name;
        EXPECT_DOUBLE_EQ(m.lat[3], c.lat4) << c.name;
    }
    EXPECT_FALSE(get_from_map_file(dir.filePath("missing.map")).usable());
}

TEST(OziMapReader, FileNameOfAnyPath)
{
    // Both kinds of separator are understood on any platform, and a path ending in one has an
    // empty file name.
    EXPECT_EQ(mapImageFileName("C:\\maps\\a.jpg"), "a.jpg");
    EXPECT_EQ(mapImageFileName("/srv/maps/b.png"), "b.png");
    EXPECT_EQ(mapImageFileName("c.jpg"), "c.jpg");
    EXPECT_EQ(mapImageFileName("D:\\dir\\"), "");
}

}  // namespace
