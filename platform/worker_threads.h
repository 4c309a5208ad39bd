#pragma once
// The worker threads of this process that may outlive their owner: those
// startOnWorker starts (a wait that gave up leaves its worker to end on its
// own, platform/worker_call.h rule 2) and a download's thread that its end
// let go (rule 6). Each is counted from its start until it has finished.
//
// The end of the process must not depend on such a thread: the static
// destructors and the application object's end, run beside a thread still
// inside a statement or a read, tear down what it uses (the database
// connections' list, the client library), a crash or a hang at exit. So
// when one still runs at the end of main(), the process ends at once,
// without them (endOfMain). Everything the program must do at its end has
// been done by then: the shutdown has saved what it could, stopped the
// private server and flushed the log.
class QThread;

namespace corvane {

class WorkerThreads {
public:
    // Counts `thread` until it has finished; before it is started.
    static void count(QThread* thread);
    // The counted threads that have not finished.
    static int running();
    // A thread let go by its owner: its object is deleted on the main
    // thread once it has finished, whichever thread the object belongs to
    // (one that belongs to a thread that has ended by then would never be
    // deleted by deleteLater). One that finishes only after the main loop
    // has ended is not deleted: the process ends first.
    static void deleteWhenFinished(QThread* thread);
    // Thread objects handed to deleteWhenFinished and not deleted yet.
    static int awaitingDeletion();
};

// The end of main(): returns `code` when no counted thread runs any more.
// Otherwise it flushes the standard streams and ends the process here with
// `code` (std::_Exit: no static destructors, no atexit handlers).
int endOfMain(int code);

}  // namespace corvane
