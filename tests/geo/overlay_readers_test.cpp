// The tile-cache overlay readers: the people's-map object texts and the
// Wikimapia placemarks, with their faults, and the category list.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "geo/people_map_reader.h"
#include "geo/wiki_reader.h"

using namespace corvane;

namespace CORVANE_TU {

// Missing parent directories are made first, so a test can name a deep cache path such as
// cache/y6/12/x1y1.xml directly. The result is true only when the file opened and the whole byte
// count was accepted. The file closes as f goes out of scope, before the reader under test opens
// it.
bool write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Joins the pieces as plain text and escapes nothing: data must already be a bracketed list, and a
// double quote inside another argument would break the record. Callers add the comma after each
// record themselves.
QByteArray object(const QByteArray& id, const QByteArray& category, const QByteArray& title,
                  const QByteArray& type, const QByteArray& data)
{
    return "{\"properties\":{\"id\":\"" + id + "\",\"categoryId\":\"" + category
           + "\",\"title\":\"" + title + "\",\"type\":\"" + type + "\",\"data\":" + data + "}}";
}

TEST(PeopleMapReader, TwoGroupsOfPairsGiveTwoObjectsWithTheSameNameTypeCategoryAndLink)
{
    wiki_kml_p list;
    // The data has three bracket levels: the outer list, its groups, and the pairs in each group.
    // Two groups of two and three pairs therefore give two list entries from one record.
    const QByteArray file =
        object("42", "river", "Яуза", "polyline",
               "[[[37.1,55.1],[37.2,55.2]],[[37.3,55.3],[37.4,55.4],[37.5,55.5]]]")
        + ",";
    ASSERT_TRUE(parse_yandex_bytes(file, {}, list).ok);
    ASSERT_EQ(list.size(), 2u);
    // The first number of a pair becomes x and the second y, in file order.
    EXPECT_EQ(list[0].points, (std::vector<QPointF>{{37.1, 55.1}, {37.2, 55.2}}));
    EXPECT_EQ(list[1].points, (std::vector<QPointF>{{37.3, 55.3}, {37.4, 55.4}, {37.5, 55.5}}));
    for (const wik& w : list) {
        EXPECT_EQ(w.name, QStringLiteral("Яуза"));
        EXPECT_EQ(w.type, 2);
        EXPECT_EQ(w.category, QStringLiteral("river"));
        // The id goes into the link with its quotes still on, so id 42 ends the address as "42" in
        // double quotes, not as a bare number.
        EXPECT_EQ(w.link, QLatin1String(kPeopleMapObjectPage) + "\"42\"");
    }
}

TEST(PeopleMapReader, NamesComeFromTheTitleTheCategoryTextOrTheCode)
{
    struct Case {
        QByteArray title;
        QByteArray category;
        QString name;
    };
    // Each row is a title, a category code and the name expected. An empty title falls back to the
    // text for the code, and a code without a text is shown as it is. In the last row the opening
    // apostrophe turns into a blank, which gives two blanks in a row, and nothing remains of the
    // closing one.
    const Case cases[] = {
        {"", "building-residential", QStringLiteral("Жилое здание")},
        {"", "no-such-code", QStringLiteral("no-such-code")},
        {"Дом, 5", "building-residential", QStringLiteral("Дом")},  // cut at the comma
        {"Кафе 'Ромашка'", "poi-food-restaurant", QStringLiteral("Кафе  Ромашка")},
    };
    // The rows share one file, so entry i of the list belongs to row i.
    QByteArray file;
    for (const Case& c : cases)
        file += object("1", c.category, c.title, "point", "[[37.5,55.5]]") + ",";
    wiki_kml_p list;
    ASSERT_TRUE(parse_yandex_bytes(file, {}, list).ok);
    // Must stop the test on a mismatch, since the loop indexes cases by the list's length.
    ASSERT_EQ(list.size(), std::size(cases));
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].name, cases[i].name) << i;
        EXPECT_EQ(list[i].type, 1);
    }
    // Pins the size of the category table; adding or removing a code means changing this number.
    EXPECT_EQ(peopleCategoryCount(), 81);
}

