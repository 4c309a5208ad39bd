// The archived message lines: splitting, the id taken out, parsing.
#include "data/archive_lines.h"

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

TEST(ParseSQL, SplitsOutsideQuotesOnly)
{
    struct Case {
        QString text;
        QStringList parts;
    };
    const Case cases[] = {
        {"1, 2,3", {"1", "2", "3"}},
        {"'a, b', 5", {"'a, b'", "5"}},          // the separator inside quotes stays
        {"'it''s, here', 'x'", {"'it''s, here'", "'x'"}},  // a doubled quote stays inside
        {"  a  ,   ' b '  ", {"a", "' b '"}},      // blanks around parts go, inside quotes stay
        {"'a\\', b', c", {"'a\\', b'", "c"}},      // an escaped quote does not end the text
        {"", {""}},
        {"a,,b", {"a", "", "b"}},
    };
    for (const Case& c : cases) {
        QStringList parts;
        ParseSQL(c.text, ",", parts);
        EXPECT_EQ(parts, c.parts) << c.text.toStdString();
    }
}

TEST(ArchiveLines, TheIdGoesFromTheColumnsAndTheValues)
{
    EXPECT_EQ(stripArchiveId("INSERT INTO gps_coords (id, id_obj, lat) VALUES (77, 5, 55.1);"),
              "INSERT INTO gps_coords (id_obj, lat) VALUES (5, 55.1);");
    // A line without an id column stays.
    EXPECT_EQ(stripArchiveId("INSERT INTO gps_coords (id_obj, lat) VALUES (5, 55.1);"),
              "INSERT INTO gps_coords (id_obj, lat) VALUES (5, 55.1);");
    EXPECT_EQ(stripArchiveId("garbage (id, x"), "garbage (id, x");
}

TEST(ArchiveLines, ParsesNamesAndUnquotedValues)
{
    ArchiveLine l;
    ASSERT_TRUE(parseArchiveLine(
        "INSERT INTO sgps_coords7 (id, contr, lat, namek) VALUES (3, 'it''s, a \\\\ b', 55.5, NULL);", &l));
    EXPECT_EQ(l.table, "sgps_coords7");
    EXPECT_EQ(l.columns, (QStringList{"id", "contr", "lat", "namek"}));
    EXPECT_EQ(l.values, (QStringList{"3", "it's, a \\ b", "55.5", "NULL"}));
    EXPECT_EQ(l.quoted, (QList<bool>{false, true, false, false}));

    const char* bad[] = {
        "INSERT INTO gps_coords (a, b) VALUES (1);",             // fewer values
        "INSERT INTO gps_coords (a) VALUES (1)",                 // cut: no ");"
        "INSERT INTO gps_coords (a) VALUES ('x);",               // open quote
        "INSERT INTO gps_coords (`a; DROP`) VALUES (1);",        // a name that is not plain
        "DROP TABLE gps_objects;",
        "",
    };
    for (const char* line : bad)
        EXPECT_FALSE(parseArchiveLine(QString::fromUtf8(line), nullptr)) << line;
}

TEST(ArchiveLines, TheTableOfALine)
{
    qint32 id = -1;
    EXPECT_EQ(archiveLineTable("INSERT INTO gps_coords (a) VALUES (1);", &id), "gps_coords");
    EXPECT_EQ(id, 0);
    EXPECT_EQ(archiveLineTable("INSERT INTO sgps_coords42 (a) VALUES (1);", &id), "sgps_coords42");
    EXPECT_EQ(id, 42);
    EXPECT_EQ(archiveLineTable("INSERT INTO gps_objects (a) VALUES (1);", &id), "");
    EXPECT_EQ(archiveLineTable("INSERT INTO gps_coords_x (a) VALUES (1);", &id), "");
}

}  // namespace
}  // namespace corvane
