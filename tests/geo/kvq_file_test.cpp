// Map files: the text of the active groups written byte for byte, zipped as
// one entry without a folder (checked by unzip), read back in memory, and
// hostile or broken files refused before anything is written.
#include "geo/kvq_file.h"
#include "geo/kvq_import.h"
#include "geo/primitive_groups.h"
#include "geo/windows/tfmimport.h"

#include <QRadioButton>
#include "tests/support/schema_fixture.h"
#include "tests/support/test_caps.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <zip.h>

namespace corvane {
namespace CORVANE_TU {

// Reads a file of tests/geo/data whole and unchanged. If it cannot be opened, the failure is
// recorded and an empty array is returned.
QByteArray fixture(const char* name)
{
    // The source folder ctest names, else the one above the build folder.
    QString root = qEnvironmentVariable("CORVANE_SOURCE_DIR");
    if (root.isEmpty())
        root = QCoreApplication::applicationDirPath() + QStringLiteral("/../..");
    QFile f(root + QStringLiteral("/tests/geo/data/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    return f.readAll();
}

// A zip of the given entries, built with libzip.
QByteArray zipOf(const std::vector<std::pair<QByteArray, QByteArray>>& entries)
{
    // The archive is built in a growing memory buffer, and nothing checks the names, so a test can
    // make entries such as "../x".
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* buf = zip_source_buffer_create(nullptr, 0, 0, &ze);
    // zip_close gives up the archive's reference to the buffer. This extra one keeps the buffer
    // alive so that the finished bytes can be read from it.
    zip_source_keep(buf);
    zip_t* z = zip_open_from_source(buf, ZIP_TRUNCATE, &ze);
    for (const auto& [name, data] : entries) {
        // The last argument 0 means that libzip does not take over the data. The caller's arrays
        // must stay alive until zip_close, which is when they are read.
        zip_source_t* s = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
        zip_file_add(z, name.constData(), s, ZIP_FL_ENC_UTF_8);
    }
    // The archive is only written into the buffer here, so the reading has to come after it.
    zip_close(z);
    QByteArray out;
    zip_source_open(buf);
    zip_source_seek(buf, 0, SEEK_END);
    // The position at the end is the size of the archive; the source is then set back to the start
    // to read it all.
    out.resize(qsizetype(zip_source_tell(buf)));
    zip_source_seek(buf, 0, SEEK_SET);
    zip_source_read(buf, out.data(), zip_uint64_t(out.size()));
    zip_source_close(buf);
    // Drops the reference kept above, which frees the buffer.
    zip_source_free(buf);
    zip_error_fini(&ze);
    return out;
}

// Opening for writing empties an existing file, so one path can be used again for several
// contents. The ASSERT leaves only this function, not the test that called it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Gives each test the schema's database and a temporary folder, with helpers that read the tables
// back. Helpers that return a value use EXPECT, since ASSERT needs a function returning void.
class KvqDb : public test::SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        test::SchemaDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
    }
    qint64 count(const char* table)
    {
        // A table name cannot be bound as a parameter, so it is joined into the statement; the
        // callers pass literals.
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)));
        q.next();
        return q.value(0).toLongLong();
    }
    std::vector<PrimitiveGroupRow> groups()
    {
        std::vector<PrimitiveGroupRow> rows;
        EXPECT_TRUE(readGroups(db(), rows));
        return rows;
    }
    QStringList groupNames()
    {
        QStringList out;
        for (const PrimitiveGroupRow& g : groups())
            out << g.name;
        return out;
    }
    // The comments of one group's primitives in the order loadGroup gives them, which the tests
    // compare as a whole list.
    QStringList comments(qint64 group)
    {
        std::vector<Primitive> list;
        EXPECT_TRUE(loadGroup(db(), group, list));
        QStringList out;
        for (const Primitive& p : list)
            out << p.comment;
        return out;
    }
    // The two groups of the fixture, stored through the program's own calls.
    void storeFixture()
    {
        // Only the primitives of the first group are taken from the parsed file; the groups
        // themselves are made by name. The hidden group is put between the other two, so an export
        // that ignored the active flag would write it in the middle.
        KvqMap map;
        QString error;
        ASSERT_TRUE(parseKvqText(fixture("two_groups.kvqg"), map, &error)) << error.toStdString();
        qint64 a = 0, b = 0, off = 0;
        ASSERT_TRUE(addGroup(db(), QStringLiteral("Город"), &a));
        ASSERT_TRUE(addGroup(db(), QStringLiteral("Спрятано"), &off));
        ASSERT_TRUE(setGroupActive(db(), off, false));
        ASSERT_TRUE(addGroup(db(), QStringLiteral("Пусто"), &b));
        for (const Primitive& p : map.groups[0].primitives)
            ASSERT_TRUE(insertPrimitive(db(), a, p));
        // Gives the inactive group content of its own, so that it would show in the exported text.
        Primitive hidden;
        hidden.comment = QStringLiteral("скрытый");
        hidden.object_type = 1;
        hidden.vertices = {{1, 2}};
        ASSERT_TRUE(insertPrimitive(db(), off, hidden));
    }
    QTemporaryDir dir;
};

