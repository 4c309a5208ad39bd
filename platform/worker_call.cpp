#include "platform/worker_call.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QVector>

#include <algorithm>

namespace corvane {
namespace {

// Main thread only (see NestedWaits).
struct OpenWaits {
    int count = 0;
    bool givingUp = false;
    QVector<EventWait*> waits;  // the running until() calls, to wake them
};

OpenWaits& openWaits()
{
    static OpenWaits w;
    return w;
}

bool onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

}  // namespace

int NestedWaits::open() { return openWaits().count; }

bool NestedWaits::givingUp() { return onMainThread() && openWaits().givingUp; }

void NestedWaits::giveUp()
{
    OpenWaits& w = openWaits();
    w.givingUp = true;
    for (EventWait* wait : std::as_const(w.waits))
        wait->wake();
}

void NestedWaits::resume() { openWaits().givingUp = false; }

NestedWaits::Scope::Scope()
{
    if (onMainThread())
        ++openWaits().count;
}

NestedWaits::Scope::~Scope()
{
    if (onMainThread())
        --openWaits().count;
}

void runEventsOnce()
{
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool EventWait::until(const std::function<bool()>& done, int timeoutMs)
{
    gaveUp_ = false;
    const bool main = onMainThread();
    if (main && openWaits().givingUp) {
        gaveUp_ = !done();
        return !gaveUp_;
    }
    const QDeadlineTimer deadline = timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs);
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QEventLoop* const outer = loop_;
    loop_ = &loop;
    NestedWaits::Scope open;
    if (main)
        openWaits().waits.append(this);
    // The condition is checked between rounds of the loop only: whatever
    // wakes it arrives as an event, and no event runs between the check
    // and exec().
    while (!done() && !deadline.hasExpired()) {
        if (main && openWaits().givingUp) {
            gaveUp_ = true;
            break;
        }
        if (timeoutMs >= 0)
            limit.start(std::max<qint64>(1, deadline.remainingTime()));
        // -1: the application is ending and no loop runs events any more.
        if (loop.exec() == -1) {
            gaveUp_ = true;
            break;
        }
    }
    if (main)
        openWaits().waits.removeOne(this);
    loop_ = outer;
    return done();
}

void EventWait::wake()
{
    if (loop_)
        loop_->quit();
}

bool waitForThreadEnd(QThread* thread, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    const QPointer<QThread> t = thread;
    if (onMainThread()) {
        EventWait wait;
        QObject guard;  // ends the connection with this call
        QObject::connect(thread, &QThread::finished, &guard, [&wait] { wait.wake(); });
        if (wait.until([&t] { return !t || t->isFinished(); }, timeoutMs))
            return !t || t->wait(deadline);
        if (!t)
            return true;
        if (!wait.gaveUp())
            return false;
    }
    return t->wait(deadline);
}

}  // namespace corvane
