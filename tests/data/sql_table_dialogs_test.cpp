// ExportTable and ImportTable as the menus call them: the file written and
// loaded, the completion message only after a clean run, failures told.
#include "data/windows/sql_table_dialogs.h"
#include "platform/worker_call.h"
#include "shell/app.h"
#include "shell/language.h"
#include "tests/data/data_test_support.h"
#include "tests/support/private_server_fixture.h"
#include "tests/support/run_events.h"
#include "tests/support/test_caps.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

// Calls the table export and import the way a menu command would, then compares three things: the
// returned result, the file in a temporary directory and the rows left in the table. A hook on the
// balloon stores each message in a list and answers Ok, so a test can count what the user would
// have been told. Tests that make several calls clear that list in between or rely on it still
// holding the earlier message. Two tests also switch the shared give-up state on and have to
// switch it off again, because static calls set it and it is not part of the fixture.
class SqlTableDialogsTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        app.balloon.setTestHook([this](const BalloonMessage& m) {
            messages << m;
            return int(MessageBalloon::Ok);
        });
        execOk(db(), "CREATE TABLE bookmarks (id BIGINT AUTO_INCREMENT PRIMARY KEY, b_name VARCHAR(64)) ENGINE=MyISAM");
    }
    App app;
    QList<BalloonMessage> messages;
    QTemporaryDir dir;
};

TEST_F(SqlTableDialogsTest, ExportThenImportDoublesTheRowsAndSaysSo)
{
    execOk(db(), "INSERT INTO bookmarks (b_name) VALUES ('a'), ('it''s')");
    const QString path = dir.filePath("bookmarks");
    // The path is passed without an extension; the file appears as bookmarks.sql, and the message
    // must quote that final name.
    ASSERT_TRUE(ExportTable(app, db(), "bookmarks", restr(1130), nullptr, nullptr, path));
    ASSERT_TRUE(QFile::exists(path + ".sql"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].text.startsWith(restr(532) + restr(1130) + restr(533) + path + ".sql\""))
        << messages[0].text.toStdString();

    const SqlRunResult r = ImportTable(app, db(), restr(1130), nullptr, dbName(), path + ".sql");
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.statements, 2);
    // The one message is still that of the export, since the list was not cleared before the
    // import.
    EXPECT_EQ(messages.size(), 1) << "a file given by the caller gets no completion message";
    // The loaded rows get new ids from AUTO_INCREMENT, so ordering by id lists the original pair
    // first and the loaded pair after it.
    EXPECT_EQ(column(db(), "SELECT b_name FROM bookmarks ORDER BY id"),
              (QStringList{"a", "it's", "a", "it's"}));
}

TEST_F(SqlTableDialogsTest, AFailedImportIsAnErrorNotACompletion)
{
    const QString path = dir.filePath("bad.sql");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("INSERT INTO bookmarks (b_name) VALUES ('a');\r\nINSERT INTO nowhere (x) VALUES (1);\r\n");
    f.close();
    const SqlRunResult r = ImportTable(app, db(), "x", nullptr, QString(), path);
    EXPECT_EQ(r.failed, 1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].kind, BalloonKind::Error);
    EXPECT_TRUE(messages[0].text.contains("строка 2")) << messages[0].text.toStdString();

    // Without this the count below would include the message of the run before.
    messages.clear();
    const SqlRunResult missing = ImportTable(app, db(), "x", nullptr, QString(), dir.filePath("none.sql"));
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.statements, 0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].kind, BalloonKind::Error);

    messages.clear();
    EXPECT_FALSE(ExportTable(app, db(), "no_such_table", "x", nullptr, nullptr, dir.filePath("n")));
    EXPECT_FALSE(QFile::exists(dir.filePath("n.sql")));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].kind, BalloonKind::Error);
}

TEST_F(SqlTableDialogsTest, WhileTheProgramIsClosingNothingIsWrittenOrTold)
{
    execOk(db(), "INSERT INTO bookmarks (b_name) VALUES ('a')");
    const QString script = dir.filePath("one.sql");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("INSERT INTO bookmarks (b_name) VALUES ('b');\r\n");
    }
    // The state is set before both calls and lifted before the checks, so a failed check cannot
    // leave it set for later tests.
    NestedWaits::giveUp();
    const bool exported = ExportTable(app, db(), "bookmarks", "x", nullptr, nullptr, dir.filePath("late"));
    const SqlRunResult imported = ImportTable(app, db(), "x", nullptr, QString(), script);
    NestedWaits::resume();
    EXPECT_FALSE(exported);
    EXPECT_FALSE(QFile::exists(dir.filePath("late.sql")));
    EXPECT_FALSE(imported.ok());
    EXPECT_TRUE(messages.isEmpty());
    // The script would have added 'b'; finding 'a' alone shows that the import ran no statement.
    EXPECT_EQ(column(db(), "SELECT b_name FROM bookmarks"), QStringList{"a"});
}

