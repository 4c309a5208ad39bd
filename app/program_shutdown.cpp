#include "app/program_shutdown.h"

#include "platform/process_list.h"
#include "shell/session.h"
#include "shell/settings_store.h"
#include "shell/message_balloon.h"

#include "app/program.h"
#include "data/bad_time_cleaner.h"
#include "data/data_module.h"
#include "platform/appdir.h"
#include "platform/start_again.h"
#include "shell/app.h"
#include "shell/windows/tform1.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <stdexcept>

namespace corvane {
namespace {

// How long the shutdown waits for a database worker to end.
constexpr int kWorkerWaitMs = 30000;

}  // namespace

ProgramShutdown::ProgramShutdown(App& app, Program& program) : app_(app), program_(program) {}

void ProgramShutdown::save_all_objects()
{
    if (app_.session.noDatabase)
        return;
    if (!program_.data().isConnected()) {
        unsaved_ << QStringLiteral("состояние объектов: нет подключения к базе данных");
        return;
    }
    if (!program_.save_all_objects()) {
        unsaved_ << QStringLiteral("состояние объектов");
        throw std::runtime_error("состояние объектов не сохранено");
    }
}

bool ProgramShutdown::serverButtonDown()
{
    Frame* f = app_.frame();
    return f && f->serverButtonDown();
}

void ProgramShutdown::releaseServerButton()
{
    if (Frame* f = app_.frame())
        f->setServerButton(false);
}

void ProgramShutdown::disconnect_base()
{
    // The settings were saved just before the database is let go.
    if (!app_.session.noDatabase && !program_.store().lastSaveError().isEmpty())
        unsaved_ << QStringLiteral("настройки: %1").arg(program_.store().lastSaveError());
    program_.data().disconnect_base();
}

void ProgramShutdown::disconnect_remote()
{
    program_.data().disconnect_remote();
}

void ProgramShutdown::stopWorkers()
{
    DataModule& data = program_.data();
    data.keepAliveTimer().stop();
    // A track import stops after its batch, before the server may go down
    // under it; a table held by another workstation does not keep it.
    // An objects read waiting for a held table would only end when the
    // server goes down under it, and then say so in the log.
    program_.objectsReloader().abandon();
    if (!app_.seams.monitor.finishTrackImport(kWorkerWaitMs))
        unsaved_ << QStringLiteral("импорт трека не завершён");
    // Still running after the bound: the server may go down under it.
    if (!data.badTimeCleaner().finishBeforeExit(kWorkerWaitMs))
        unsaved_ << QStringLiteral("удаление сообщений из будущего не завершено");
}

void ProgramShutdown::stopPrivateServer()
{
    program_.stopPrivateServer();
}

void ProgramShutdown::processEvents()
{
    QCoreApplication::processEvents();
}

void ProgramShutdown::endProcess()
{
    if (!unsaved_.isEmpty()) {
        const QString text =
            QStringLiteral("При закрытии программы не сохранено:\n%1").arg(unsaved_.join(QLatin1Char('\n')));
        // Ended by a signal: a question would keep the process waiting for
        // an answer nobody gives, so it is written to the log only.
        if (app_.session.terminated) {
            app_.statusLog.Memo_Lines_Add(text);
            app_.statusLog.flush();
        } else {
            app_.balloon.ask(QStringLiteral("ВНИМАНИЕ!"), text, BalloonKind::Error, BalloonButtons::Ok);
        }
        unsaved_.clear();
    }
    if (app_.session.startAgain) {
        // A restart: the new copy waits for this process to end.
        app_.session.startAgain = false;
        // Started again as it was started; a run that was not started as
        // the program (tests) gives its executable, its arguments and its
        // data root.
        StartCommand again = startedAs();
        if (again.program.isEmpty())
            again = {QCoreApplication::applicationFilePath(),
                     QStringList{QStringLiteral("--home"), appDir()} + app_.session.commandLine, QDir::currentPath()};
        // A process put in place of this one (the process goes on) decides
        // whether a copy starts.
        ProgramProcess* process = program_.options_.process;
        const bool started = process ? process->startAgain(again)
                                     : startAgain(again, QCoreApplication::applicationPid());
        app_.statusLog.Memo_Lines_Add(started ? QStringLiteral("Перезапуск программы")
                                              : QStringLiteral("Программа не запущена снова: запустите её вручную"));
        app_.statusLog.flush();
    }
    if (ProgramProcess* process = program_.options_.process)
        process->endProcess();
    else
        QCoreApplication::exit(0);
}

void ProgramShutdown::endingBegins()
{
    // A process put in place of this one (tests) is not this program.
    if (!program_.options_.process)
        ProcessList::markThisProcessEnding();
}

void ProgramShutdown::shutdown()
{
    program_.shutdown().close_tarvisk(false, false);
}

}  // namespace corvane
