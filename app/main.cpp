// Entry of the Corvane program: "--home DIR" chooses the data root; the
// other arguments are kept for the start-up sequence.
#include "app/startup.h"
#include "platform/appdir.h"
#include "platform/start_again.h"
#include "shell/app.h"
#include "shell/application.h"
#include "shell/startup_clock.h"

#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    corvane::startup_clock::begin();
    corvane::Application application(argc, argv);
    // As started, for a restart: before anything changes the directory.
    corvane::rememberStartCommand(corvane::startCommandOf(QCoreApplication::arguments(), QDir::currentPath(),
                                                          QCoreApplication::applicationFilePath()));
    QStringList args = QCoreApplication::arguments();
    if (!corvane::takeHomeArgument(args)) {
        std::fprintf(stderr, "corvane: --home needs a folder\n");
        return 2;
    }
    // Started again by a copy that ended for a restart: that copy goes first.
    if (const qint64 previous = corvane::takeOverFromPreviousCopy())
        std::fprintf(stderr, "corvane: process %lld has not ended\n", static_cast<long long>(previous));
    corvane::startup_clock::mark("application");
    corvane::App app;
    app.session.commandLine = args.mid(1);
    return corvane::runEntry(app);
}