TEST_F(KvqDb, TheActiveGroupsExportAsOneEntryWhoseBytesEqualTheFixtureAndImportBack)
{
    storeFixture();
    KvqMap map;
    ASSERT_TRUE(readActiveMap(db(), map));
    const QString path = dir.filePath(QStringLiteral("city.kvq"));
    QString error;
    ASSERT_TRUE(writeKvqFile(path, map, &error)) << error.toStdString();

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray archive = f.readAll();
    QByteArray text;
    // The path is passed along with the bytes because the file's name helps to choose the entry.
    ASSERT_TRUE(kvqEntryText(archive, path, text, &error)) << error.toStdString();
    // A comparison of bytes also holds the export to the line ends and the number format of the
    // fixture.
    EXPECT_EQ(text, fixture("two_groups.kvqg"));

    // unzip accepts it and lists one entry without a folder.
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        GTEST_SKIP() << "no unzip";
    QProcess t;
    t.start(QStringLiteral("unzip"), {QStringLiteral("-t"), path});
    ASSERT_TRUE(t.waitForFinished(testCapMs(kHangCapMs)));
    EXPECT_EQ(t.exitCode(), 0) << t.readAll().toStdString();
    // -Z1 prints just the entry names, one to a line. Equality with a single name therefore proves
    // one entry and no folder before it.
    QProcess l;
    l.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), path});
    ASSERT_TRUE(l.waitForFinished(testCapMs(kHangCapMs)));
    EXPECT_EQ(QString::fromUtf8(l.readAll()).trimmed(), QStringLiteral("city.kvqg"));

    // Into a fresh database: the same groups, primitives and vertices.
    ASSERT_TRUE(clearGroup(db(), groups()[0].id));
    // All groups go, the inactive one too. Rows left behind would be merged with the import and
    // get numbered comments.
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM sobj_groups")));
    ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM primitives")));
    ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM sobj_coords")));
    KvqMap read;
    ASSERT_TRUE(readKvqFile(path, read, &error)) << error.toStdString();
    const ImportReport r = importKvq(db(), read, ImportModes{});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The file has three primitives with five vertices between them; the last primitive has none,
    // which is checked at the end.
    EXPECT_EQ(r.primitives, 3);
    EXPECT_EQ(r.vertices, 5);
    EXPECT_EQ(groupNames(), (QStringList{QStringLiteral("Город"), QStringLiteral("Пусто")}));
    KvqMap back;
    ASSERT_TRUE(readActiveMap(db(), back));
    // The sizes are fatal checks because the loop below indexes both maps.
    ASSERT_EQ(back.groups.size(), 2u);
    ASSERT_EQ(back.groups[0].primitives.size(), 3u);
    EXPECT_TRUE(back.groups[1].primitives.empty());
    for (size_t i = 0; i < 3; ++i) {
        const Primitive& a = map.groups[0].primitives[i];
        const Primitive& b = back.groups[0].primitives[i];
        EXPECT_EQ(a.comment, b.comment);
        EXPECT_EQ(a.contour, b.contour);
        EXPECT_EQ(a.fill, b.fill);
        EXPECT_EQ(a.contour_width, b.contour_width);
        EXPECT_EQ(a.code, b.code);
        ASSERT_EQ(a.vertices.size(), b.vertices.size());
        for (size_t v = 0; v < a.vertices.size(); ++v) {
            // Coordinates are compared within 0.0001 of a degree, while the other fields must be
            // equal.
            EXPECT_NEAR(a.vertices[v].lon, b.vertices[v].lon, 1e-4);
            EXPECT_NEAR(a.vertices[v].lat, b.vertices[v].lat, 1e-4);
        }
    }
    EXPECT_TRUE(back.groups[0].primitives[2].vertices.empty());
}

