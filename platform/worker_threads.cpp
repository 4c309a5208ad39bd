#include "platform/worker_threads.h"

#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace corvane {
namespace {

std::atomic<int> g_running{0};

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
