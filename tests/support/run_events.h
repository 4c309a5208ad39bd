#pragma once
// Runs the events of the test's thread until a condition holds: for the
// answers a worker queues back (a store's signals, a window going on once
// its store has answered).
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <QThread>

#include <functional>

#include "tests/support/test_caps.h"

namespace corvane::test {

// True when `done()` holds before the cap of `ms` (scaled) has passed.
inline bool runEventsUntil(const std::function<bool()>& done, int ms = kHangCapMs)
{
    const QDeadlineTimer deadline(testCapMs(ms));
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return true;
}

// Runs the events for `ms` (not scaled): an answer that must not come has
// had its chance.
inline void runEventsFor(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
}

// Shows whether code that works on the caller's thread lets the events
// run: post() queues one event, `ran` counts those that have run.
struct PostedEvents {
    QObject context;
    int ran = 0;
    void post()
    {
        QMetaObject::invokeMethod(&context, [this] { ++ran; }, Qt::QueuedConnection);
    }
    // How many have run so far; one more is queued.
    int ranThenPost()
    {
        const int n = ran;
        post();
        return n;
    }
};

}  // namespace corvane::test
