#include "app/program_shutdown.h"

#include "platform/process_list.h"
#include "shell/session.h"
#include "shell/settings_store.h"
#include "shell/message_balloon.h"

#include "app/program.h"
#include "data/bad_time_cleaner.h"
#include "data/closing_links.h"
#include "data/closing_states_save.h"
#include "data/data_module.h"
#include "data/link_cut_timer.h"
#include "data/object_state_writer.h"
#include "data/objects_reloader.h"
#include "data/open_links.h"
#include "data/settings_writer.h"
#include "data/window_read.h"
#include "data/window_write.h"
#include "intake/download_worker.h"
#include "platform/appdir.h"
#include "platform/start_again.h"
#include "platform/worker_call.h"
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

int remainingMs(const QDeadlineTimer& deadline)
{
    return int(qMax<qint64>(0, deadline.remainingTime()));
}

QString noAnswer(int boundMs)
{
    return QStringLiteral("сервер базы данных не ответил за %1 с").arg(boundMs / 1000);
}

}  // namespace

ProgramShutdown::ProgramShutdown(App& app, Program& program) : app_(app), program_(program) {}

ProgramShutdown::~ProgramShutdown() = default;

void ProgramShutdown::save_all_objects()
{
    if (app_.session.noDatabase)
        return;
    if (!program_.data().isConnected()) {
        unsaved_ << QStringLiteral("состояние объектов: нет подключения к базе данных");
        return;
    }
    // On the writer's worker, after anything older still on its way (the
    // writer's running save, the states a reload is writing), on a
    // connection whose every wait is bounded: the main thread never waits
    // on the server, and the window goes on drawing while the close waits
    // for the answer (finishSaves).
    objectsSave_ = std::make_unique<ClosingStatesSave>(*program_.stateWriter_, program_.objectsReloader(),
                                                       program_.objects());
    objectsSave_->start(closingParams(program_.data().localParams()));
}

void ProgramShutdown::finishSaves()
{
    const QDeadlineTimer deadline = program_.shutdown().savesDeadline();
    if (objectsSave_) {
        ClosingStatesSave& save = *objectsSave_;
        if (!waitForSignal(&save, &ClosingStatesSave::ended, [&save] { return save.landed(); },
                           remainingMs(deadline))) {
            // Not sent by now (a reload's older write still held), it is
            // never sent.
            save.giveUp();
            unsaved_ << QStringLiteral("состояние объектов: ") + noAnswer(Shutdown::kSavesBoundMs);
            giveUp();
        } else if (save.failed() > 0) {
            unsaved_ << QStringLiteral("состояние объектов: %1").arg(save.error());
        }
        objectsSave_.reset();
    }
    SettingsWriter& settings = *program_.settingsWriter_;
    if (settings.busy()
        && !waitForSignal(&settings, &SettingsWriter::saved, [&settings] { return !settings.busy(); },
                          remainingMs(deadline))) {
        unsaved_ << QStringLiteral("настройки: ") + noAnswer(Shutdown::kSavesBoundMs);
        // The save waiting behind the unanswered one would start once that
        // one is cut, after the server has gone: it is said unsaved instead.
        settings.dropWaiting();
        giveUp();
    } else if (!app_.session.noDatabase && !program_.store().lastSaveError().isEmpty()) {
        unsaved_ << QStringLiteral("настройки: %1").arg(program_.store().lastSaveError());
    }
}

void ProgramShutdown::giveUp()
{
    gaveUp_ = true;
    OpenLinks::cutAll();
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
    // The objects and the settings were saved just before the database is
    // let go.
    finishSaves();
    program_.data().disconnect_base();
}

void ProgramShutdown::disconnect_remote()
{
    // A download the close's request broke off may still wait for a page
    // from a remote server that hangs: it is stopped here, its remote link
    // cut within the worker's bounds, so that its wait does not come after
    // the private server's stop, in the end of the object that owns it.
    if (!DownloadWorker::stopAll())
        app_.statusLog.Memo_Lines_Add(QStringLiteral("Закрытие программы: скачивание данных не остановилось и оставлено"));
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
    const QDeadlineTimer deadline = program_.shutdown().workersDeadline();
    bool ended = true;
    if (!app_.seams.monitor.finishTrackImport(remainingMs(deadline))) {
        unsaved_ << QStringLiteral("импорт трека не завершён");
        ended = false;
    }
    // Still running after the bound: the server may go down under it.
    if (!data.badTimeCleaner().finishBeforeExit(remainingMs(deadline))) {
        unsaved_ << QStringLiteral("удаление сообщений из будущего не завершено");
        ended = false;
    }
    // A window's write waiting for a table another workstation holds (or
    // behind one that does) waits no longer than the other workers; what has
    // not landed by then, or failed since the close was asked for, is named
    // here, before the windows go.
    if (!WindowWrite::finishAll(remainingMs(deadline)) && WindowWrite::giveUpAtClose())
        ended = false;
    for (const QString& line : WindowWrite::unsavedAtClose()) {
        unsaved_ << line;
        app_.statusLog.Memo_Lines_Add(QStringLiteral("Закрытие программы: ") + line);
    }
    if (!ended)
        giveUp();
}

void ProgramShutdown::stopPrivateServer()
{
    program_.stopPrivateServer(program_.shutdown().serverDeadline());
}

void ProgramShutdown::processEvents()
{
    QCoreApplication::processEvents();
}

void ProgramShutdown::endProcess()
{
    if (linkCut_) {
        gaveUp_ = gaveUp_ || linkCut_->fired();
        linkCut_.reset();
    }
    // A thread that began to wait on the server after a bound was given up
    // (a hung networked server) must not keep the process from ending.
    if (gaveUp_)
        OpenLinks::cutAll();
    // What the request stopped before the shutdown began comes first.
    unsaved_ = app_.session.stoppedByClose + unsaved_;
    app_.session.stoppedByClose.clear();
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
    // Nothing needs the link watch any more; a probe connecting to a hung
    // server has ended by the time the database is let go.
    program_.data().linkWatch().stopSoon();
    program_.data().closeBegins();
    linkCut_ = std::make_unique<LinkCutTimer>(program_.shutdown().workersDeadline());
    // A deletion the cut above ends before the close looks at it is said
    // all the same.
    program_.data().badTimeCleaner().closeBegins();
    WindowWrite::closeBegins();
    WindowRead::closeBegins();
    // A process put in place of this one (tests) is not this program.
    if (!program_.options_.process)
        ProcessList::markThisProcessEnding();
}

void ProgramShutdown::shutdown()
{
    program_.shutdown().close_tarvisk(false, false);
}

}  // namespace corvane
