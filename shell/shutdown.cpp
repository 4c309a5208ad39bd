#include "shell/shutdown.h"

#include "platform/power_off.h"
#include "shell/app.h"
#include "shell/language.h"

#include "platform/worker_call.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QThread>
#include <QWidget>

#include <exception>

namespace corvane {
namespace {

// restr467 / restr468
constexpr int kCloseTitle = 467;
constexpr int kCloseText = 468;
}  // namespace

void Shutdown::requested()
{
    if (!requestedAt_.isValid())
        requestedAt_.start();
}

QDeadlineTimer Shutdown::deadline(int boundMs) const
{
    if (!requestedAt_.isValid())
        return QDeadlineTimer(boundMs);
    return QDeadlineTimer(qMax<qint64>(0, boundMs - requestedAt_.elapsed()));
}

QStringList ShutdownParts::missing() const
{
    QStringList out;
    if (!program)
        out << QStringLiteral("ShutdownProgram");
    if (!map)
        out << QStringLiteral("ShutdownMap");
    if (!comPort)
        out << QStringLiteral("ShutdownComPort");
    return out;
}

Shutdown::Shutdown(App& app, PowerOff* powerOff, ShutdownParts parts)
    : app_(app), powerOff_(powerOff), parts_(parts)
{
}

void Shutdown::pump()
{
    if (parts_.program)
        parts_.program->processEvents();
    else
        QCoreApplication::processEvents();
}

template <class Step>
void Shutdown::step(const char* name, Step&& fn)
{
    try {
        fn();
    } catch (const std::exception& e) {
        app_.statusLog.Memo_Lines_Add(QStringLiteral("Закрытие программы, %1: %2")
                                          .arg(QString::fromUtf8(name), QString::fromUtf8(e.what())));
    } catch (...) {
        app_.statusLog.Memo_Lines_Add(
            QStringLiteral("Закрытие программы, %1: неизвестная ошибка").arg(QString::fromUtf8(name)));
    }
}

bool Shutdown::FormCloseQuery()
{
    if (running_ || pending_)
        return false;  // the shutdown under way ends the program itself
    if (done_ || app_.session.closing)
        return true;
    const int answer = app_.balloon.ask(restr(kCloseTitle), restr(kCloseText),
                                        BalloonKind::Confirmation, BalloonButtons::YesNo);
    if (answer == MessageBalloon::No)
        return false;
    close_tarvisk(true, false);
    app_.session.closing = true;
    // Kept until the waits have unwound: the window stays until then.
    return done_;
}

void Shutdown::timers_off()
{
    step("остановка таймеров", [this] { app_.pollingTimers.stopAll(); });
    pump();
}

void Shutdown::terminationRequested()
{
    app_.session.terminated = true;
    if (!running_ && !done_)
        close_tarvisk(true, false);
    if (!pending_)
        QCoreApplication::quit();
}

bool Shutdown::dialogOpen()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    return QApplication::activeModalWidget() || QApplication::activePopupWidget();
}

bool Shutdown::insideWait()
{
    return NestedWaits::open() > 0 || dialogOpen();
}

void Shutdown::close_tarvisk(bool saveObjects, bool powerOff)
{
    if (running_ || done_)
        return;
    requested();
    // Called from an event loop's handler (the program always is), the
    // handler may sit in a wait or in a loop that pumps events: the request
    // is kept for the main loop. Only a call with no event loop running
    // (a test driving the shutdown itself) runs it at once.
    if (pending_ || insideWait() || QThread::currentThread()->loopLevel() > 0) {
        pendingSave_ = pendingSave_ || saveObjects;
        pendingPowerOff_ = pendingPowerOff_ || powerOff;
        if (!pending_) {
            pending_ = true;
            app_.session.closing = true;
            NestedWaits::giveUp();
            // An event loop about to wait for events: a dialog's, a wait's
            // or the main loop. It is emitted before the loop runs any
            // event, so no handler is under way below it then (a handler's
            // processEvents never waits and never emits it).
            if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance())
                QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, &pendingContext_,
                                 [this] { lookAtPending(); });
        }
        return;
    }
    run(saveObjects, powerOff);
}

