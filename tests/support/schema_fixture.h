#pragma once
// The fixture of tests that work on the program's tables: a fresh database
// on the private server (DatabaseTest) with the program's schema created in
// it. A derived SetUp calls SchemaDatabaseTest::SetUp() first and returns
// when HasFatalFailure().
#include "data/connection.h"
#include "data/schema.h"
#include "shell/database_connection.h"
#include "tests/support/private_server_fixture.h"

#include <QSqlDatabase>

#include <memory>

namespace corvane::test {

class SchemaDatabaseTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        QSqlDatabase connection = db();
        const SchemaResult r = createSchema(connection);
        ASSERT_TRUE(r.ok()) << r.errors.join(QLatin1Char('\n')).toStdString();
    }

    // The connection parameters of this test's database, for the workers
    // and wiring that open their own connections.
    ConnectionParams params() const
    {
        ConnectionParams p;
        p.privateServer = true;
        p.socketPath = socketPath();
        p.user = QStringLiteral("root");
        p.database = dbName();
        return p;
    }

    // This test's database as the stores take it, made on first use; it
    // outlives whatever the derived fixture keeps.
    NamedConnection& connection()
    {
        if (!connection_)
            connection_ = std::make_unique<NamedConnection>(db());
        return *connection_;
    }

private:
    std::unique_ptr<NamedConnection> connection_;
};

}  // namespace corvane::test
