// The main connection of the data module: a link the server dropped while it
// lay unused is opened anew before the next statement, with the program's
// session; a table another connection holds makes a statement give up
// within the session's bound, with the server's lock-wait error and the
// user's text, having done nothing.
#include "data/data_module.h"
#include "data/main_link.h"
#include "data/object_store.h"
#include "shell/session.h"
#include "shell/settings.h"
#include "tests/data/data_test_support.h"
#include "tests/support/private_server_fixture.h"
#include "tests/support/table_lock.h"
#include "tests/support/test_caps.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace corvane::test {
namespace CORVANE_TU {

class MainLinkTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        execOk(db(), QStringLiteral("CREATE TABLE marks (id INT PRIMARY KEY, v INT) ENGINE=MyISAM"));
        execOk(db(), QStringLiteral("INSERT INTO marks VALUES (1, 10)"));
        settings.useEmbeddedServer = true;
        settings.dbName = dbName();
        module = std::make_unique<DataModule>(settings, session);
        module->setPrivateSocketPath(socketPath());
        module->setLinkWatchIntervalMs(60000);
        QString error;
        ASSERT_TRUE(module->openLocal(&error)) << error.toStdString();
    }
    void TearDown() override
    {
        module.reset();
        DatabaseTest::TearDown();
    }

    qint64 mainConnectionId()
    {
        const QStringList id = column(module->db(), QStringLiteral("SELECT CONNECTION_ID()"));
        return id.isEmpty() ? -1 : id.first().toLongLong();
    }
    // Until the server no longer lists connection `id` (at most 5 s).
    bool goneFromServer(qint64 id)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < testCapMs(kHangCapMs)) {
            if (column(db(), QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID=%1").arg(id))
                == QStringList{QStringLiteral("0")})
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    Settings settings;
    Session session;
    std::unique_ptr<DataModule> module;
};

TEST_F(MainLinkTest, ALinkTheServerDroppedIsOpenedAgainBeforeTheNextStatement)
{
    struct Case {
        const char* name;
        bool kill;  // else the server's idle time-out
    };
    for (const Case c : {Case{"killed by another client", true}, Case{"idle past wait_timeout", false}}) {
        SCOPED_TRACE(c.name);
        const qint64 before = mainConnectionId();
        ASSERT_GT(before, 0);
        if (c.kill) {
            ASSERT_TRUE(execOnServer(QStringLiteral("KILL CONNECTION %1").arg(before)));
        } else {
            // The server ends the idle connection after 2 s: waited for below.
            execOk(module->db(), QStringLiteral("SET SESSION wait_timeout=2"));
        }
        ASSERT_TRUE(goneFromServer(before));

        // A write of an absolute value goes through at the first try.
        QSqlDatabase main = module->db();
        QSqlQuery q(main);
        EXPECT_TRUE(q.exec(QStringLiteral("UPDATE marks SET v=%1 WHERE id=1").arg(c.kill ? 20 : 30)))
            << q.lastError().text().toStdString();
        EXPECT_EQ(column(db(), QStringLiteral("SELECT v FROM marks")),
                  QStringList{QString::number(c.kill ? 20 : 30)});
        // A new session, set up as the program's.
        EXPECT_NE(mainConnectionId(), before);
        EXPECT_EQ(column(module->db(), QStringLiteral("SELECT CONCAT(@@session.time_zone, ' ', @@session.sql_mode, ' ', "
                                                      "@@session.lock_wait_timeout)")),
                  QStringList{QStringLiteral("+00:00 NO_ENGINE_SUBSTITUTION %1").arg(kMainLockWaitSeconds)});
    }

    // A connection closed on purpose (raster cutting) stays closed.
    module->disconnect_base();
    EXPECT_FALSE(module->db().isOpen());
}

TEST_F(MainLinkTest, AStatementGivesUpOnATableHeldElsewhereWithinTheBoundHavingDoneNothing)
{
    struct Case {
        const char* lock;
        const char* statement;
    };
    // Another seat writing keeps readers out; another seat reading keeps
    // writers out.
    for (const Case c : {Case{"LOCK TABLES marks WRITE", "SELECT v FROM marks"},
                         Case{"LOCK TABLES marks READ", "UPDATE marks SET v=99 WHERE id=1"}}) {
        SCOPED_TRACE(c.lock);
        TableLock held(module->localParams(), QString::fromLatin1(c.lock));
        ASSERT_TRUE(held.locked());
        QElapsedTimer t;
        t.start();
        QSqlDatabase main = module->db();
        QSqlQuery q(main);
        EXPECT_FALSE(q.exec(QString::fromLatin1(c.statement)));
        const qint64 waited = t.elapsed();
        EXPECT_LT(waited, kMainLockWaitSeconds * 1000 + testCapMs(500));
        EXPECT_TRUE(isLockWaitError(q.lastError().nativeErrorCode())) << q.lastError().text().toStdString();
        EXPECT_EQ(userErrorText(q.lastError()), lockedTableText());
        held.release();
        EXPECT_EQ(column(db(), QStringLiteral("SELECT v FROM marks")), QStringList{QStringLiteral("10")});
    }
    // The workers' connections keep waiting as long as a job needs.
    ScopedConnection worker(module->localParams(), QStringLiteral("worker"));
    ASSERT_TRUE(worker.isOpen());
    EXPECT_EQ(column(worker.db(), QStringLiteral("SELECT @@session.lock_wait_timeout")),
              column(db(), QStringLiteral("SELECT @@global.lock_wait_timeout")));
}

TEST_F(MainLinkTest, TheNumberCheckOfTheDirectorySaysTheTableIsBusy)
{
    execOk(db(), QStringLiteral("CREATE TABLE gps_objects (id INT AUTO_INCREMENT PRIMARY KEY, id_obj INT) "
                                "ENGINE=MyISAM"));
    execOk(db(), QStringLiteral("INSERT INTO gps_objects (id_obj) VALUES (3)"));
    ObjectStore store(module->runner(), toDataSource(0));
    TableLock held(module->localParams(), QStringLiteral("LOCK TABLES gps_objects WRITE"));
    ASSERT_TRUE(held.locked());
    QString why;
    EXPECT_TRUE(store.numberTaken(12, 0, &why));  // unknown counts as taken: nothing is written
    EXPECT_EQ(why, lockedTableText());
    held.release();
    why.clear();
    EXPECT_FALSE(store.numberTaken(12, 0, &why));
    EXPECT_TRUE(why.isEmpty()) << why.toStdString();
    // Asked again after its connection was killed: a read is repeated.
    ASSERT_TRUE(execOnServer(QStringLiteral("KILL CONNECTION %1").arg(mainConnectionId())));
    EXPECT_TRUE(store.numberTaken(3, 0, &why));
    EXPECT_TRUE(why.isEmpty()) << why.toStdString();
}

}  // namespace
}  // namespace corvane::test