void Shutdown::lookAtPending()
{
    if (!pending_ || looking_)
        return;
    looking_ = true;
    checkPending();
    looking_ = false;
}

void Shutdown::checkPending()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            return;
        }
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // The dialog returns from its own loop; one opened from within
            // another is dismissed when that loop is about to wait.
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
            return;
        }
    }
    if (NestedWaits::open() > 0)
        return;  // told to give up: they are unwinding
    runPending();
}

void Shutdown::runPending()
{
    if (!pending_)
        return;
    QObject::disconnect(QAbstractEventDispatcher::instance(), nullptr, &pendingContext_, nullptr);
    pending_ = false;
    run(pendingSave_, pendingPowerOff_);
}

void Shutdown::run(bool saveObjects, bool powerOff)
{
    // Nothing is open any more: the shutdown's own waits work.
    NestedWaits::resume();
    running_ = true;
    if (parts_.program)
        parts_.program->endingBegins();
    Session& s = app_.session;
    Seams& seams = app_.seams;

    if (saveObjects) {
        // Both saves run on workers at the same time; a table another
        // workstation holds or a server that stopped answering may keep
        // them, so each is waited for only until the saves' bound.
        step("сохранение закладок", [&] { seams.geo.save_state_bookmarks(); });
        step("сохранение объектов", [this] {
            if (parts_.program)
                parts_.program->save_all_objects();
        });
        step("сохранение закладок", [&] {
            if (!seams.geo.finishStateSaves(int(savesDeadline().remainingTime()))) {
                app_.statusLog.Memo_Lines_Add(
                    QStringLiteral("Закрытие программы: состояние закладок и маршрутов не записано за %1 с")
                        .arg(kSavesBoundMs / 1000));
                // The server may stop under the save still running: its
                // failure, and a save after it, would only repeat the line.
                seams.geo.abandonStateSaves();
            }
        });
    }
    s.closing = true;
    timers_off();
    step("сервер сообщений", [&] {
        if (parts_.program && parts_.program->serverButtonDown()) {
            parts_.program->releaseServerButton();
            seams.intake.btServerClick(false);
        }
    });
    if (!s.noDatabase) {
        step("положение окон", [this] {
            if (parts_.map)
                parts_.map->get_pos_windows();
        });
        step("сохранение настроек", [&] { seams.shell.save_params(); });
    }
    step("отключение базы данных", [this] {
        if (parts_.program)
            parts_.program->disconnect_base();
    });
    step("отключение удаленной базы", [this] {
        if (parts_.program)
            parts_.program->disconnect_remote();
    });
    step("COM-порт", [this] {
        if (parts_.comPort)
            parts_.comPort->closeComPort();
    });
    step("клиент сервиса", [&] { seams.intake.close_sock(); });
    if (app_.settings.mapRasterCache) {
        step("предварительная отрисовка", [this] {
            if (parts_.map)
                parts_.map->stopPrerender();
        });
        pump();
    }
    pump();
    step("потоки базы данных", [this] {
        if (parts_.program)
            parts_.program->stopWorkers();
    });
    step("сервер базы данных", [this] {
        if (parts_.program)
            parts_.program->stopPrivateServer();
    });
    app_.statusLog.flush();
    pump();
    if (powerOff) {
        step("выключение компьютера", [&] {
            QString why;
            if (!powerOff_)
                app_.statusLog.Memo_Lines_Add(QStringLiteral("Выключение компьютера недоступно"));
            else if (!powerOff_->powerOff(&why))
                app_.statusLog.Memo_Lines_Add(
                    QStringLiteral("Компьютер не выключен: %1").arg(why));
        });
    }
    running_ = false;
    done_ = true;
    if (parts_.program)
        parts_.program->endProcess();
    else
        QCoreApplication::exit(0);
}

}  // namespace corvane
