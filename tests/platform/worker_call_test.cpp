#include "platform/worker_call.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>

namespace corvane {
namespace CORVANE_TU {

// A worker that sleeps `ms` and answers `answer`, noting whether it ran on
// the caller's thread.
auto sleeper(int ms, int answer, std::atomic<bool>* onCaller = nullptr)
{
    QThread* caller = QThread::currentThread();
    return [ms, answer, onCaller, caller] {
        if (onCaller)
            *onCaller = QThread::currentThread() == caller;
        QThread::msleep(ms);
        return answer;
    };
}

TEST(WorkerCall, NestedWaitsEachReturnWithTheirOwnAnswerWhicheverWorkerEndsFirst)
{
    // A call started from a timer while another one waits: the inner one
    // returns when its own worker has ended, the outer one only after its
    // own has ended too, and a wake that reaches the outer wait while the
    // inner one runs is not lost.
    struct Case {
        int outerMs;
        int innerMs;
    };
    for (const Case c : {Case{400, 50}, Case{60, 400}}) {
        SCOPED_TRACE(testing::Message() << "outer " << c.outerMs << " ms, inner " << c.innerMs << " ms");
        int inner = 0;
        qint64 innerTook = -1;
        QTimer::singleShot(20, [&] {
            QElapsedTimer t;
            t.start();
            inner = waitForWorker(sleeper(c.innerMs, 2));
            innerTook = t.elapsed();
        });
        QElapsedTimer t;
        t.start();
        std::atomic<bool> onCaller{true};
        const int outer = waitForWorker(sleeper(c.outerMs, 1, &onCaller));
        const qint64 outerTook = t.elapsed();
        EXPECT_EQ(outer, 1);
        EXPECT_EQ(inner, 2);
        EXPECT_FALSE(onCaller);
        EXPECT_GE(innerTook, c.innerMs - 5);
        EXPECT_GE(outerTook, c.outerMs - 5);
        // The outer call ends once both workers have: not a poll later.
        EXPECT_LT(outerTook, std::max(c.outerMs, 20 + c.innerMs) + 250);
    }
}

TEST(WorkerCall, TheAnswerArrivesOnTheContextThreadAndNotAfterTheContextIsGone)
{
    QThread* main = QThread::currentThread();
    {
        QObject context;
        int answer = 0;
        bool onMain = false;
        EventWait wait;
        QThread* thread = startOnWorker(&context, sleeper(30, 7), [&](int a) {
            answer = a;
            onMain = QThread::currentThread() == main;
            wait.wake();
        });
        QPointer<QThread> alive(thread);
        EXPECT_TRUE(wait.until([&] { return answer != 0; }, 5000));
        // The thread's end is told apart from the answer: under load it may
        // come a moment later.
        QDeadlineTimer ended(5000);
        while (alive && !ended.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_EQ(answer, 7);
        EXPECT_TRUE(onMain);
        EXPECT_TRUE(alive.isNull()) << "the thread deletes itself once it has ended";
    }
    {
        bool called = false;
        QPointer<QThread> alive;
        {
            QObject context;
            alive = startOnWorker(&context, sleeper(50, 1), [&](int) { called = true; });
        }
        QThread::msleep(100);  // the worker has ended by now
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(called) << "the context went before the worker ended";
        EXPECT_TRUE(alive.isNull());
    }
}

TEST(WorkerCall, WaitForSignalChecksAtEachSignalAndGivesUpAtItsTime)
{
    int count = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++count; });
    tick.start(10);
    EXPECT_TRUE(waitForSignal(&tick, &QTimer::timeout, [&] { return count >= 3; }, 5000));
    EXPECT_EQ(count, 3) << "it returns at the signal that made the condition true";
    tick.stop();

    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(waitForSignal(&tick, &QTimer::timeout, [] { return false; }, 100));
    EXPECT_GE(t.elapsed(), 95);
    EXPECT_LT(t.elapsed(), 1000);

    // A condition that already holds returns at once, without running events.
    QObject context;  // drops the pending call at the end of the test
    bool ran = false;
    QTimer::singleShot(0, &context, [&] { ran = true; });
    EXPECT_TRUE(EventWait().until([] { return true; }));
    EXPECT_FALSE(ran);
}

}  // namespace CORVANE_TU
}  // namespace corvane
