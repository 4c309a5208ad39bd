// A table file written and run on the transfer's worker, against the
// private server: the answers and the progress come back as signals, a
// stopped export leaves the file as it was, and a connection or a file that
// is not there answers with the reason and runs nothing.
#include "data/sql_table_transfer.h"
#include "tests/data/data_test_support.h"
#include "tests/support/private_server_fixture.h"
#include "tests/support/run_events.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace corvane::test {
namespace CORVANE_TU {

// Starts exports and imports on a transfer object and collects their answers, which arrive as
// signals once the event loop runs. Two handlers put the results into optionals, so an empty one
// means that no answer has come yet. A test starts a run, waits for its answer and then checks the
// result, the file and the table. The optionals outlive a run, so a test that starts another has
// to reset the old answer, and the next run can start only after the previous one has ended.
class SqlTableTransferTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A fatal failure in the base SetUp merely returns from that function, so without this
        // check the code below would go on without a usable database.
        if (HasFatalFailure())
            return;
        execOk(db(), "CREATE TABLE bookmarks (id BIGINT AUTO_INCREMENT PRIMARY KEY, b_name VARCHAR(64)) ENGINE=MyISAM");
        QObject::connect(&transfer, &SqlTableTransfer::exported, &transfer,
                         [this](const TableExportResult& r) { exported = r; });
        QObject::connect(&transfer, &SqlTableTransfer::imported, &transfer,
                         [this](const SqlRunResult& r) { imported = r; });
    }
    // Waits for an answer and for the worker to be finished, since a run started while another is
    // going is refused. Either optional satisfies the first half, so one left over from an earlier
    // run leaves just the running() part to wait for.
    bool answered()
    {
        return runEventsUntil([this] { return (exported || imported) && !transfer.running(); });
    }
    void insertRows(int n)
    {
        // Names run from r0 to r(n-1) and go in as one statement; for 1200 rows the last is r1199.
        QStringList values;
        for (int i = 0; i < n; ++i)
            values << QStringLiteral("('r%1')").arg(i);
        execOk(db(), "INSERT INTO bookmarks (b_name) VALUES " + values.join(QLatin1Char(',')));
    }

    QTemporaryDir dir;
    SqlTableTransfer transfer;
    std::optional<TableExportResult> exported;
    std::optional<SqlRunResult> imported;
};

TEST_F(SqlTableTransferTest, ExportThenImportOnTheWorkerWithTheRowsCounted)
{
    insertRows(1200);
    const QString path = dir.filePath("bookmarks.sql");
    QList<qint64> done;
    qint64 told = -1;
    // The handler writes to local variables by reference, so they have to live until the last run
    // of the test is over.
    QObject::connect(&transfer, &SqlTableTransfer::rowsDone, &transfer, [&](qint64 d, qint64 total) {
        done << d;
        told = total;
    });
    ASSERT_TRUE(transfer.exportTable(db().connectionName(), "bookmarks", path));
    EXPECT_FALSE(transfer.importFile(db().connectionName(), path, QString())) << "a second run while one runs";
    ASSERT_TRUE(answered());
    ASSERT_TRUE(exported->ok) << exported->error.toStdString();
    EXPECT_EQ(exported->rows, 1200);
    EXPECT_EQ(told, 1200);
    ASSERT_FALSE(done.isEmpty());
    // Progress must begin with 0, before any row is written, and end with the full count.
    EXPECT_EQ(done.first(), 0);
    EXPECT_EQ(done.last(), 1200);

    ASSERT_TRUE(transfer.importFile(db().connectionName(), path, dbName()));
    exported.reset();
    ASSERT_TRUE(answered());
    ASSERT_TRUE(imported->ok()) << imported->describe().join('\n').toStdString();
    EXPECT_EQ(imported->statements, 1200);
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM bookmarks"), 2400);
    // Two copies of the last row, the original and the loaded one, show that the file was complete
    // to its end.
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM bookmarks WHERE b_name='r1199'"), 2);
}

