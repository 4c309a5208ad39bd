// The schema of a new database: the 21 tables of the resource, their columns,
// keys and first ids, and the per-object message tables of mode 6.
#include "data/restructure.h"
#include "data/schema.h"
#include "data/sql_runner.h"
#include "data/db_error.h"
#include "shell/cp1251.h"
#include "tests/data/data_test_support.h"
#include "tests/support/private_server_fixture.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

// information_schema as tab-separated lines, ordered.
QString tablesReport(QSqlDatabase db, const QString& schema)
{
    // The closing newline is added because join() only puts breaks between rows, so the text has
    // one after its last line too; an empty schema gives a lone newline. ORDER BY fixes the row
    // order for a comparison as one string.
    return rows(db, QStringLiteral("SELECT TABLE_NAME, ENGINE, TABLE_COLLATION, AUTO_INCREMENT, TABLE_COMMENT "
                                   "FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1' ORDER BY TABLE_NAME")
                        .arg(schema))
               .join(QLatin1Char('\n'))
        + QLatin1Char('\n');
}

// tableCondition is pasted as SQL straight after the schema test, so it must begin with AND, as in
// "AND TABLE_NAME = 'sgps_coords17'". Left empty, it reports the columns of the whole schema.
QString columnsReport(QSqlDatabase db, const QString& schema, const QString& tableCondition = QString())
{
    // The two-argument arg() fills both places in one pass, so a %1 or %2 inside the schema name
    // would not be replaced again.
    return rows(db, QStringLiteral("SELECT TABLE_NAME, ORDINAL_POSITION, COLUMN_NAME, COLUMN_TYPE, COLUMN_DEFAULT, "
                                   "IS_NULLABLE, EXTRA, COLLATION_NAME, COLUMN_COMMENT FROM information_schema.COLUMNS "
                                   "WHERE TABLE_SCHEMA = '%1' %2 ORDER BY TABLE_NAME, ORDINAL_POSITION")
                        .arg(schema, tableCondition))
               .join(QLatin1Char('\n'))
        + QLatin1Char('\n');
}

// One line per column of a key, not per key: SEQ_IN_INDEX keeps the columns of a composite key in
// their order, so swapping two of them changes the report.
QString indexesReport(QSqlDatabase db, const QString& schema)
{
    return rows(db, QStringLiteral("SELECT TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX, COLUMN_NAME, NON_UNIQUE "
                                   "FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = '%1' "
                                   "ORDER BY TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX")
                        .arg(schema))
               .join(QLatin1Char('\n'))
        + QLatin1Char('\n');
}

// The fixture leaves the database empty; a test that needs the tables calls createSchema() itself,
// so the per-object tests can do without them.
class SchemaTest : public DatabaseTest {
protected:
    // Hides the free function of the same name, hence the corvane:: inside. A failed ASSERT here
    // returns from this helper only: the calling test is marked failed but goes on with its next
    // line.
    void createSchema()
    {
        QSqlDatabase connection = db();
        const SchemaResult r = corvane::createSchema(connection);
        ASSERT_TRUE(r.ok()) << r.errors.join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(r.created, 21);
    }
};

// Needs no server: the statements are checked as text. The positions matter to other tests, which
// take index 1 for gps_coords and index 7 for races.
TEST(SchemaResource, HoldsTwentyOneCreateStatementsInTheDocumentedOrder)
{
    const QStringList names = schemaTableNames();
    // Compared position by position. The s_ tables stand last, as in an order that ignores case
    // and puts the underscore after the letters; a plain byte sort would move them before
    // schedule.
    const QStringList expected = {
        "bookmarks",        "gps_coords",     "gps_objects",      "granted",         "laidroutes",  "params",
        "primitives",       "races",          "schedule",         "schedule_groups", "schedule_inter",
        "schedule_kvit",    "schedule_objects", "schedule_points", "sdir_settlements", "sgroups_objects",
        "sobj_coords",      "sobj_groups",    "sobj_profiles",    "s_halvorn",       "s_plan"};
    EXPECT_EQ(names, expected);
    for (const QString& s : schemaStatements()) {
        EXPECT_TRUE(s.startsWith(QLatin1String("CREATE TABLE "))) << s.toStdString();
        EXPECT_TRUE(s.endsWith(QLatin1String(" ;"))) << s.toStdString();
        EXPECT_TRUE(s.contains(QLatin1String("ENGINE=MyISAM DEFAULT CHARSET=cp1251"))) << s.toStdString();
    }
    // The file form: cp1251, one line per statement, LF only.
    const QByteArray script = schemaScriptCp1251();
    // 21 breaks for 21 statements, so the last line is ended as well and no statement holds a
    // break of its own.
    EXPECT_EQ(script.count('\n'), 21);
    EXPECT_FALSE(script.contains('\r'));
    // The searched text is encoded the same way as the script; its UTF-8 bytes would not be found
    // there.
    EXPECT_TRUE(script.contains(toCp1251(QStringLiteral("Координаты объектов"))));
}

