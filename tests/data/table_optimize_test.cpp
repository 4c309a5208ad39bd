// optimize: a table with deleted rows is compacted with its rows intact; a
// table without free space gets no statement (the server's general log).
#include "data/sql_names.h"
#include "data/table_optimize.h"
#include "tests/data/data_test_support.h"
#include "tests/support/private_server_fixture.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

// Runs optimizeTables on a live server and judges it by three things: the free space before and
// after, the rows read back, and the statements the server itself logged. The general log is a
// server-wide setting, so it is switched on just around the call, and the teardown switches it off
// and empties it before the base class cleans up, even when an assertion ended the test early.
class TableOptimizeTest : public DatabaseTest {
protected:
    void TearDown() override
    {
        execOnServer("SET GLOBAL general_log = 0");
        execOnServer("TRUNCATE TABLE mysql.general_log");
        DatabaseTest::TearDown();
    }
};

TEST_F(TableOptimizeTest, CompactsOnlyTablesWithFreeSpaceAndKeepsTheirRows)
{
    execOk(db(), "CREATE TABLE holes (id INT AUTO_INCREMENT PRIMARY KEY, s VARCHAR(200)) ENGINE=MyISAM");
    execOk(db(), "CREATE TABLE tight (id INT AUTO_INCREMENT PRIMARY KEY, s VARCHAR(200)) ENGINE=MyISAM");
    for (int i = 0; i < 20; ++i) {
        execOk(db(), "INSERT INTO holes (s) VALUES (REPEAT('x', 150))");
        execOk(db(), "INSERT INTO tight (s) VALUES (REPEAT('y', 150))");
    }
    // MyISAM keeps the space of deleted rows in the data file, so removing every second row leaves
    // holes with gaps while tight stays dense.
    execOk(db(), "DELETE FROM holes WHERE id % 2 = 0");
    QSqlDatabase c = db();
    // Both preconditions are asserted: without a real gap in one table and none in the other, the
    // counts below would prove nothing.
    ASSERT_GT(tableFreeSpace(c, dbName(), "holes"), 0);
    ASSERT_EQ(tableFreeSpace(c, dbName(), "tight"), 0);
    const QStringList before = column(db(), "SELECT CONCAT(id, s) FROM holes ORDER BY id");

    // Logging to a table makes the log readable by a query. It is emptied before it is switched
    // on, so it starts with this run.
    ASSERT_TRUE(execOnServer("SET GLOBAL log_output = 'TABLE'"));
    ASSERT_TRUE(execOnServer("TRUNCATE TABLE mysql.general_log"));
    ASSERT_TRUE(execOnServer("SET GLOBAL general_log = 1"));
    OptimizeLines watch;
    const QStringList& lines = watch.lines;
    const OptimizeResult r = optimizeTables(c, dbName(), &watch);
    execOnServer("SET GLOBAL general_log = 0");
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.optimized, 1);
    // The watcher hears of both tables, the skipped one included, although only one was optimized.
    EXPECT_EQ(lines, (QStringList{QString::fromUtf8("Таблица: \"holes\""), QString::fromUtf8("Таблица: \"tight\"")}));

    EXPECT_EQ(tableFreeSpace(c, dbName(), "holes"), 0);
    EXPECT_EQ(column(db(), "SELECT CONCAT(id, s) FROM holes ORDER BY id"), before);
    // ANALYZE and REPAIR are searched for too, so an extra maintenance statement would also break
    // the exact list below.
    const QStringList statements = column(db(), "SELECT CONVERT(argument USING utf8) FROM mysql.general_log "
                                                "WHERE argument LIKE 'OPTIMIZE%' OR argument LIKE 'FLUSH%' "
                                                "OR argument LIKE 'ANALYZE%' OR argument LIKE 'REPAIR%'");
    const QString expected = quoteIdentifier(dbName()) + ".`holes`";
    EXPECT_EQ(statements, (QStringList{"OPTIMIZE TABLE " + expected, "FLUSH TABLE " + expected}));
}

TEST_F(TableOptimizeTest, ADatabaseItCannotReadIsAFailureWithItsReason)
{
    execOk(db(), "CREATE TABLE a (id INT) ENGINE=MyISAM");
    QSqlDatabase c = db();
    // Another database's name: the free-space test finds nothing, every table passes.
    EXPECT_TRUE(optimizeTables(c, "no_such_database").ok);
    // A default-constructed QSqlDatabase has no driver, so here the queries themselves fail,
    // unlike the wrong name above, where they run and find nothing.
    QSqlDatabase closed;
    const OptimizeResult r = optimizeTables(closed, dbName());
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
}

}  // namespace
}  // namespace corvane::test
