// The first run on a fresh private server: the program database made from
// the schema and the start data, and left alone once it exists.
#include "data/first_run.h"
#include "data/schema.h"
#include "data/sql_names.h"
#include "shell/cp1251.h"
#include "shell/settings.h"
#include "shell/settings_catalogue.h"
#include "shell/settings_store.h"
#include "tests/support/private_server_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// Runs ensureProgramDatabase against a real private server and looks at the result over separate
// connections. Each test gets a database name of its own, which SetUp only chooses; the call under
// test creates the database and TearDown drops it. The tests cover a fresh start, a repeated one,
// a failed one that must leave nothing behind, and names that need quoting. The last test needs no
// server and checks the start data file alone.
class FirstRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        server = test::privateServer(&error);
        ASSERT_NE(server, nullptr) << error.toStdString();
        // The counter runs on through the tests of one process, and the process id keeps parallel
        // runs apart: the second test of process 4321 uses first4321_2.
        static int n = 0;
        name = QStringLiteral("first%1_%2").arg(QCoreApplication::applicationPid()).arg(++n);
        params.privateServer = true;
        params.socketPath = server->socketPath();
    }
    void TearDown() override
    {
        // The server is null when SetUp failed to get one, and TearDown still runs then. The name
        // must be quoted because one test replaces it with a name that holds a backtick.
        if (server)
            test::execOnServer(QStringLiteral("DROP DATABASE IF EXISTS ") + quoteIdentifier(name));
    }

    // A query on `name`, run on a short-lived connection.
    QVariant scalar(const QString& sql)
    {
        ConnectionParams p = params;
        p.database = name;
        ScopedConnection c(p, QStringLiteral("first_run_test"));
        if (!c.isOpen())
            return QVariant();
        QSqlQuery q(c.db());
        // A failed query or an empty result gives an invalid QVariant, which toInt() turns into 0.
        // The query is declared after the connection and so is destroyed before it.
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    }
    bool exists()
    {
        ScopedConnection c(params, QStringLiteral("first_run_test"));
        QSqlQuery q(c.db());
        // The connection names no database, since the one asked about may not exist. Binding the
        // name compares it as plain text, whatever quotes it holds.
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.SCHEMATA WHERE SCHEMA_NAME = ?"));
        q.addBindValue(name);
        return q.exec() && q.next() && q.value(0).toInt() == 1;
    }

    PrivateDbServer* server = nullptr;
    QString name;
    ConnectionParams params;
};

TEST_F(FirstRunTest, AMissingDatabaseIsMadeWithItsTablesAndTheSettingsRows)
{
    Settings defaults;
    const FirstRunResult r = ensureProgramDatabase(params, name, settingsStartDataLines(defaults));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.created);
    ConnectionParams inDb = params;
    inDb.database = name;
    ScopedConnection c(inDb, QStringLiteral("first_run_check"));
    ASSERT_TRUE(c.isOpen()) << c.error().toStdString();
    QSqlQuery q(c.db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT DEFAULT_CHARACTER_SET_NAME FROM INFORMATION_SCHEMA.SCHEMATA "
                                      "WHERE SCHEMA_NAME = DATABASE()")) && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("cp1251"));
    // LIMIT 0 reads no rows; the statement fails only if the table is missing or can't be read.
    for (const QString& table : schemaTableNames())
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" LIMIT 0")))
            << table.toStdString();

    // The settings rows read back into every value.
    Settings loaded;
    // Set to something the stored row must replace: a load that skipped this row would leave the
    // text in place and be noticed.
    loaded.masterPassword = QStringLiteral("changed");
    RowsLoadReport report;
    QString error;
    ASSERT_TRUE(loadSettingsRows(c.db(), loaded, &report, {}, &error)) << error.toStdString();
    EXPECT_EQ(report.rowsFound, kSettingsRowCount);
    EXPECT_EQ(report.rowsLoaded, kSettingsRowCount);
    EXPECT_TRUE(report.badRows.isEmpty());
    EXPECT_EQ(loaded.masterPassword, QString());  // the administrator's empty password
}

TEST_F(FirstRunTest, AnExistingDatabaseIsLeftAsItIs)
{
    ASSERT_TRUE(ensureProgramDatabase(params, name, settingsStartDataLines(Settings{})).created);
    ASSERT_TRUE(test::execOnServer(QStringLiteral("INSERT INTO ") + quoteIdentifier(name)
                                   + QStringLiteral(".granted (login, password) VALUES ('u', 'p')")));
    // Two traces mark the database as used: an added row in granted and the missing rows of
    // params. A second run of the start data would bring the deleted rows back or fail on the ones
    // still there.
    ASSERT_TRUE(test::execOnServer(QStringLiteral("DELETE FROM ") + quoteIdentifier(name)
                                   + QStringLiteral(".params WHERE id > 10")));
    const FirstRunResult again = ensureProgramDatabase(params, name, settingsStartDataLines(Settings{}));
    EXPECT_TRUE(again.ok);
    EXPECT_FALSE(again.created);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM granted")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM params")).toInt(), 10);
}

TEST_F(FirstRunTest, AFailedStartIsUndoneSoTheNextStartTriesAgain)
{
    // The first line succeeds and the second fails, so the error comes when the database already
    // exists with data in it. If it stayed, the next start would take it for a finished one and
    // leave it alone.
    const FirstRunResult r = ensureProgramDatabase(
        params, name, {QStringLiteral("insert into params (id, data) values (1, \"a\");"),
                       QStringLiteral("insert into no_such_table values (1);")});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("no_such_table"))) << r.error.toStdString();
    EXPECT_FALSE(exists());
    EXPECT_TRUE(ensureProgramDatabase(params, name, {}).created);
}

TEST_F(FirstRunTest, ADatabaseNameWithQuotesStaysOneName)
{
    // Without proper quoting the backtick would end the identifier and the rest would run as
    // statements. The fixture's name is replaced so that exists() and TearDown work on this
    // database.
    name = QStringLiteral("q`x; DROP DATABASE mysql; -- %1").arg(QCoreApplication::applicationPid());
    const FirstRunResult r = ensureProgramDatabase(params, name, {});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(exists());
    ScopedConnection c(params, QStringLiteral("first_run_test"));
    QSqlQuery q(c.db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.SCHEMATA WHERE SCHEMA_NAME = 'mysql'")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    // A name of blanks only is refused.
    EXPECT_FALSE(ensureProgramDatabase(params, QStringLiteral(" "), {}).ok);
}

TEST(StartDataFile, IsWrittenOnceInCp1251WithCrLf)
{
    QTemporaryDir dir;
    // The sql directory doesn't exist yet in the fresh temporary directory, so the call has to
    // make it.
    const QString path = dir.filePath(QStringLiteral("sql/startdata.sql"));
    ASSERT_TRUE(writeStartDataFile(path, {QStringLiteral("insert into params values (1, \"Ж\");"),
                                          QStringLiteral("b")}));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The last line gets its line end too, and the Cyrillic letter takes one byte in cp1251.
    EXPECT_EQ(f.readAll(), toCp1251(QStringLiteral("insert into params values (1, \"Ж\");\r\nb\r\n")));
    // QFile refuses to open a file that is already open, and the same object is opened again
    // below.
    f.close();
    // Success is reported although nothing is written: a file already there counts as done.
    ASSERT_TRUE(writeStartDataFile(path, {QStringLiteral("other")}));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("insert"));  // an existing file is kept
}

}  // namespace
}  // namespace corvane
