// Entry of the Corvane program: "--home DIR" chooses the data root; the
// other arguments are kept for the start-up sequence.
#include "app/startup.h"
#include "platform/appdir.h"
#include "shell/app.h"
#include "shell/application.h"
#include "shell/startup_clock.h"

#include <cstdio>

int main(int argc, char** argv)
{
    corvane::startup_clock::begin();
    corvane::Application application(argc, argv);
    QStringList args = QCoreApplication::arguments();
    if (!corvane::takeHomeArgument(args)) {
        std::fprintf(stderr, "corvane: --home needs a folder\n");
        return 2;
    }
    corvane::startup_clock::mark("application");
    corvane::App app;
    app.session.commandLine = args.mid(1);
    return corvane::runEntry(app);
}
