#pragma once
// Work on a thread of its own, its answer back on the main thread.
//
// startOnWorker(context, work, done): runs `work()` on a new thread and,
// once it has ended, calls `done(answer)` on `context`'s thread; the caller
// goes on at once. `done` is not called when `context` is gone by then (the
// thread still ends and deletes itself). The worker copies what it needs
// into `work` and never touches a widget.
//
// waitForWorker(work): for a synchronous call that must have the answer
// before it goes on (runsql with a worker, an exchange with the service,
// the reachability probe). It starts the worker the same way and waits in
// the program's one nested event loop, EventWait below, so the window stays
// alive meanwhile. Nested calls each return when their own worker has
// ended; an outer one still waits for its own.
//
// EventWait / waitForSignal: "run events until this holds", woken by a
// signal instead of polling with a sleep. Every wait of the program for a
// worker goes through EventWait::until; nothing else spins a local loop.
#include <QDeadlineTimer>
#include <QObject>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class QEventLoop;

namespace corvane {

class EventWait {
public:
    // Runs events until `done()` holds or `timeoutMs` has passed (-1: no
    // limit). `done` is checked now and after every wake(). True when it
    // holds at the end.
    bool until(const std::function<bool()>& done, int timeoutMs = -1);
    // Makes a running until() check its condition again.
    void wake();

private:
    QEventLoop* loop_ = nullptr;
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
    thread->start(priority);
    return thread;
}

template <class Work>
auto waitForWorker(Work work, QThread::Priority priority = QThread::InheritPriority)
{
    using Answer = std::invoke_result_t<Work&>;
    EventWait wait;
    QObject context;  // the answer arrives only while this call waits
    bool ended = false;
    if constexpr (std::is_void_v<Answer>) {
        startOnWorker(&context, std::move(work), [&] { ended = true; wait.wake(); }, priority);
        wait.until([&] { return ended; });
    } else {
        std::optional<Answer> answer;
        startOnWorker(
            &context, std::move(work),
            [&](Answer a) {
                answer.emplace(std::move(a));
                ended = true;
                wait.wake();
            },
            priority);
        wait.until([&] { return ended; });
        return std::move(*answer);
    }
}

}  // namespace corvane
