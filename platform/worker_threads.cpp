#include "platform/worker_threads.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace corvane {
namespace {

std::atomic<int> g_running{0};
std::atomic<int> g_awaitingDeletion{0};

}  // namespace

void WorkerThreads::count(QThread* thread)
{
    g_running.fetch_add(1);
    // Emitted by the thread itself as it ends: counted there, whoever owns
    // the thread object by then (nobody, once it was let go).
    QObject::connect(thread, &QThread::finished, thread, [] { g_running.fetch_sub(1); }, Qt::DirectConnection);
}

int WorkerThreads::running()
{
    return g_running.load();
}

void WorkerThreads::deleteWhenFinished(QThread* thread)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    g_awaitingDeletion.fetch_add(1);
    // Called from the finished signal, and once more when the thread had
    // finished before the connection was made: the first call deletes.
    auto once = std::make_shared<std::atomic_bool>(false);
    const auto drop = [thread, once] {
        if (once->exchange(true))
            return;
        thread->wait();
        delete thread;
        g_awaitingDeletion.fetch_sub(1);
    };
    QObject::connect(thread, &QThread::finished, app, drop, Qt::QueuedConnection);
    if (thread->isFinished())
        QMetaObject::invokeMethod(app, drop, Qt::QueuedConnection);
}

int WorkerThreads::awaitingDeletion()
{
    return g_awaitingDeletion.load();
}

int endOfMain(int code)
{
    const int left = WorkerThreads::running();
    if (left == 0)
        return code;
    std::fprintf(stderr, "corvane: %d worker thread(s) still running at the end: the process ends without waiting\n",
                 left);
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace corvane