// A close that comes while the run waits behind a table another
// workstation holds: the call returns at once instead of joining its worker
// on the main thread, and the worker ends on its own, while the lock is
// still held, once its statement's lock wait has run out.
TEST_F(SqlTableDialogsTest, AGiveUpBehindAHeldTableReturnsAtOnceAndTheWorkerEndsOnItsOwn)
{
    execOk(db(), "INSERT INTO bookmarks (b_name) VALUES ('a')");
    const QString script = dir.filePath("one.sql");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("INSERT INTO bookmarks (b_name) VALUES ('b');\r\n");
    }
    struct Case {
        const char* what;
        std::function<bool()> run;
    };
    // Both entries reduce their result to a bool, so one loop body can expect false from either
    // call.
    const Case cases[] = {
        {"export", [&] { return ExportTable(app, db(), "bookmarks", "x", nullptr, nullptr, dir.filePath("held")); }},
        {"import", [&] { return ImportTable(app, db(), "x", nullptr, QString(), script).ok(); }},
    };
    const ConnectionParams params = paramsFor(socketPath(), dbName());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The other workstation: it holds the table for heldMs on a thread
        // of its own, so that a main thread stuck behind it still comes back.
        // A call that waits for its worker waits that long: the checks
        // below tell it apart by half and a quarter of it.
        const int heldMs = testCapMs(kHangCapMs);
        std::atomic<int> held{0};  // 1 locked, -1 failed, 2 released
        std::atomic<bool> release{false};
        std::thread holder([&] {
            // The connection is opened inside the thread because Qt allows a database connection
            // to be used only from the thread that created it.
            ScopedConnection own(params, QStringLiteral("transfer_holder"));
            QSqlQuery q(own.db());
            if (!own.isOpen() || !q.exec(QStringLiteral("LOCK TABLES bookmarks WRITE"))) {
                held = -1;
                return;
            }
            held = 1;
            // Sleeping in steps of 10 ms adds up to about heldMs, yet lets the holder notice
            // release within one step.
            for (int i = 0; i < heldMs / 10 && !release; ++i)
                QThread::msleep(10);
            q.exec(QStringLiteral("UNLOCK TABLES"));
            held = 2;
        });
        struct Join {
            std::thread& t;
            std::atomic<bool>& release;
            // Runs at the end of each pass and also when an ASSERT returns early. Destroying a
            // thread that is still joinable would end the process, and setting release first keeps
            // the join from lasting the whole hold time.
            ~Join()
            {
                release = true;
                t.join();
                NestedWaits::resume();
            }
        } join{holder, release};
        // Any value but 0 ends the wait, so a failed lock is noticed at once; the next line then
        // insists on 1.
        ASSERT_TRUE(runEventsUntil([&] { return held != 0; }));
        ASSERT_EQ(held, 1);
        // The baseline already counts the main connection and the holder's, and is taken before
        // the call under test starts its worker.
        const qint64 connections = scalar(db(), "SELECT COUNT(*) FROM information_schema.PROCESSLIST");

        QObject context;
        // The timer can fire only while the call runs an event loop, so the give-up arrives in the
        // middle of its wait.
        QTimer::singleShot(300, &context, [] { NestedWaits::giveUp(); });
        QElapsedTimer t;
        t.start();
        EXPECT_FALSE(c.run());
        EXPECT_LT(t.elapsed(), heldMs / 2) << "the call waited for its worker";
        NestedWaits::resume();
        // The worker's end is seen from the server: its connection leaves the process list and the
        // count is back at the baseline or below.
        EXPECT_TRUE(runEventsUntil(
            [&] { return scalar(db(), "SELECT COUNT(*) FROM information_schema.PROCESSLIST") < connections + 1; },
            kHangCapMs / 4))
            << "the worker still waits behind the lock";
        // The lock must still be held here; otherwise the worker might have ended because the
        // table came free.
        EXPECT_EQ(held, 1);
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("held.sql")));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(column(db(), "SELECT b_name FROM bookmarks"), QStringList{"a"});
}

}  // namespace
}  // namespace corvane::test
