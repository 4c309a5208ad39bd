/*
 * Assembles the program in a fixed order: settings, session, balloon hook, windows, wiring, local
 * connection. The settings come first so that the windows and the wiring already see them, and the
 * busy flag is cleared last, so a start that fails midway never reports itself ready. The database
 * has to be started beforehand, since its server and socket path are used here.
 */
#include "bench/support/bench_program.h"

#include <QCoreApplication>

#include <cstdio>

#include "app/startup.h"
#include "bench/support/bench_database.h"
#include "shell/windows/tform1.h"

namespace corvane {

BenchProgram::BenchProgram() = default;

BenchProgram::~BenchProgram() = default;

void BenchProgram::OneCopy::endProcess()
{
    QCoreApplication::exit(0);
}

bool BenchProgram::start(BenchDatabase& database, QString* error, const std::function<void(Settings&)>& configure)
{
    app.statusLog.setLogFilePath(database.path(QStringLiteral("log.txt")));
    Settings& s = app.settings;
    s.autoLoadTiles = false;
    s.mapRasterCache = false;
    s.seasonalTime = false;
    s.dataSource = 3;
    s.useEmbeddedServer = true;
    s.dbName = QStringLiteral("bench");
    // Runs after the defaults above, so a benchmark can override each of them.
    if (configure)
        configure(s);
    app.session.tzOffset = 0;
    app.session.curUserIndex = 0;  // the administrator sees every object
    app.balloon.setTestHook([](const BalloonMessage& m) {
        std::fprintf(stderr, "balloon: %s\n", qPrintable(m.text));
        return int(MessageBalloon::Ok);
    });
    createAllWindows(app, {});
    form1_ = app.window<TForm1>(u"Form1");
    if (!form1_) {
        *error = QStringLiteral("no main window");
        return false;
    }
    ProgramOptions options;
    // Passed as a raw pointer, as is process_, which is declared before wired_ and so outlives it.
    options.externalServer = database.server();
    options.process = &process_;
    wired_ = std::make_unique<WiredProgram>(app, *form1_, options);
    // What the start-up would have done: the local connection.
    wired_->program().data().setPrivateSocketPath(database.socketPath());
    if (!wired_->program().data().openLocal(error)) {
        *error = QStringLiteral("open: ") + *error;
        return false;
    }
    app.session.formsCreated = true;
    app.session.busy = false;
    return true;
}

}  // namespace corvane