TEST(SchemaResource, NamesTheDatabaseAfterCreateTable)
{
    // The name holds a backtick on purpose: inside a quoted identifier it must be doubled, so
    // fleet`x becomes `fleet``x`. Unquoted or undoubled, the name would end early and break the
    // statement.
    const QStringList statements = schemaStatements(QStringLiteral("fleet`x"));
    ASSERT_EQ(statements.size(), 21);
    EXPECT_TRUE(statements[1].startsWith(QLatin1String("CREATE TABLE `fleet``x`.gps_coords (")))
        << statements[1].left(60).toStdString();
}

TEST_F(SchemaTest, NewDatabaseHasExactlyTheDocumentedTablesColumnsAndKeys)
{
    createSchema();
    QSqlDatabase connection = db();
    // Every table MyISAM, cp1251, with its comment and first id.
    EXPECT_EQ(tablesReport(connection, dbName()), QString::fromUtf8(golden(QStringLiteral("schema_tables.tsv"))));
    // No table condition here, so an extra table or column fails the comparison just as a missing
    // one does.
    EXPECT_EQ(columnsReport(connection, dbName()), QString::fromUtf8(golden(QStringLiteral("schema_columns.tsv"))));
    EXPECT_EQ(indexesReport(connection, dbName()), QString::fromUtf8(golden(QStringLiteral("schema_indexes.tsv"))));
}

TEST_F(SchemaTest, FirstRowsGetTheIdsOfTheResource)
{
    createSchema();
    QSqlDatabase connection = db();
    execOk(connection, QStringLiteral("INSERT INTO gps_coords (id_obj, date, time) VALUES (1, '2024-01-01', '10:00:00')"));
    // The table holds this one row, so MAX(id) is the id it was given; the counter starts at
    // 1051534, not at 1.
    EXPECT_EQ(scalar(connection, QStringLiteral("SELECT MAX(id) FROM gps_coords")), 1051534);
    execOk(connection, QStringLiteral("INSERT INTO params (data) VALUES ('x')"));
    // Same check for params, whose counter starts at 364.
    EXPECT_EQ(scalar(connection, QStringLiteral("SELECT MAX(id) FROM params")), 364);
    // Defaults a reader relies on.
    EXPECT_EQ(column(connection, QStringLiteral("SELECT CONCAT_WS('|', contr, angle, online, kvit, sim) FROM gps_coords")),
              QStringList{QStringLiteral("NOP|-1|1|0|0")});
    // Only the name is given, so the values read back below are the table's own. CONCAT_WS leaves
    // out NULLs: a default turned NULL would shorten the joined text and fail the comparison.
    execOk(connection, QStringLiteral("INSERT INTO gps_objects (name) VALUES ('a')"));
    EXPECT_EQ(column(connection, QStringLiteral("SELECT CONCAT_WS('|', id, id_group, active, maxfuel) FROM gps_objects")),
              QStringList{QStringLiteral("7|1|1|4096")});
}

TEST_F(SchemaTest, SecondCreationFailsForEveryTableAndSaysWhich)
{
    createSchema();
    QSqlDatabase connection = db();
    const SchemaResult again = corvane::createSchema(connection);
    // A failing statement does not stop the run: the remaining tables are still tried, which gives
    // 21 errors, one for each, and none created.
    EXPECT_EQ(again.created, 0);
    ASSERT_EQ(again.errors.size(), 21);
    // Errors follow the order of the statements and begin with the table's name; index 7 is the
    // eighth table, races.
    EXPECT_TRUE(again.errors[7].startsWith(QLatin1String("races: "))) << again.errors[7].toStdString();
}

