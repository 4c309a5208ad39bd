#pragma once
// A database for the schema upgrade's tests: the statement runner on the
// fixture's server, the settings and the upgrade's hooks (each save of the
// settings noted by its schema version, tile caches in a scratch folder).
#include "data/schema_upgrade.h"
#include "data/sql_runner.h"
#include "shell/settings.h"
#include "tests/data/data_test_support.h"
#include "tests/support/private_server_fixture.h"

#include <QList>
#include <QTemporaryDir>

namespace corvane::test {

class UpgradeFixture : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        connections = {connectionName(), paramsFor(socketPath(), dbName())};
        runner.setConnections(&connections);
        settings.useEmbeddedServer = false;  // no grant unless a test asks for it
        hooks.saveSettings = [this] { savedMarkers << settings.schemaVersion; };
        hooks.applyTileTemplates49 = [](Settings&) {};
        hooks.cacheRoot = cacheDir.path() + QStringLiteral("/cache/");
    }

    test::TestConnections connections;
    SqlRunner runner;
    Settings settings;
    UpgradeHooks hooks;
    QTemporaryDir cacheDir;
    QList<int> savedMarkers;
};

}  // namespace corvane::test