TEST_F(KvqDb, WithNoActiveGroupThereIsNothingToWrite)
{
    qint64 id = 0;
    ASSERT_TRUE(addGroup(db(), QStringLiteral("A"), &id));
    ASSERT_TRUE(setGroupActive(db(), id, false));
    KvqMap map;
    // Finding no active group is a success with an empty map, not an error, so a caller has to
    // look at map.groups before writing a file.
    ASSERT_TRUE(readActiveMap(db(), map));
    EXPECT_TRUE(map.groups.empty());
}

TEST_F(KvqDb, TheSameFileTwiceSuffixesCommentsAndGroupModesNameReplaceOrAdd)
{
    KvqMap map;
    QString error;
    ASSERT_TRUE(parseKvqText(fixture("two_groups.kvqg"), map, &error));
    ASSERT_TRUE(importKvq(db(), map, {}).ok);
    // The default modes put the primitives into the existing group of the same name and number a
    // comment that is taken. The second import therefore adds three rows to the first group and no
    // new group.
    ASSERT_TRUE(importKvq(db(), map, {}).ok);
    EXPECT_EQ(groupNames(), (QStringList{QStringLiteral("Город"), QStringLiteral("Пусто")}));
    const qint64 city = groups()[0].id;
    EXPECT_EQ(comments(city), (QStringList{QStringLiteral("Дорога"), QStringLiteral("Озеро"), QStringLiteral("Пустой"),
                                           QStringLiteral("Дорога1"), QStringLiteral("Озеро1"),
                                           QStringLiteral("Пустой1")}));
    // The third import finds "Дорога" and "Дорога1" taken and goes on to "Дорога2"; the number is
    // added to the comment of the file, so "Дорога11" does not arise.
    ASSERT_TRUE(importKvq(db(), map, {}).ok);
    EXPECT_EQ(comments(city).mid(6), (QStringList{QStringLiteral("Дорога2"), QStringLiteral("Озеро2"),
                                                  QStringLiteral("Пустой2")}));

    // Mode 3 with "Город" and "Город1" present makes "Город2"; names compare exactly.
    ASSERT_TRUE(addGroup(db(), QStringLiteral("Город1")));
    // Differs from "Город2" only in case, so "Город2" must still count as free.
    ASSERT_TRUE(addGroup(db(), QStringLiteral("ГОРОД2")));
    KvqMap one;
    // A map with the first group alone, so that the modes below leave "Пусто" untouched.
    one.groups.push_back(map.groups[0]);
    // The first number is the group mode and the second the primitive mode.
    ASSERT_TRUE(importKvq(db(), one, ImportModes{3, 2}).ok);
    EXPECT_EQ(groupNames().back(), QStringLiteral("Город2"));

    // Mode 1 removes every group of the name with its rows, the others stay.
    ASSERT_TRUE(addGroup(db(), QStringLiteral("Город")));
    // At this point there are 20 vertices: 15 from three imports into "Город" and 5 in "Город2".
    // The "Город" just added is empty.
    const qint64 verticesBefore = count("sobj_coords");
    ASSERT_TRUE(importKvq(db(), one, ImportModes{1, 2}).ok);
    int cities = 0;
    for (const PrimitiveGroupRow& g : groups())
        cities += g.name == QStringLiteral("Город");
    EXPECT_EQ(cities, 1);
    EXPECT_TRUE(groupNames().contains(QStringLiteral("Город1")));
    EXPECT_TRUE(groupNames().contains(QStringLiteral("Город2")));
    // 20 - 3 * 5 + 5 = 10. Had the vertices of the removed primitives stayed behind, the count
    // would be 25.
    EXPECT_EQ(count("sobj_coords"), verticesBefore - 3 * 5 + 5) << "the old city's vertices went";
    EXPECT_EQ(comments(groups().back().id), (QStringList{QStringLiteral("Дорога"), QStringLiteral("Озеро"),
                                                         QStringLiteral("Пустой")}));
    // Primitive mode 1 replaces the primitives of the same comment.
    ASSERT_TRUE(importKvq(db(), one, ImportModes{2, 1}).ok);
    // Three comments and not six: each primitive of the file took the place of the one with its
    // comment. "Город" is the last group because the import before made it anew.
    EXPECT_EQ(comments(groups().back().id), (QStringList{QStringLiteral("Дорога"), QStringLiteral("Озеро"),
                                                         QStringLiteral("Пустой")}));
}

