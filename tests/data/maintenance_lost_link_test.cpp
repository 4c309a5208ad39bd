// Table maintenance that leaves the rows as they were (optimize, repair)
// losing its link on one table: that table's outcome is reported unknown,
// nothing more of the job is done, and every row is still there.
#include "data/table_optimize.h"
#include "data/table_repair.h"
#include "platform/private_db_server.h"
#include "tests/data/data_test_support.h"
#include "tests/data/held_statement.h"
#include "tests/support/private_server_fixture.h"

#include <QFile>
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

    QString dataFolder()
    {
        QString dir = column(db(), QStringLiteral("select @@datadir")).value(0);
        if (!dir.endsWith(QLatin1Char('/')))
            dir += QLatin1Char('/');
        return dir + dbName() + QLatin1Char('/');
    }

    QStringList rowsOf(const char* table)
    {
        return column(db(), QStringLiteral("SELECT CONCAT(id, s) FROM %1 ORDER BY id").arg(QLatin1String(table)));
    }
};

struct Case {
    const char* name;
    // LIKE pattern of the statement whose link goes: the locked table's
    // only, so a quick statement on another table is never the one caught.
    const char* statement;
    std::function<Outcome(QSqlDatabase&)> run;
    QStringList steps;
};

Outcome optimize(QSqlDatabase& db, const QString& dbName)
{
    Outcome o;
    OptimizeLines watch;
    const OptimizeResult r = optimizeTables(db, dbName, &watch);
    o.steps = watch.lines;
    o.ok = r.ok;
    o.unknown = r.outcomeUnknown;
    o.table = r.failedTable;
    o.error = r.error;
    return o;
}

TEST_F(MaintenanceLostLinkTest, TheTableWhoseLinkWentIsUnknownAndNothingMoreIsDone)
{
    const Case cases[] = {
        {"optimize", "OPTIMIZE TABLE %`gps_coords`%",
         [this](QSqlDatabase& work) { return optimize(work, dbName()); },
         // The tables visited: none after the one whose link went.
         {QString::fromUtf8("Таблица: \"gps_coords\"")}},
        {"repair", "REPAIR TABLE %`gps_coords`%",
         [this](QSqlDatabase& work) {
             Outcome o;
             RepairServer files;
             files.stop = [&o, this](QString* why) {
                 o.steps << "stop";
                 return server().stop(why);
             };
             files.start = [&o, this](QString* why) {
                 o.steps << "start";
                 return server().start(why);
             };
             const RepairResult r = repair_tables(work, dbName(), &files, [&o] { o.steps << "disconnect"; });
             o.ok = r.ok;
             o.unknown = r.outcomeUnknown;
             o.table = r.unknownTable;
             o.error = r.error;
             return o;
         },
         // The server is not stopped to tidy the folder: the repair may
         // still be running on its files.
         {"disconnect"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList coords = rowsOf("gps_coords");
        const QStringList perObject = rowsOf("sgps_coords2");
        // A leftover of an interrupted repair, which the repair tidies with
        // the server stopped.
        const QString leftover = dataFolder() + QStringLiteral("old.deleted");
        {
            QFile f(leftover);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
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
        const bool leftoverKept = QFile::remove(leftover);
        ASSERT_EQ(killed.size(), 1) << o.error.toStdString() << " " << o.steps.join(' ').toStdString();
        EXPECT_FALSE(o.ok);
        EXPECT_TRUE(o.unknown);
        EXPECT_EQ(o.table, "gps_coords");
        EXPECT_FALSE(o.error.isEmpty());
        EXPECT_EQ(o.steps, c.steps);
        EXPECT_EQ(rowsOf("gps_coords"), coords);
        EXPECT_EQ(rowsOf("sgps_coords2"), perObject);
        EXPECT_TRUE(leftoverKept);
    }
}

}  // namespace CORVANE_TU
}  // namespace corvane::test