TEST(PeopleMapReader, AnObjectWithoutIdMergesWithTheNextOne)
{
    // Written by hand because object() cannot leave the id out. This first record also has no
    // data, so it has no points of its own.
    const QByteArray file = "{\"categoryId\":\"road\",\"title\":\"Первый\",\"rank\":1}},"
                            + object("7", "river", "Второй", "polyline", "[[5,6],[7,8]]") + ",";
    wiki_kml_p list;
    ASSERT_TRUE(parse_yandex_bytes(file, {}, list).ok);
    // One entry comes out of two records: title and category from the first, points from the
    // second, whose own title and category are ignored.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, QStringLiteral("Первый"));  // first occurrences win
    EXPECT_EQ(list[0].category, QStringLiteral("road"));
    EXPECT_EQ(list[0].points, (std::vector<QPointF>{{5, 6}, {7, 8}}));
}

TEST(PeopleMapReader, AMalformedCoordinateKeepsTheObjectsBeforeIt)
{
    // In B the second pair holds x3, which is no number. B is dropped whole, with its good pair
    // [1,2], and C after it is not read.
    const QByteArray file = object("1", "road", "A", "polyline", "[[1,2],[3,4]]") + ","
                            + object("2", "road", "B", "polyline", "[[1,2],[x3,4]]") + ","
                            + object("3", "road", "C", "polyline", "[[1,2],[3,4]]") + ",";
    wiki_kml_p list;
    const OverlayReadResult r = parse_yandex_bytes(file, {}, list);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "A");
}

TEST(PeopleMapReader, MissingEmptyAndRandomFilesAddNothing)
{
    QTemporaryDir dir;
    wiki_kml_p list;
    // A file that does not exist is no fault, while one that exists but is empty is.
    EXPECT_TRUE(parse_yandex_file(dir.filePath("none.xml"), false, 0, 0, list).ok);
    ASSERT_TRUE(write(dir.filePath("empty.xml"), {}));
    EXPECT_FALSE(parse_yandex_file(dir.filePath("empty.xml"), false, 0, 0, list).ok);
    QByteArray noise(4096, 0);
    // The fixed seed gives the same 4096 bytes on every run, so a failure here can be repeated.
    QRandomGenerator gen(7);
    for (char& c : noise)
        c = char(gen.bounded(256));
    ASSERT_TRUE(write(dir.filePath("noise.xml"), noise));
    EXPECT_FALSE(parse_yandex_file(dir.filePath("noise.xml"), false, 0, 0, list).ok);
    // The same list went through all three calls, so one check at the end covers them.
    EXPECT_TRUE(list.empty());
}

TEST(PeopleMapReader, GetscatListsEachCodeOnceInFirstMetOrder)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("cache/y6/12/x1y1.xml");
    ASSERT_TRUE(write(file, object("1", "road", "A", "polyline", "[[1,2],[3,4]]") + ","
                                + object("2", "river", "B", "polyline", "[[1,2],[3,4]]") + ","
                                + object("3", "road", "C", "polyline", "[[1,2],[3,4]]") + ","));
    const QString types = dir.filePath("types.txt");
    // Two runs on the same types file: codes already listed must not be added again by the second.
    ASSERT_TRUE(getscat(file, types));
    ASSERT_TRUE(getscat(file, types));
    QFile f(types);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each code ends with CR LF. The road of object 3 is the second one met, so it does not
    // appear.
    EXPECT_EQ(f.readAll(), QByteArray("road\r\nriver\r\n"));
}

