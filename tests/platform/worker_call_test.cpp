#include "platform/worker_call.h"
#include "tests/support/test_caps.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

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
        // When the later of the two workers ended, on one clock with the
        // outer call's return (the workers keep it alive on their own).
        QElapsedTimer t;
        t.start();
        auto lastEnd = std::make_shared<std::atomic<qint64>>(0);
        auto noting = [t, lastEnd](auto work) {
            return [t, lastEnd, work] {
                const int answer = work();
                const qint64 now = t.elapsed();
                qint64 seen = lastEnd->load();
                while (seen < now && !lastEnd->compare_exchange_weak(seen, now)) {
                }
                return answer;
            };
        };
        // A wake that is lost would leave the outer wait for ever: the
        // waits give up at a cap instead, which fails the answers below.
        QTimer hang;
        hang.setSingleShot(true);
        QObject::connect(&hang, &QTimer::timeout, [] { NestedWaits::giveUp(); });
        hang.start(testCapMs(kHangCapMs));
        int inner = 0;
        qint64 innerTook = -1;
        // The outer worker's time runs from the inner call's start, so that
        // the inner call begins while the outer one waits however late its
        // timer comes.
        auto innerBegun = std::make_shared<std::atomic<bool>>(false);
        QObject context;  // drops the inner call if the outer one gave up first
        QTimer::singleShot(20, &context, [&] {
            *innerBegun = true;
            QElapsedTimer it;
            it.start();
            inner = waitForWorker(noting(sleeper(c.innerMs, 2)));
            innerTook = it.elapsed();
        });
        std::atomic<bool> onCaller{true};
        auto outerWork = [innerBegun, sleep = sleeper(c.outerMs, 1, &onCaller)] {
            const QDeadlineTimer cap(testCapMs(kHangCapMs));
            while (!*innerBegun && !cap.hasExpired())
                QThread::msleep(1);
            return sleep();
        };
        const int outer = waitForWorker(noting(outerWork));
        const qint64 outerTook = t.elapsed();
        hang.stop();
        const bool gaveUp = NestedWaits::givingUp();
        NestedWaits::resume();
        EXPECT_FALSE(gaveUp) << "a wait was still open at the cap";
        EXPECT_EQ(outer, 1);
        EXPECT_EQ(inner, 2);
        EXPECT_FALSE(onCaller);
        EXPECT_GE(innerTook, c.innerMs - 5);
        EXPECT_GE(outerTook, c.outerMs - 5);
        // The outer call ends once both workers have, woken by the answer:
        // not at a poll long after.
        EXPECT_GE(outerTook, lastEnd->load());
        EXPECT_LT(outerTook - lastEnd->load(), testCapMs(2000));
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
        EXPECT_TRUE(wait.until([&] { return answer != 0; }, testCapMs(kHangCapMs)));
        // The thread's end is told apart from the answer: under load it may
        // come a moment later.
        QDeadlineTimer ended(testCapMs(kHangCapMs));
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
        // The thread deletes itself once it has ended, after its answer
        // was posted (or dropped).
        QDeadlineTimer ended(testCapMs(kHangCapMs));
        while (alive && !ended.hasExpired()) {
            QThread::msleep(5);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QCoreApplication::sendPostedEvents();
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
    EXPECT_TRUE(waitForSignal(&tick, &QTimer::timeout, [&] { return count >= 3; }, testCapMs(kHangCapMs)));
    EXPECT_EQ(count, 3) << "it returns at the signal that made the condition true";
    tick.stop();

    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(waitForSignal(&tick, &QTimer::timeout, [] { return false; }, 100));
    EXPECT_GE(t.elapsed(), 95);  // a coarse timer may fire up to 5 % early
    EXPECT_LT(t.elapsed(), testCapMs(5000)) << "it went on waiting past its time";

    // A condition that already holds returns at once, without running events.
    QObject context;  // drops the pending call at the end of the test
    bool ran = false;
    QTimer::singleShot(0, &context, [&] { ran = true; });
    EXPECT_TRUE(EventWait().until([] { return true; }));
    EXPECT_FALSE(ran);
}


