#pragma once
// Work on a thread of its own, its answer back on the main thread, and the
// one rule every nested wait of the main thread keeps.
//
// startOnWorker(context, work, done): runs `work()` on a new thread and,
// once it has ended, calls `done(answer)` on `context`'s thread; the caller
// goes on at once. `done` is not called when `context` is gone by then (the
// thread still ends and deletes itself). The worker copies what it needs
// into `work` and never touches a widget.
//
// waitForWorker(work): for a synchronous call that must have the answer
// before it goes on (runsql with a worker, the reachability probe). It
// starts the worker the same way and waits in the program's one nested
// event loop, EventWait below, so the window stays alive meanwhile. Nested
// calls each return when their own worker has ended; an outer one still
// waits for its own.
//
// EventWait / waitForSignal: "run events until this holds", woken by a
// signal instead of polling with a sleep. Every wait of the program for a
// worker goes through EventWait::until; nothing else spins a local loop.
//
// The rule of nested waits (and of the program's end)
// ---------------------------------------------------
// A nested event loop runs anything: a timer, a click, the close question,
// a termination signal. Once the application has been told to exit, a
// nested QEventLoop::exec() returns at once without running events, so a
// wait whose answer is an event would spin for ever; and code that goes on
// after a wait inside which the program was shut down works on closed
// links. Therefore:
// 1. The shutdown never runs inside a nested wait. A request to end made
//    while a wait or a modal dialog is open calls NestedWaits::giveUp() and
//    is queued; it runs from the main loop once every wait has unwound
//    (shell/shutdown.h), and calls NestedWaits::resume() so that its own
//    waits work.
// 2. While NestedWaits::givingUp(), every open wait ends at once and every
//    new one ends at once without starting its work: EventWait::until and
//    waitForSignal answer false, waitForWorker gives the answer the caller
//    named for that case and its worker is left to end on its own (so its
//    work must not refer to the caller's frame; work that does is waited
//    for through waitForWorkerStopping, which first tells it to stop).
// 3. The code after a wait checks: when the wait gave up (its answer says
//    so, or NestedWaits::givingUp() holds) it returns at once. It runs no
//    further statement, asks no question and opens no dialog.
// 4. A loop of main-thread work that lets events run between its steps
//    (QCoreApplication::processEvents) stops at its next step once
//    givingUp() holds. The shutdown never starts inside such a loop: a kept
//    request is looked at only by an event loop about to wait for events,
//    which processEvents() never does. A loop that must count as an open
//    wait (so that the shutdown waits for it) holds a NestedWaits::Scope.
//
// The rule of the program's end and of outside input
// --------------------------------------------------
// The program ends within 10 s of a close request ("Да", SIGTERM, the
// session's logout) whatever any server or peer does: a database that
// stopped answering, a remote server that hangs mid-download, a tile server
// that trickles. No outside input (a peer's bytes, a file, an HTTP answer)
// stops the main thread for more than a fraction of a second, grows memory
// without bound, or ends the process. Therefore:
// 5. Every read from another machine or process has a bound in time: the
//    remote database's connections read with MYSQL_OPT_READ_TIMEOUT of
//    kRemoteReadSeconds (30 s, data/connection.h), after which a download
//    says "удалённый сервер не отвечает"; the remote service's client waits
//    its reply limits (3 to 60 s) and connects and sends within 10 s
//    (intake/service_sock.h); a closed control ends a reply's or a send's
//    wait at once.
// 6. The shutdown never waits for a worker thread without a bound. It tells
//    the worker to stop, waits a short while, then cuts the worker's
//    connection (its socket shut down, data/open_links.h; the service
//    client's control closed) and waits a short while more; a thread still
//    running is let go, and it must not reach its owner after that, nor
//    keep the process's end waiting: one still running when main() ends
//    makes the process end at once (platform/worker_threads.h). The
//    download's worker waits 1 s, then 2 s after the cut
//    (DownloadWorker::kStopGraceMs, kStopCutMs): at most 3 s of the 10,
//    taken at the close's step that lets the remote database go, before
//    the private server's stop (whose own wait must not come first). The
//    tracker server's store waits 0.5 s, then gives up what waits, kills
//    its statements from a connection of its own (every wait 1 s) and waits
//    0.5 s more (TrackerStore::kStopGraceMs, kStopKillSeconds, kStopCutMs);
//    what it did not store is named in the close's list. The tracker
//    server's own thread, which runs that stop, is waited for with the
//    events running: 0.5 s to begin its stop, else its database link is
//    cut and it gets 0.5 s more; a stop begun 3 s, the thread's end 0.5 s
//    after it (TrackerServer::kStopStartMs, kStopCutMs, kStopEndMs,
//    kThreadEndMs). A thread that does not answer is let go and the store
//    is stopped without it, on a thread of its own, within another 3 s.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <QThread>

#include "platform/worker_threads.h"

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class QEventLoop;