// The name x in the name tag is a decoy: the tests expect the text before the br tag in the
// description. With closed false the text stops right after the last vertex line, like a file cut
// off in the middle.
QByteArray placemark(const QByteArray& name, const QByteArray& link,
                     const QList<QByteArray>& vertices, bool closed = true)
{
    QByteArray out = "<Placemark id=\"p\">\n<name>x</name>\n<description>\n<![CDATA[\n" + name
                     + "<br>ещё текст\n";
    // Without a link another line takes its place, so the number of lines stays the same.
    out += link.isEmpty() ? QByteArray("<i>no link</i>\n") : "<a href=\"" + link + "\">ссылка</a>\n";
    out += "]]></description>\n<Polygon><outerBoundaryIs><LinearRing><coordinates>\n";
    // The closing coordinates tag shares a line with the last vertex, so the reader has to take
    // that vertex before it ends the polygon.
    for (int i = 0; i < vertices.size(); ++i)
        out += vertices[i] + (closed && i + 1 == vertices.size() ? "</coordinates>\n" : "\n");
    if (closed)
        out += "</LinearRing></outerBoundaryIs></Polygon>\n</Placemark>\n";
    return out;
}

TEST(WikiReader, PlacemarksGiveNamedPolygonsWithTheirLinks)
{
    // The quotes in the first name are escaped twice, and both layers must be undone. Of its five
    // vertices, the one with 300 and the one with 255 are left out, which leaves three.
    const QByteArray kml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml><Document>\n"
                           + placemark("Кафе &amp;quot;Ромашка&amp;quot;", "http://wikimapia.org/1/",
                                       {"37.60,55.70,0", "37.61,55.70,0", "300,55.70,0",
                                        "37.61,255,0", "37.61,55.71,0"})
                           + placemark("Парк", "", {"1,2,0", "3,4,0", "5,6,0"})
                           + placemark("Оборван", "http://x/", {"1,2,0", "3,4,0"}, false);
    wiki_kml_p list;
    ASSERT_TRUE(parse_wiki_bytes(kml, {}, list).ok);
    ASSERT_EQ(list.size(), 2u) << "the placemark cut off at the end is dropped";
    EXPECT_EQ(list[0].name, QStringLiteral("Кафе \"Ромашка\""));
    EXPECT_EQ(list[0].link, QStringLiteral("http://wikimapia.org/1/"));
    // Vertices of 255 or more are left out.
    EXPECT_EQ(list[0].points, (std::vector<QPointF>{{37.60, 55.70}, {37.61, 55.70}, {37.61, 55.71}}));
    EXPECT_EQ(list[1].name, QStringLiteral("Парк"));
    EXPECT_TRUE(list[1].link.isEmpty());
    EXPECT_EQ(list[1].points.size(), 3u);
}

TEST(WikiReader, AMalformedVertexEndsTheFileKeepingTheObjectsBefore)
{
    // The bad number is in the second vertex of B, so B is lost although its first vertex was
    // good, and C is not reached.
    const QByteArray kml = placemark("A", "", {"1,2,0", "3,4,0"})
                           + placemark("B", "", {"1,2,0", "3,x4,0"})
                           + placemark("C", "", {"1,2,0"});
    wiki_kml_p list;
    EXPECT_FALSE(parse_wiki_bytes(kml, {}, list).ok);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "A");
}

TEST(WikiReader, ZoomComesFromThePathUnderTheCacheRootAndFindFileWalksTheTree)
{
    QTemporaryDir dir;
    // The root itself lies under a directory named w3x, so the zoom has to be taken from the part
    // of the path below the root.
    const QString root = dir.filePath("w3x/data/cache/");
    ASSERT_TRUE(write(root + "w3/12/x1y1.xml", "a"));
    ASSERT_TRUE(write(root + "w3/15/x8y8.xml", "b"));
    ASSERT_TRUE(write(root + "w3/15/x8y8.XML", "c"));
    QStringList found;
    FindFile(root + "w3/", "xml", found);
    // Three files were written but two are found: the extension is compared with its case, so .XML
    // does not match xml.
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(wikiFileZoom(root, found[0]), 12);
    EXPECT_EQ(wikiFileZoom(root, found[1]), 15);
    // A path outside the root gives 0 even though it has the same w3/12 directories in it.
    EXPECT_EQ(wikiFileZoom(root, dir.filePath("elsewhere/w3/12/a.xml")), 0);
}

}  // namespace
