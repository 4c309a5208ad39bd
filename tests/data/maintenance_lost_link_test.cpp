// Table maintenance that leaves the rows as they were (optimize) losing its
// link on one table: that table's outcome is reported unknown,
// nothing more of the job is done, and every row is still there.
#include "data/table_optimize.h"
#include "tests/data/data_test_support.h"
#include "tests/data/held_statement.h"
#include "tests/support/private_server_fixture.h"

#include <QSqlDatabase>

#include <gtest/gtest.h>

#include <functional>

namespace corvane::test {
namespace CORVANE_TU {

// What a job said, in one shape for every job.
struct Outcome {
    bool ok = false;
    bool unknown = false;
    QString table;      // the table whose outcome is unknown
    QString error;
    QStringList steps;  // what the job did beside its statements
};

class MaintenanceLostLinkTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        // Two tables of the program's names, each with the space of deleted rows.
        for (const char* table : {"gps_coords", "sgps_coords2"}) {
            const QString t = QString::fromLatin1(table);
            execOk(db(), "CREATE TABLE " + t + " (id INT AUTO_INCREMENT PRIMARY KEY, s VARCHAR(200)) ENGINE=MyISAM");
            for (int i = 0; i < 20; ++i)
                execOk(db(), "INSERT INTO " + t + " (s) VALUES (REPEAT('x', 150))");
            execOk(db(), "DELETE FROM " + t + " WHERE id % 2 = 0");
        }
    }

    QStringList rowsOf(const char* table)
    {
        return column(db(), QStringLiteral("SELECT CONCAT(id, s) FROM %1 ORDER BY id").arg(QLatin1String(table)));
    }
};

struct Case {
    const char* name;
    const char* statement;  // LIKE pattern of the statement whose link goes
    std::function<Outcome(QSqlDatabase&)> run;
    QStringList steps;
};

Outcome optimize(QSqlDatabase& db, const QString& dbName)
{
    Outcome o;
    const OptimizeResult r = optimizeTables(db, dbName, [&o](const QString& line) { o.steps << line; });
    o.ok = r.ok;
    o.unknown = r.outcomeUnknown;
    o.table = r.failedTable;
    o.error = r.error;
    return o;
}

TEST_F(MaintenanceLostLinkTest, TheTableWhoseLinkWentIsUnknownAndNothingMoreIsDone)
{
    const Case cases[] = {
        {"optimize", "OPTIMIZE TABLE%",
         [this](QSqlDatabase& work) { return optimize(work, dbName()); },
         // The tables visited: none after the one whose link went.
         {QString::fromUtf8("Таблица: \"gps_coords\"")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList coords = rowsOf("gps_coords");
        const QStringList perObject = rowsOf("sgps_coords2");
        const QString name = QStringLiteral("maintenance_%1").arg(QLatin1String(c.name));
        Outcome o;
        QStringList killed;
        {
            QSqlDatabase work = openConnection(name);
            ASSERT_TRUE(work.isOpen());
            HeldStatementKiller holder(paramsFor(socketPath(), dbName()), "LOCK TABLES gps_coords READ",
                                       {QString::fromLatin1(c.statement)});
            ASSERT_TRUE(holder.locked());
            o = c.run(work);
            holder.release();
            killed = holder.killed();
        }
        QSqlDatabase::removeDatabase(name);
        ASSERT_EQ(killed.size(), 1) << o.error.toStdString() << " " << o.steps.join(' ').toStdString();
        EXPECT_FALSE(o.ok);
        EXPECT_TRUE(o.unknown);
        EXPECT_EQ(o.table, "gps_coords");
        EXPECT_FALSE(o.error.isEmpty());
        EXPECT_EQ(o.steps, c.steps);
        EXPECT_EQ(rowsOf("gps_coords"), coords);
        EXPECT_EQ(rowsOf("sgps_coords2"), perObject);
    }
}

}  // namespace CORVANE_TU
}  // namespace corvane::test