// The waits give up for the program's end: giveUp() arriving in the middle
// of each kind of wait ends it at once, the code after it learns so, a wait
// begun meanwhile starts no work, and resume() lets waits work again.
TEST(WorkerCall, EveryKindOfWaitGivesUpAtOnceWhenTheProgramEnds)
{
    struct Kind {
        const char* name;
        // Waits for something that takes kOwnMs (the sleeping worker a tenth
        // of it: nothing cuts its sleep); true when it ran to its end.
        std::function<bool()> wait;
    };
    constexpr int kOwnMs = 20000;
    std::atomic<bool> stopped{false};
    const std::vector<Kind> kinds = {
        {"EventWait::until", [] { return EventWait().until([] { return false; }, kOwnMs); }},
        {"waitForSignal",
         [] {
             QTimer never;
             return waitForSignal(&never, &QTimer::timeout, [] { return false; }, kOwnMs);
         }},
        {"waitForWorker", [] { return waitForWorker(sleeper(kOwnMs / 10, 1), QThread::InheritPriority, -1) == 1; }},
        {"waitForWorkerStopping",
         [&stopped] {
             stopped = false;
             return waitForWorkerStopping(
                 [&stopped] {
                     for (int i = 0; i < kOwnMs / 10 && !stopped; ++i)
                         QThread::msleep(10);
                 },
                 [&stopped] { stopped = true; });
         }},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        QObject context;
        int openInside = -1;
        QTimer::singleShot(100, &context, [&] {
            openInside = NestedWaits::open();
            NestedWaits::giveUp();
        });
        QElapsedTimer t;
        t.start();
        EXPECT_FALSE(k.wait());
        EXPECT_LT(t.elapsed(), kOwnMs / 2) << "it ended when told, not at its own time";
        EXPECT_EQ(openInside, 1);
        EXPECT_EQ(NestedWaits::open(), 0);
        EXPECT_TRUE(NestedWaits::givingUp());

        // Begun while the waits give up: at once, and no work is started.
        std::atomic<bool> started{false};
        t.restart();
        EXPECT_EQ(waitForWorker([&started] { started = true; return 1; }, QThread::InheritPriority, -1), -1);
        EXPECT_FALSE(waitForWorkerStopping([&started] { started = true; }, [] {}));
        const int ownMs = testCapMs(5000);
        EXPECT_FALSE(EventWait().until([] { return false; }, ownMs));
        EXPECT_LT(t.elapsed(), ownMs / 2) << "the wait ran to its own time";
        QThread::msleep(50);
        EXPECT_FALSE(started);

        NestedWaits::resume();
        EXPECT_FALSE(NestedWaits::givingUp());
        EXPECT_EQ(waitForWorker(sleeper(10, 3), QThread::InheritPriority, -1), 3);
    }
    EXPECT_TRUE(stopped) << "the stopping wait told its work to stop and waited for it";
}

// A wait that a quitting application would leave at once, again and again:
// it gives up instead of spinning (run in a loop of its own that quits).
TEST(WorkerCall, AWaitInsideAnEndingLoopGivesUpInsteadOfSpinning)
{
    QEventLoop outer;
    bool returned = false;
    qint64 took = -1;
    const int ownMs = testCapMs(5000);
    QTimer::singleShot(0, &outer, [&] {
        QElapsedTimer t;
        t.start();
        // The application's exit reaches every running loop; the wait's own
        // loop then ends at once each time it is entered.
        QTimer::singleShot(50, [] { QCoreApplication::exit(0); });
        EventWait().until([] { return false; }, ownMs);
        took = t.elapsed();
        returned = true;
    });
    outer.exec();
    // The application's loop once more, which clears the exit for the
    // tests after this one.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    ASSERT_TRUE(returned);
    EXPECT_LT(took, ownMs / 2) << "the wait spun until its own time limit";
}
}  // namespace CORVANE_TU
}  // namespace corvane