TEST_F(KvqDb, AGroupLongerThanOneStatementKeepsItsOrderItsVerticesAndItsReplacements)
{
    // 1,203 primitives (three statements' worth), 0 to 3 vertices each whose
    // longitude names their primitive; the one at 700 has the comment of
    // the one at 3.
    KvqMap map;
    KvqGroup g;
    g.name = QStringLiteral("Большая");
    for (int i = 0; i < 1203; ++i) {
        Primitive p;
        // Cycles through 1, 2 and 3; a type of 4 is refused by the parser test below.
        p.object_type = quint8(1 + i % 3);
        // The full stop keeps numbered comments apart from the others. Without it "Дом 3" with the
        // number 1 would be "Дом 31", which is already the comment of primitive 31.
        p.comment = QStringLiteral("Дом %1.").arg(i == 700 ? 3 : i);
        // The code is the index, so the two primitives that share a comment can still be told
        // apart.
        p.code = quint16(i);
        // i % 4 vertices each: 300 full rounds of 0 + 1 + 2 + 3 make 1800, and the last three
        // primitives add 0, 1 and 2, so 1803 in all.
        for (int v = 0; v < i % 4; ++v)
            p.vertices.push_back({double(i), double(v)});
        g.primitives.push_back(p);
    }
    map.groups.push_back(g);
    // The group as read back: comment, code and vertices of each primitive
    // in id order.
    const auto shown = [&](const std::vector<Primitive>& list) {
        QStringList out;
        for (const Primitive& p : list) {
            QString line = p.comment + QLatin1Char('/') + QString::number(p.code);
            for (const LonLatPoint& v : p.vertices)
                line += QStringLiteral(" %1:%2").arg(v.lon).arg(v.lat);
            out << line;
        }
        return out;
    };
    std::vector<Primitive> expected = g.primitives;
    // The primitive at 3 comes first and keeps "Дом 3."; the one at 700 finds it taken and gets
    // the number 1.
    expected[700].comment = QStringLiteral("Дом 3.1");
    int vertices = 0;
    for (const Primitive& p : expected)
        vertices += int(p.vertices.size());

    const ImportReport added = importKvq(db(), map, ImportModes{2, 2});
    ASSERT_TRUE(added.ok) << added.error.toStdString();
    EXPECT_EQ(added.primitives, 1203);
    EXPECT_EQ(added.vertices, vertices);
    ASSERT_EQ(groups().size(), 1u);
    std::vector<Primitive> back;
    ASSERT_TRUE(loadGroup(db(), groups()[0].id, back));
    // Joined into one text, the comparison covers order, codes and vertices at once, so a vertex
    // stored with the wrong primitive shows by its longitude.
    EXPECT_EQ(shown(back).join(QLatin1Char('\n')), shown(expected).join(QLatin1Char('\n')));

    // Again, replacing by comment: every old one goes but "Дом 3.1", which
    // the file lacks, and the one at 700 replaces the one at 3 of the same
    // file.
    const ImportReport replaced = importKvq(db(), map, ImportModes{2, 1});
    ASSERT_TRUE(replaced.ok) << replaced.error.toStdString();
    // Builds the expected list: only the old "Дом 3.1" is kept, then come all 1203 of the file
    // with their own comments, less the one at 3. Its index is 1 + 3 because the kept one stands
    // in front. That makes 1 + 1203 - 1 = 1203.
    expected.erase(expected.begin(), expected.begin() + 700);
    expected.resize(1);
    expected.insert(expected.end(), g.primitives.begin(), g.primitives.end());
    expected.erase(expected.begin() + 1 + 3);
    vertices = 0;
    for (const Primitive& p : expected)
        vertices += int(p.vertices.size());
    ASSERT_TRUE(loadGroup(db(), groups()[0].id, back));
    EXPECT_EQ(shown(back).join(QLatin1Char('\n')), shown(expected).join(QLatin1Char('\n')));
    EXPECT_EQ(count("primitives"), 1203);
    // 1800 vertices: the 1803 of the file less the three of primitive 3, while the kept primitive
    // has none. The count also shows that the vertices of replaced primitives were deleted.
    EXPECT_EQ(count("sobj_coords"), vertices);
}

