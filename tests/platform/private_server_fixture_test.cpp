/*
 * Checks the database fixture against a running server: a test starts in an empty cp1251 database
 * with set session options, a worker thread can open a second connection to that database, and
 * statements run on the server itself report their failures. Values are mostly read back through
 * scalar() and compared as text. The A and B tests share g_previousDatabase, so A has to run
 * before B in the same process.
 */
#include "tests/support/private_server_fixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

// A failed query, or one with no row, comes back as text beginning "ERROR: ", so the comparison in
// the caller fails and prints the reason.
QString scalar(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return "ERROR: " + q.lastError().text();
    return q.value(0).toString();
}

using DatabaseFixture = DatabaseTest;

TEST_F(DatabaseFixture, GivesAFreshCp1251DatabaseWithTheProgramsSession)
{
    ASSERT_TRUE(db().isOpen());
    EXPECT_EQ(db().connectionName(), connectionName());
    EXPECT_EQ(scalar(db(), "SELECT DATABASE()"), dbName());
    EXPECT_EQ(scalar(db(), "SELECT @@character_set_database"), "cp1251");
    EXPECT_EQ(scalar(db(), "SELECT @@session.sql_mode"), "NO_ENGINE_SUBSTITUTION");
    EXPECT_EQ(scalar(db(), "SELECT @@session.time_zone"), "+00:00");
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = DATABASE()"), "0");

    // Lenient mode: an over-long value is cut, not refused.
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec("CREATE TABLE t (name VARCHAR(3)) ENGINE=MyISAM"));
    EXPECT_TRUE(q.exec("INSERT INTO t VALUES ('abcdef')")) << q.lastError().text().toStdString();
    EXPECT_EQ(scalar(db(), "SELECT name FROM t"), "abc");
}

// Two tests in a row see two different databases, and the first one's is gone.
QString g_previousDatabase;

TEST_F(DatabaseFixture, EachTestHasItsOwnDatabaseA)
{
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec("CREATE TABLE marker (x INT) ENGINE=MyISAM"));
    g_previousDatabase = dbName();
}

TEST_F(DatabaseFixture, EachTestHasItsOwnDatabaseB)
{
    ASSERT_FALSE(g_previousDatabase.isEmpty()) << "run together with EachTestHasItsOwnDatabaseA";
    EXPECT_NE(dbName(), g_previousDatabase);
    QSqlQuery q(db());
    ASSERT_TRUE(q.prepare("SELECT COUNT(*) FROM information_schema.schemata WHERE schema_name = ?"));
    q.addBindValue(g_previousDatabase);
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
    EXPECT_EQ(privateServer(), &server());  // one server for the whole program
}

TEST_F(DatabaseFixture, AWorkerThreadOpensItsOwnConnection)
{
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec("CREATE TABLE t (name VARCHAR(40)) ENGINE=MyISAM DEFAULT CHARSET=cp1251"));
    QString error;
    QThread* worker = QThread::create([&] {
        {
            // Qt ties a connection to the thread that opened it, so opening, use and removal all
            // happen here. The inner block destroys own and w first, because removeDatabase must
            // find no handle still in use.
            QSqlDatabase own = openConnection("fixture_worker", &error);
            if (own.isOpen()) {
                QSqlQuery w(own);
                w.prepare("INSERT INTO t VALUES (?)");
                w.addBindValue(QStringLiteral("Группа 1"));
                if (!w.exec())
                    error = w.lastError().text();
                own.close();
            }
        }
        QSqlDatabase::removeDatabase("fixture_worker");
    });
    worker->start();
    // The worker writes error by reference, so it may be read only after the thread has ended.
    ASSERT_TRUE(worker->wait(30000));
    delete worker;
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // One byte per letter shows the text was stored as cp1251: C3F0F3EFEFE0 is the word, 20 the
    // space, 31 the digit. UTF-8 bytes would begin D093.
    EXPECT_EQ(scalar(db(), "SELECT HEX(name) FROM t"), "C3F0F3EFEFE02031");
}

TEST(PrivateServerFixture, StatementsOnTheServerReportFailures)
{
    QString error;
    EXPECT_TRUE(execOnServer("CREATE DATABASE IF NOT EXISTS fixture_probe", &error)) << error.toStdString();
    EXPECT_TRUE(execOnServer("DROP DATABASE fixture_probe", &error)) << error.toStdString();
    // The database is already gone and there is no IF EXISTS, so this drop must fail.
    EXPECT_FALSE(execOnServer("DROP DATABASE fixture_probe", &error));
    EXPECT_TRUE(error.contains("fixture_probe")) << error.toStdString();
}

}  // namespace
}  // namespace corvane::test
