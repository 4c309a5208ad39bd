// What the database part of a start costs against a networked server: the
// local connection opened, the six tables checked, the schema upgrade run.
// A loopback server stands in for the office server, reached over TCP as an
// ordinary user; the log-ins each start makes (the server's Connections
// counter) and the seconds are printed per start, the mean of `runs` starts.
//
//   bench_networked_startup [runs=5]
#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "data/first_run.h"
#include "data/data_module.h"
#include "data/schema_upgrade.h"
#include "shell/session.h"
#include "shell/settings.h"
#include "shell/settings_store.h"
#include "tests/support/networked_server.h"

using namespace corvane;

namespace {

qint64 connectionsOf(test::NetworkedServer& server)
{
    ScopedConnection c(server.params(), QStringLiteral("bench_count"));
    QSqlQuery q(c.db());
    return q.exec(QStringLiteral("SHOW GLOBAL STATUS LIKE 'Connections'")) && q.next() ? q.value(1).toLongLong() : -1;
}

}  // namespace

int main(int argc, char** argv)
{
    // No window is shown: without a display the platform is the off-screen one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    test::NetworkedServer server;
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "bench_networked_startup: %s\n", qPrintable(error));
        return 1;
    }
    Settings settings;
    settings.useEmbeddedServer = false;
    settings.dbHost = server.host();
    settings.dbPort = server.port();
    settings.dbUser = server.user();
    settings.dbPassword = server.password();
    settings.dbName = QStringLiteral("benchseat");
    const FirstRunResult made = ensureProgramDatabase(server.params(), settings.dbName, settingsStartDataLines(settings));
    if (!made.ok) {
        std::fprintf(stderr, "bench_networked_startup: %s\n", qPrintable(made.error));
        return 1;
    }
    QTemporaryDir cache;
    qint64 logins = 0;
    qint64 ms = 0;
    for (int i = 0; i < runs; ++i) {
        const qint64 before = connectionsOf(server);
        QElapsedTimer t;
        t.start();
        {
            Session session;
            DataModule data(settings, session);
            if (!data.openLocal(&error) || !data.connect_to_base()) {
                std::fprintf(stderr, "bench_networked_startup: %s\n", qPrintable(error));
                return 1;
            }
            UpgradeHooks hooks;
            hooks.cacheRoot = cache.path() + QStringLiteral("/");
            SchemaUpgrade upgrade(data.runner(), settings, hooks);
            upgrade.upgrade_base();
        }
        ms += t.elapsed();
        logins += connectionsOf(server) - before - 1;  // less the counting connection
    }
    std::printf("networked start-up (database part), mean of %d: %.1f log-ins, %.3f s\n", runs,
                double(logins) / runs, double(ms) / runs / 1000.0);
    return 0;
}