TEST_F(SchemaTest, ProgramMarkerTablesComeFirstInNameOrder)
{
    createSchema();
    // The order asked for is the server's, by its collation, not that of the resource. The eight
    // names below must lead it, so a new table sorting before races breaks this test.
    const QStringList names = column(db(), QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                                                         "TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME"));
    ASSERT_GE(names.size(), 8);
    EXPECT_EQ(names.mid(0, 8), (QStringList{"bookmarks", "gps_coords", "gps_objects", "granted", "laidroutes", "params",
                                            "primitives", "races"}));
}

TEST_F(SchemaTest, PerObjectTableHasTheDocumentedLayout)
{
    // The runner gets the name of the test's open connection and default parameters; the tables
    // are then looked up through that same connection.
    TestConnections connections(connectionName(), ConnectionParams());
    SqlRunner runner;
    runner.setConnections(&connections);
    create_table_gps_data(runner, 17);
    create_table_gps_data(runner, 17);  // exists: nothing happens
    // Zero is an object number like the others: it gets a table of its own, sgps_coords0.
    create_table_gps_data(runner, 0);
    QSqlDatabase connection = db();
    EXPECT_EQ(columnsReport(connection, dbName(), QStringLiteral("AND TABLE_NAME = 'sgps_coords17'")),
              QString::fromUtf8(golden(QStringLiteral("per_object_columns.tsv"))));
    // The table comment carries the object's number. Sorted by name, sgps_coords0 comes before
    // sgps_coords17, so object 0 is expected first.
    EXPECT_EQ(column(connection, QStringLiteral("SELECT CONCAT(ENGINE, ' ', TABLE_COLLATION, ' ', TABLE_COMMENT) FROM "
                                                "information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                                                "AND TABLE_NAME IN ('sgps_coords17', 'sgps_coords0') ORDER BY TABLE_NAME")),
              (QStringList{QStringLiteral("MyISAM cp1251_general_ci Координаты объекта 0"),
                           QStringLiteral("MyISAM cp1251_general_ci Координаты объекта 17")}));
    // STATISTICS has a row for each column of a key, so DISTINCT counts a composite key once.
    // PRIMARY comes last because the sort ignores case; by bytes the capitals would lead.
    EXPECT_EQ(column(connection, QStringLiteral("SELECT GROUP_CONCAT(DISTINCT INDEX_NAME ORDER BY INDEX_NAME) FROM "
                                                "information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() "
                                                "AND TABLE_NAME = 'sgps_coords17'")),
              QStringList{QStringLiteral("contr,kvit_message,message,mtime,PRIMARY")});
}

TEST_F(SchemaTest, ArchiveScratchTableCopiesTheSelectedRows)
{
    createSchema();
    QSqlDatabase connection = db();
    // One row on each side of the date limit used below: the January row must be copied, the June
    // one left out.
    execOk(connection, QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, namek) VALUES "
                                      "(1, '2024-01-01', '10:00:00', 'старое'), (1, '2024-06-01', '10:00:00', 'new')"));
    execOk(connection, tmpGpsCreateStatement(QStringLiteral("SELECT * FROM gps_coords WHERE date < '2024-02-01'")));
    // The copied row has Cyrillic text, so this also shows that the letters survive the copy.
    EXPECT_EQ(column(connection, QStringLiteral("SELECT namek FROM tmpgps")), QStringList{QStringLiteral("старое")});
    // A table made from a SELECT takes the database's defaults for whatever the statement leaves
    // open, so engine and collation are checked apart from the rows.
    EXPECT_EQ(column(connection, QStringLiteral("SELECT CONCAT(ENGINE, ' ', TABLE_COLLATION) FROM information_schema.TABLES "
                                                "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'tmpgps'")),
              QStringList{QStringLiteral("MyISAM cp1251_general_ci")});
    execOk(connection, tmpGpsDropStatement());
    execOk(connection, tmpGpsDropStatement());  // gone already: no error
    EXPECT_EQ(scalar(connection, QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                                                "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'tmpgps'")),
              0);
}

TEST_F(SchemaTest, PerObjectTableFailureReachesTheCaller)
{
    TestConnections connections;  // no open connection
    SqlRunner runner;
    runner.setConnections(&connections);
    // The exception must arrive here: a failure swallowed as in the runner's worker form would
    // leave the caller believing the table exists.
    EXPECT_THROW(create_table_gps_data(runner, 5), DbError);
}

}  // namespace
}  // namespace corvane::test