TEST_F(KvqDb, HostileAndBrokenFilesAreRefusedBeforeAnyWrite)
{
    const QByteArray good = fixture("two_groups.kvqg");
    // Puts text in the place of a number; the parser has to refuse it because it is not a number.
    QByteArray hostileStyle = good;
    hostileStyle.replace("\r\n10240\r\n", "\r\n1); DROP TABLE bookmarks; --\r\n");
    // Claims 300 vertices where 3 follow, more than the text has lines for.
    QByteArray shortVertices = good;
    shortVertices.replace("\r\n3\r\n37.5\r\n", "\r\n300\r\n37.5\r\n");
    const struct {
        const char* what;
        QByteArray bytes;
    } files[] = {
        {"an entry with a path", zipOf({{"../x", good}})},
        {"two entries, neither named after the file", zipOf({{"a.kvqg", good}, {"b.kvqg", good}})},
        {"a style line with a statement", zipOf({{"map.kvqg", hostileStyle}})},
        {"a vertex count past the end", zipOf({{"map.kvqg", shortVertices}})},
        {"not a zip", good},
        {"empty", QByteArray()},
    };
    // Every case is written to the same map.kvq. The cases with bad text name their entry map.kvqg
    // to match, so they are refused for the text and not for the name.
    for (const auto& f : files) {
        const QString path = dir.filePath(QStringLiteral("map.kvq"));
        writeFile(path, f.bytes);
        // Listed after the archive is written, so the comparison below shows only what the reading
        // itself would add.
        const QStringList before = QDir(dir.path()).entryList(QDir::Files);
        KvqMap map;
        QString error;
        EXPECT_FALSE(readKvqFile(path, map, &error)) << f.what;
        EXPECT_FALSE(error.isEmpty()) << f.what;
        // A failed read must leave no half-filled map that a caller could go on to import.
        EXPECT_TRUE(map.groups.empty()) << f.what;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before) << f.what << ": nothing unpacked";
    }
    EXPECT_EQ(count("sobj_groups"), 0);
    QSqlQuery q(db());
    // The query succeeds only if the table still exists; the number of rows does not matter.
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM bookmarks")));

    // The parse names the line.
    KvqMap map;
    QString error;
    EXPECT_FALSE(parseKvqText(hostileStyle, map, &error));
    // Lines are counted from 1. The first bad line is the altered one: group count, name,
    // primitive count, comment, and then the ninth value of the first primitive, 4 + 9 = 13.
    EXPECT_TRUE(error.contains(QStringLiteral("строка 13"))) << error.toStdString();

    // A renamed map file still reads: its single entry is taken.
    const QString renamed = dir.filePath(QStringLiteral("renamed.kvq"));
    writeFile(renamed, zipOf({{"city.kvqg", good}}));
    ASSERT_TRUE(readKvqFile(renamed, map, &error)) << error.toStdString();
    EXPECT_EQ(map.primitiveCount(), 3);
    // With two entries the one named after the file is taken.
    const QString both = dir.filePath(QStringLiteral("both.kvq"));
    // The other entry is a valid text with no groups, so taking the wrong one would succeed and be
    // noticed only by the number of groups.
    writeFile(both, zipOf({{"other.kvqg", QByteArray("0\r\n")}, {"both.kvqg", good}}));
    ASSERT_TRUE(readKvqFile(both, map, &error)) << error.toStdString();
    // The map still held two groups from the read before; two and not four means that a read
    // replaces the content.
    EXPECT_EQ(map.groups.size(), 2u);
}

TEST(KvqText, CountsAndValuesAreChecked)
{
    // The layout behind these texts: the group count, then for each group its name and primitive
    // count. A primitive takes 18 lines, its comment and 17 values, the last of which is the
    // vertex count; each vertex adds a line for the longitude and one for the latitude.
    const struct {
        const char* text;
        bool ok;
    } rows[] = {
        {"0\r\n", true},
        {"1\r\nA\r\n0\r\n", true},
        {"1\r\nA\r\n0", true},  // no line end at the end
        {"2\r\nA\r\n0\r\n", false},
        {"-1\r\n", false},
        {"x\r\n", false},
        {"1\r\nA\r\n1\r\nc\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n0\r\n0\r\n1\r\n24\r\n4\r\n12\r\n0\r\n0\r\n",
         false},  // object type 4
        {"1\r\nA\r\n1\r\nc\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n0\r\n0\r\n1\r\n24\r\n1\r\n12\r\n0\r\n1\r\n"
         "37.5\r\nnan\r\n",
         false},
        {"1\r\nA\r\n1\r\nc\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n0\r\n0\r\n1\r\n24\r\n1\r\n12\r\n0\r\n1\r\n"
         "37.5\r\n55.5\r\n",
         true},
        {"1\r\nA\r\n1\r\nc\r\n256\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n0\r\n0\r\n1\r\n24\r\n1\r\n12\r\n0\r\n0\r\n",
         false},  // a colour byte out of range
        {"99999999999999999999\r\n", false},
    };
    for (const auto& r : rows) {
        KvqMap map;
        QString error;
        EXPECT_EQ(parseKvqText(QByteArray(r.text), map, &error), r.ok) << r.text << " " << error.toStdString();
    }
}

