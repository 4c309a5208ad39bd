#include "app/program_shutdown.h"

#include "app/program.h"
#include "data/bad_time_cleaner.h"
#include "data/data_module.h"
#include "shell/app.h"
#include "shell/windows/tform1.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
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
    if (program_.data().isConnected() && !program_.save_all_objects())
        throw std::runtime_error("состояние объектов не сохранено");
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
    QDeadlineTimer deadline(kWorkerWaitMs);
    while (data.badTimeCleaner().isRunning() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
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
    if (program_.options_.endProcess)
        program_.options_.endProcess();
    else
        QCoreApplication::exit(0);
}

void ProgramShutdown::shutdown()
{
    program_.shutdown().close_tarvisk(false, false);
}

}  // namespace corvane
