#pragma once
// The private database server of a test program and the fixture of tests that
// use it. The server starts on first use in a temporary folder under /tmp and
// is shut down when the test run ends (main_test.cpp registers the environment).
// Servers left behind by test programs that died are shut down and their
// folders removed the next time a test program starts its server.
#include "platform/private_db_server.h"

#include <QSqlDatabase>
#include <QString>
#include <gtest/gtest.h>

namespace corvane::test {

// The program's server, started on first call; nullptr (with *error) when it
// cannot be started.
PrivateDbServer* privateServer(QString* error = nullptr);

// Shuts the server down and removes its folder; later privateServer() calls
// start a new one. Called at the end of the run.
void stopPrivateServer();

// Adds the gtest environment that stops the server after the last test.
void registerPrivateServerEnvironment();

// Runs one statement on a short-lived connection to the server without a
// default database (CREATE/DROP DATABASE and the like).
bool execOnServer(const QString& sql, QString* error = nullptr);

// A fresh database (cp1251) for every test and a QMYSQL connection to it
// with the session set up like the program's (lenient sql_mode, UTC).
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QSqlDatabase db() const { return QSqlDatabase::database(m_connectionName, false); }
    const QString& dbName() const { return m_dbName; }
    const QString& connectionName() const { return m_connectionName; }
    PrivateDbServer& server() const { return *m_server; }
    QString socketPath() const { return m_server->socketPath(); }

    // Sets `db` up for this test's database (for connections of other threads).
    void configure(QSqlDatabase& db) const;

    // Adds and opens one more connection `name` to this test's database, with
    // the session set up; call it on the thread that will use it and remove it
    // there (QSqlDatabase::removeDatabase) when done. Invalid on failure.
    QSqlDatabase openConnection(const QString& name, QString* error = nullptr) const;

private:
    PrivateDbServer* m_server = nullptr;
    QString m_dbName;
    QString m_connectionName;
};

// The session settings every connection of the program makes.
bool prepareSession(QSqlDatabase& db, QString* error = nullptr);

}  // namespace corvane::test
