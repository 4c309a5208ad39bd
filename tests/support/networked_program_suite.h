#pragma once
// A suite whose tests run the whole program against the suite's networked
// server: each test gets a data root of its own, whose connection file names
// that server and a database of the test's own; the database is dropped and
// the former data root restored after the test. Fixtures pass the prefix of
// their database names and call SetUp()/TearDown() first in their own.
#include "data/sql_names.h"
#include "platform/appdir.h"
#include "shell/params_file.h"
#include "tests/support/networked_server_suite.h"

#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane::test {

class NetworkedProgramSuite : public NetworkedServerSuite {
protected:
    explicit NetworkedProgramSuite(const char* databasePrefix) : prefix_(QString::fromLatin1(databasePrefix)) {}

    void SetUp() override
    {
        NetworkedServerSuite::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(home.isValid());
        before = appDir();
        setAppDir(home.path());
        static int n = 0;
        dbName = QStringLiteral("%1%2_%3").arg(prefix_).arg(QCoreApplication::applicationPid()).arg(++n);
        ConnectionValues v = defaultConnectionValues(false);
        v.embedded = false;
        v.host = server->host();
        v.port = QString::number(server->port());
        v.user = server->user();
        v.password = server->password();
        v.name = dbName;
        QString error;
        ASSERT_TRUE(writeParamsFile(appDir() + QStringLiteral("params.cip"), v, &error)) << error.toStdString();
    }
    void TearDown() override
    {
        // A test that froze the server (one that hangs) and failed before
        // it let go leaves it frozen: the drop and the suite's next tests
        // need it answering.
        if (server) {
            server->thaw();
            server->execAsRoot(QStringLiteral("DROP DATABASE IF EXISTS ") + quoteIdentifier(dbName));
        }
        setAppDir(before);
    }

    QTemporaryDir home;
    QString before;
    QString dbName;

private:
    QString prefix_;
};

}  // namespace corvane::test
