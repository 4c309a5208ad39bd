// Entry of the Corvane program: "--home DIR" chooses the data root; the
// other arguments are kept for the start-up sequence.
#include "app/entry_checks.h"
#include "app/program.h"
#include "app/startup.h"
#include "platform/appdir.h"
#include "platform/start_again.h"
#include "platform/worker_threads.h"
#include "shell/app.h"
#include "shell/application.h"
#include "shell/startup_clock.h"

#include <QDir>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv)
{
    corvane::startup_clock::begin();
    // Started again by a copy that ended for a restart: that copy goes first,
    // before this one counts the running copies.
    if (const qint64 previous = corvane::takeOverFromPreviousCopy())
        std::fprintf(stderr, "corvane: process %lld has not ended\n", static_cast<long long>(previous));
    // The single-instance test's look at the process list (a few files of
    // every process on the machine) runs on a thread of its own while the
    // command line is read; the test takes its count. This thread is made
    // Qt's main thread first, whatever the counting thread may touch.
    QThread::currentThread();
    std::future<int> copies = std::async(std::launch::async, [] { return corvane::countRunningCopies(); });
    // The single-instance test and the private server's start come before
    // the application object, which takes tens of milliseconds to make on a
    // display: the server gets ready meanwhile.
    QStringList given;
    for (int i = 0; i < argc; ++i)
        given << QString::fromLocal8Bit(argv[i]);
    corvane::EntryChecks checks = corvane::checkEntry(given, std::move(copies));
    corvane::Application application(argc, argv);
    // As started, for a restart: before anything changes the directory.
    corvane::rememberStartCommand(corvane::startCommandOf(QCoreApplication::arguments(), QDir::currentPath(),
                                                          QCoreApplication::applicationFilePath()));
    QStringList args = QCoreApplication::arguments();
    if (!corvane::takeHomeArgument(args)) {
        std::fprintf(stderr, "corvane: --home needs a folder\n");
        return 2;
    }
    corvane::startup_clock::mark("application");
    corvane::App app;
    app.session.commandLine = args.mid(1);
    const int code = corvane::runEntry(app, std::move(checks));
    // A worker thread let go at its bound may still run: the process then
    // ends here, its log written, without the ends that would run beside it.
    if (const int left = corvane::WorkerThreads::running()) {
        app.statusLog.Memo_Lines_Add(
            QStringLiteral("Программа завершена, не дожидаясь потоков, оставленных при закрытии: %1").arg(left));
        app.statusLog.flush();
    }
    return corvane::endOfMain(code);
}
