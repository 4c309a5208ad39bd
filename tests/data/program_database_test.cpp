// Whether a database is the program's, told from its tables and columns;
// the optimisation that touches only the program's tables of its own
// database.
#include "data/program_database.h"
#include "data/schema.h"
#include "data/schema_names.h"
#include "data/table_optimize.h"
#include "tests/data/data_test_support.h"
#include "tests/support/private_server_fixture.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

// Builds the names a server would report from "table.column" texts. The table keeps its case and
// the column is lowered: "GPS_OBJECTS.ID_OBJ" gives the table GPS_OBJECTS and the column
// GPS_OBJECTS.id_obj. Repeating a table for several columns is fine.
SchemaNames namesOf(std::initializer_list<const char*> columns)
{
    SchemaNames n;
    for (const char* c : columns) {
        const QString text = QString::fromLatin1(c);
        n.tables.insert(text.section(QLatin1Char('.'), 0, 0));
        n.columns.insert(text.section(QLatin1Char('.'), 0, 0) + QLatin1Char('.')
                         + text.section(QLatin1Char('.'), 1).toLower());
    }
    return n;
}

TEST(ProgramDatabaseOwner, ToldFromItsTablesAndColumns)
{
    struct Case {
        const char* what;
        SchemaNames names;
        DatabaseOwner owner;
        // Every text contains the empty string, so for the program's own databases this part
        // checks nothing; the test of an empty reason below does.
        const char* why;  // a part of the reason
    } const cases[] = {
        {"the first version, before params", namesOf({"gps_objects.id_obj", "gps_coords.id_obj", "races.id"}),
         DatabaseOwner::Program, ""},
        {"a current one", namesOf({"gps_objects.id_obj", "gps_coords.id_obj", "params.id", "params.data"}),
         DatabaseOwner::Program, ""},
        {"names in another case", namesOf({"GPS_OBJECTS.ID_OBJ", "Gps_Coords.Id_Obj"}), DatabaseOwner::Program, ""},
        {"a shop with its own params", namesOf({"params.id", "params.data", "goods.id"}), DatabaseOwner::Foreign,
         "gps_objects"},
        {"messages without objects", namesOf({"gps_coords.id_obj"}), DatabaseOwner::Foreign, "gps_objects"},
        {"objects without the id", namesOf({"gps_objects.id", "gps_coords.id_obj"}), DatabaseOwner::Foreign,
         "id_obj"},
        {"a params table of another layout",
         namesOf({"gps_objects.id_obj", "gps_coords.id_obj", "params.name", "params.value"}), DatabaseOwner::Foreign,
         "params"},
        {"an empty database", SchemaNames(), DatabaseOwner::Foreign, "нет ни одной таблицы"},
    };
    // params may be absent, as in the first version, but when present it needs the program's
    // columns. It is no proof by itself either: the shop has the same two columns and is still
    // foreign.
    for (const Case& c : cases) {
        QString why;
        EXPECT_EQ(databaseOwner(c.names, &why), c.owner) << c.what;
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.why))) << c.what << ": " << why.toStdString();
        // A reason is given exactly when the answer is not Program.
        EXPECT_EQ(why.isEmpty(), c.owner == DatabaseOwner::Program) << c.what;
    }
}

class ProgramDatabaseOnServer : public DatabaseTest {};

TEST_F(ProgramDatabaseOnServer, ACreatedDatabaseIsTheProgramsAndAClosedConnectionCannotTell)
{
    QSqlDatabase c = db();
    ASSERT_TRUE(createSchema(c).ok());
    QString why;
    EXPECT_EQ(databaseOwner(c, &why), DatabaseOwner::Program) << why.toStdString();
    // A default-made handle is not open. The answer has to be Unreadable, since Foreign would
    // claim knowledge of tables nobody could read.
    QSqlDatabase closed;
    EXPECT_EQ(databaseOwner(closed, &why), DatabaseOwner::Unreadable);
    EXPECT_FALSE(why.isEmpty());
}

TEST_F(ProgramDatabaseOnServer, OptimisationTouchesOnlyTheProgramsTablesOfItsOwnDatabase)
{
    // Makes a table with unused space inside: MyISAM keeps the room of deleted rows in the data
    // file. Ten rows get ids 1 to 10 and the five even ones go.
    const auto holes = [this](const QString& table) {
        execOk(db(), "CREATE TABLE " + table + " (id INT AUTO_INCREMENT PRIMARY KEY, s VARCHAR(200)) ENGINE=MyISAM");
        for (int i = 0; i < 10; ++i)
            execOk(db(), "INSERT INTO " + table + " (s) VALUES (REPEAT('x', 150))");
        execOk(db(), "DELETE FROM " + table + " WHERE id % 2 = 0");
    };
    QSqlDatabase c = db();

    // Another application's database: nothing at all.
    holes("ledger");
    // There has to be free space at the start, or finding it untouched later would prove nothing.
    ASSERT_GT(tableFreeSpace(c, dbName(), "ledger"), 0);
    OptimizeResult r = optimizeProgramTables(c, dbName());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("не является базой данных программы"))) << r.error.toStdString();
    EXPECT_EQ(r.optimized, 0);
    EXPECT_GT(tableFreeSpace(c, dbName(), "ledger"), 0);

    // The program's database with a table someone added: only the program's.
    ASSERT_TRUE(createSchema(c).ok());
    // Named like the program's table for object 7, so it counts as the program's, while ledger is
    // still in the same database.
    holes("sgps_coords7");
    OptimizeLines watch;
    // A reference, so it shows the lines that the run below adds.
    const QStringList& lines = watch.lines;
    r = optimizeProgramTables(c, dbName(), &watch);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // One table only: the freshly created ones have no space to win back, and ledger is passed
    // over.
    EXPECT_EQ(r.optimized, 1);
    EXPECT_EQ(tableFreeSpace(c, dbName(), "sgps_coords7"), 0);
    EXPECT_GT(tableFreeSpace(c, dbName(), "ledger"), 0);
    // The foreign table is not even mentioned in the progress lines.
    EXPECT_FALSE(lines.join('\n').contains(QStringLiteral("ledger"))) << lines.join('\n').toStdString();
}

}  // namespace
}  // namespace corvane::test