// Counts so large that count x lines-per-item leaves 64 bits, and counts
// whose items fit the text only until earlier items' vertices took their
// lines (both found by the fuzz target): refused with the line named, never
// read past the text.
TEST(KvqText, CountsTooLargeForTheirLinesAreRefused)
{
    const struct {
        const char* text;
        int line;
    } rows[] = {
        {"10\n0\n0\n\n0\n*\n0\n0\n0\n\n0\n0\n0\n@\n0\no\n727277227722272710\n\n0\n0\n0", 17},
        {"1\nA\n727277227722272710\nc\n", 3},
        {"1\nA\n512409557603043101\n", 3},
        {"1\nA\n2\nc\n1\n2\n3\n4\n5\n6\n7\n8\n9\n0\n0\n1\n24\n1\n12\n0\n9\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n", 40},
        {"2\nA\n1\nc\n1\n2\n3\n4\n5\n6\n7\n8\n9\n0\n0\n1\n24\n1\n12\n0\n0\n", 22},
        {"2305843009213693951\nA\n0\n", 1},
        {"1\nA\n1\nc\n1\n2\n3\n4\n5\n6\n7\n8\n9\n0\n0\n1\n24\n1\n12\n0\n2305843009213693951\n1\n2\n", 21},
    };
    for (const auto& r : rows) {
        KvqMap map;
        QString error;
        EXPECT_FALSE(parseKvqText(QByteArray(r.text), map, &error)) << r.text;
        // Groups read before the bad line must not remain in the map either.
        EXPECT_TRUE(map.groups.empty());
        // The colon belongs to the check: without it "строка 1" would also match "строка 17".
        EXPECT_TRUE(error.startsWith(QStringLiteral("строка %1:").arg(r.line))) << error.toStdString();
    }
}

TEST(KvqText, NumberedNamesTakeTheSmallestFreeNumber)
{
    EXPECT_EQ(numberedName(QStringLiteral("A"), {QStringLiteral("A")}), QStringLiteral("A1"));
    // The number 2 fills the gap although 3 is taken.
    EXPECT_EQ(numberedName(QStringLiteral("A"), {QStringLiteral("A"), QStringLiteral("A1"), QStringLiteral("A3")}),
              QStringLiteral("A2"));
    // The name gets a number here although "a" itself is free, so it is for the caller to decide
    // first whether one is needed.
    EXPECT_EQ(numberedName(QStringLiteral("a"), {QStringLiteral("A1")}), QStringLiteral("a1")) << "exact comparison";
}

TEST(ImportModesDialog, GroupModeOneDisablesThePrimitiveModesAndEveryImportStartsAtTwoAndTwo)
{
    // The dialog is never shown; click() on the buttons changes the modes as a user would.
    TfmImport w;
    EXPECT_EQ(w.groupMode(), 2);
    EXPECT_EQ(w.primitiveMode(), 2);
    EXPECT_TRUE(w.rbGr2->isChecked());
    EXPECT_TRUE(w.rbPr2->isChecked());
    w.rbPr1->click();
    EXPECT_EQ(w.primitiveMode(), 1);
    w.rbGr1->click();
    EXPECT_EQ(w.groupMode(), 1);
    // With group mode 1 the old group is removed with its rows, so no primitive is left for the
    // primitive modes to match.
    EXPECT_FALSE(w.rbPr1->isEnabled());
    EXPECT_FALSE(w.rbPr2->isEnabled());
    w.rbGr3->click();
    EXPECT_EQ(w.groupMode(), 3);
    // Leaving group mode 1 must make the primitive modes available again.
    EXPECT_TRUE(w.rbPr1->isEnabled());
    // By now other modes have been chosen, so the checks below can tell a real reset from values
    // that never changed. Both the stored modes and the buttons are checked, since they must
    // agree.
    w.reset();
    EXPECT_EQ(w.groupMode(), 2);
    EXPECT_EQ(w.primitiveMode(), 2);
    EXPECT_TRUE(w.rbGr2->isChecked());
    EXPECT_TRUE(w.rbPr2->isChecked());
}

}  // namespace
}  // namespace corvane