namespace corvane {

// The nested waits open on the main thread and the request that they give
// up (the rule above). Main thread only.
class NestedWaits {
public:
    // Waits (EventWait::until, Scope) open right now.
    static int open();
    // Every open wait ends now, every new one at once, until resume().
    static void giveUp();
    static void resume();
    static bool givingUp();

    // A main-thread loop that lets events run between its steps counts as
    // an open wait for its lifetime.
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };
};

// The program is closing: its end was asked for while a nested wait was
// open, so the waits are giving up (rule 2 above), or the application has
// already begun tearing down (QCoreApplication::closingDown(), after the
// main loop has returned). Either way no further step of main-thread work
// may begin: a loop that lets the events run checks this after every step
// and stops (rule 4). Main thread only.
inline bool programClosing()
{
    return NestedWaits::givingUp() || QCoreApplication::closingDown();
}

class EventWait {
public:
    // Runs events until `done()` holds or `timeoutMs` has passed (-1: no
    // limit). `done` is checked now and after every wake(). True when it
    // holds at the end. It gives up (false) at once while
    // NestedWaits::givingUp(), and when the application is ending.
    bool until(const std::function<bool()>& done, int timeoutMs = -1);
    // Makes a running until() check its condition again.
    void wake();
    // The last until() ended because the waits were told to give up.
    bool gaveUp() const { return gaveUp_; }

private:
    friend class NestedWaits;
    QEventLoop* loop_ = nullptr;
    bool gaveUp_ = false;
};

// Waits until `done()` holds, checking it after each emission of `signal`
// by `sender` (and at the start); false when `timeoutMs` passed first.
template <class Sender, class Signal>
bool waitForSignal(const Sender* sender, Signal signal, const std::function<bool()>& done, int timeoutMs = -1)
{
    EventWait wait;
    QObject guard;  // ends the connection with this call
    QObject::connect(sender, signal, &guard, [&wait] { wait.wake(); });
    return wait.until(done, timeoutMs);
}

// Waits until `thread` has finished or `timeoutMs` has passed. On the main
// thread the events run meanwhile (the window stays alive; anything may run,
// see the rule of nested waits); when the waits give up or the application
// is ending no loop can run them, and it then waits without them within the
// same bound. True when the thread has finished (or its object was deleted
// meanwhile: whoever owns it deletes it only once it has finished).
bool waitForThreadEnd(QThread* thread, int timeoutMs);

template <class Work, class Done>
QThread* startOnWorker(QObject* context, Work work, Done done,
                       QThread::Priority priority = QThread::InheritPriority)
{
    using Answer = std::invoke_result_t<Work&>;
    QThread* thread = nullptr;
    if constexpr (std::is_void_v<Answer>) {
        thread = QThread::create(std::move(work));
        QObject::connect(thread, &QThread::finished, context, std::move(done));
    } else {
        auto answer = std::make_shared<std::optional<Answer>>();
        thread = QThread::create([work = std::move(work), answer]() mutable { answer->emplace(work()); });
        QObject::connect(thread, &QThread::finished, context,
                         [answer, done = std::move(done)]() mutable { done(std::move(**answer)); });
    }
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    WorkerThreads::count(thread);
    thread->start(priority);
    return thread;
}

// `work` must hold copies only: a wait that gives up returns `whenGivenUp`
// while the worker may still run (rule 2 above); it is not started at all
// once the waits give up.
template <class Work, class Answer = std::invoke_result_t<Work&>>
    requires(!std::is_void_v<Answer>)
Answer waitForWorker(Work work, QThread::Priority priority = QThread::InheritPriority, Answer whenGivenUp = {})
{
    if (NestedWaits::givingUp())
        return whenGivenUp;
    EventWait wait;
    QObject context;  // the answer arrives only while this call waits
    std::optional<Answer> answer;
    startOnWorker(
        &context, std::move(work),
        [&](Answer a) {
            answer.emplace(std::move(a));
            wait.wake();
        },
        priority);
    wait.until([&] { return answer.has_value(); });
    return answer ? std::move(*answer) : std::move(whenGivenUp);
}

// Runs the events there are, or waits for the next one (for
// waitForWorkerStopping, whose work has been told to stop).
void runEventsOnce();

// For work that refers to the caller's frame: when the waits give up,
// `stop()` (main thread) tells the work to end, and the call still lets
// events run until the worker has ended, so `stop` must end it soon. Not
// started once the waits give up. True when the work ran to its end
// without being stopped.
template <class Work, class Stop>
bool waitForWorkerStopping(Work work, Stop stop, QThread::Priority priority = QThread::InheritPriority)
{
    if (NestedWaits::givingUp())
        return false;
    EventWait wait;
    QObject context;
    bool ended = false;
    startOnWorker(&context, std::move(work), [&] { ended = true; wait.wake(); }, priority);
    if (wait.until([&] { return ended; }))
        return true;
    stop();
    NestedWaits::Scope scope;
    while (!ended)
        runEventsOnce();
    return false;
}

}  // namespace corvane