TEST_F(SqlTableTransferTest, AStoppedExportLeavesTheFileAsItWas)
{
    insertRows(1200);
    const QString path = dir.filePath("kept.sql");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old\r\n");
    }
    ASSERT_TRUE(transfer.exportTable(db().connectionName(), "bookmarks", path));
    // Called straight after the start, before this test processes any event, so the run is stopped
    // early.
    transfer.stop();
    ASSERT_TRUE(answered());
    EXPECT_FALSE(exported->ok);
    // A stop is reported as such, apart from the plain lack of success.
    EXPECT_TRUE(exported->stopped);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The earlier content has to survive whole, neither emptied nor partly overwritten.
    EXPECT_EQ(f.readAll(), QByteArray("old\r\n"));
}

TEST_F(SqlTableTransferTest, WhatIsNotThereAnswersWithTheReasonAndRunsNothing)
{
    const QString script = dir.filePath("one.sql");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("INSERT INTO bookmarks (b_name) VALUES ('a');\r\n");
    }
    struct Case {
        const char* what;
        QString connection;
        QString file;
        const char* reason;
    };
    // Each entry has one thing missing and the other in place, so the reason can come from that
    // one alone.
    const Case cases[] = {
        {"no such connection", QStringLiteral("no_such_connection"), script, "нет подключения к базе данных"},
        {"no such file", db().connectionName(), dir.filePath("none.sql"), "файл не найден"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        imported.reset();
        // The start itself is accepted even here; what is missing is reported later, through the
        // signal.
        ASSERT_TRUE(transfer.importFile(c.connection, c.file, QString()));
        ASSERT_TRUE(answered());
        EXPECT_FALSE(imported->ok());
        EXPECT_EQ(imported->statements, 0);
        EXPECT_TRUE(imported->readError.startsWith(QString::fromUtf8(c.reason))) << imported->readError.toStdString();
    }
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM bookmarks"), 0);

    // A table that is not there: an error, and no file.
    imported.reset();
    // Again the start succeeds, and the missing table shows up in the result.
    ASSERT_TRUE(transfer.exportTable(db().connectionName(), "no_such_table", dir.filePath("n.sql")));
    ASSERT_TRUE(answered());
    EXPECT_FALSE(exported->ok);
    EXPECT_FALSE(exported->error.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("n.sql")));
}

// A table another workstation holds: the worker's statements wait no longer
// than the main connection's do, and the run answers with the failure
// instead of waiting until the lock goes.
TEST_F(SqlTableTransferTest, AHeldTableFailsAfterTheLockWaitBound)
{
    insertRows(3);
    const QString script = dir.filePath("one.sql");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("INSERT INTO bookmarks (b_name) VALUES ('a');\r\n");
    }
    QString error;
    // LOCK TABLES belongs to the session that issued it, so the lock needs a connection of its own
    // to shut out both the worker and the main connection.
    QSqlDatabase holder = openConnection(QStringLiteral("transfer_holder"), &error);
    ASSERT_TRUE(holder.isOpen()) << error.toStdString();
    QSqlQuery lock(holder);
    ASSERT_TRUE(lock.exec(QStringLiteral("LOCK TABLES bookmarks WRITE")));
    struct Unlock {
        QSqlQuery& q;
        // Frees the table when an ASSERT leaves the test early. After a normal run the table is
        // already unlocked and the statement changes nothing.
        ~Unlock() { q.exec(QStringLiteral("UNLOCK TABLES")); }
    } unlock{lock};

    ASSERT_TRUE(transfer.exportTable(db().connectionName(), "bookmarks", dir.filePath("held.sql")));
    ASSERT_TRUE(answered()) << "the export waited behind the lock";
    EXPECT_FALSE(exported->ok);
    // The server's own wording proves that the wait ran out, rather than the export failing for
    // some other reason.
    EXPECT_TRUE(exported->error.contains("Lock wait timeout")) << exported->error.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("held.sql")));

    // The old export answer would otherwise still count as an answer to the import.
    exported.reset();
    ASSERT_TRUE(transfer.importFile(db().connectionName(), script, QString()));
    ASSERT_TRUE(answered()) << "the import waited behind the lock";
    EXPECT_EQ(imported->failed, 1);
    // The lock has to go before the count, because the main connection would wait behind it too.
    // Three rows then show that the failed import added nothing.
    ASSERT_TRUE(lock.exec(QStringLiteral("UNLOCK TABLES")));
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM bookmarks"), 3);
}

}  // namespace
}  // namespace corvane::test
