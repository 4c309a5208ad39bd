// The end of the process after a close that let a worker go: a child
// process (this test program again, with a filter) waits for a worker that
// connects to a database peer that accepts and never answers (a hung
// remote), the close makes the wait give up, and the child then ends as
// main() does (endOfMain). The process must end at once with its normal
// code, without running its static destructors beside the thread still
// reading from the peer, and without a Qt fatal or a sanitizer report; a
// child whose worker ended ends the ordinary way.
#include "data/connection.h"
#include "platform/worker_call.h"
#include "platform/worker_threads.h"
#include "tests/support/test_caps.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace corvane {
namespace CORVANE_TU {

constexpr const char* kChildVar = "CORVANE_TEST_LET_GO";
// The child's worker waits this long for the peer's greeting: far past
// the bound within which the child must end.
constexpr int kPeerSilenceSeconds = 60;
constexpr int kEndWithinMs = 5000;

void say(const char* line)
{
    std::printf("@%s\n", line);
    std::fflush(stdout);
}

// Says that the static destructors ran (in a child only).
struct StaticsEnd {
    ~StaticsEnd()
    {
        if (qEnvironmentVariableIsSet(kChildVar))
            say("statics");
    }
} g_staticsEnd;

TEST(LetGoAtEnd, Child)
{
    const QString kind = qEnvironmentVariable(kChildVar);
    if (kind.isEmpty())
        GTEST_SKIP() << "run by LetGoAtEnd.TheProcessEndsAtOnceWithItsCodeWhenAWorkerStillRuns";
    // The hung remote: the kernel accepts the connection, nobody answers.
    QTcpServer peer;
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost));
    peer.pauseAccepting();
    ConnectionParams params;
    params.privateServer = false;
    params.host = QStringLiteral("127.0.0.1");
    params.port = peer.serverPort();
    params.connectTimeoutSeconds = kPeerSilenceSeconds;
    const bool hung = kind == QLatin1String("hung");
    // The close request once the worker is under way.
    QTimer::singleShot(300, [] { NestedWaits::giveUp(); });
    const bool answered = waitForWorker(
        [params, hung] {
            if (!hung)
                return true;
            ScopedConnection link(params, QStringLiteral("let_go"));
            return link.isOpen();
        },
        QThread::InheritPriority, false);
    NestedWaits::resume();
    say(answered ? "answered" : "gave up");
    if (!hung) {
        // The worker's end reaches the counter from its own thread.
        QElapsedTimer t;
        t.start();
        while (WorkerThreads::running() > 0 && t.elapsed() < testCapMs(kEndWithinMs))
            QThread::msleep(5);
    }
    say("end");
    std::exit(endOfMain(3));
}

TEST(LetGoAtEnd, TheProcessEndsAtOnceWithItsCodeWhenAWorkerStillRuns)
{
    if (qEnvironmentVariableIsSet(kChildVar))
        GTEST_SKIP() << "the child's run";
    const struct {
        const char* kind;
        bool statics;  // the static destructors ran
    } cases[] = {
        {"hung", false},
        {"ended", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildVar), QString::fromLatin1(c.kind));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=LetGoAtEnd.Child")});
        ASSERT_TRUE(child.waitForStarted(testCapMs(kHangCapMs)));
        QElapsedTimer t;
        t.start();
        const bool ended = child.waitForFinished(testCapMs(kEndWithinMs + 10000));
        const qint64 took = t.elapsed();
        if (!ended) {
            child.kill();
            child.waitForFinished(5000);
        }
        const QString out = QString::fromUtf8(child.readAll());
        const std::string shown = out.toStdString();
        ASSERT_TRUE(ended) << "still running after " << took << " ms\n" << shown;
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << shown;
        EXPECT_EQ(child.exitCode(), 3) << shown;
        EXPECT_TRUE(out.contains(QStringLiteral("@end"))) << shown;
        EXPECT_EQ(out.contains(QStringLiteral("@statics")), c.statics) << shown;
        for (const char* fault : {"QThread: Destroyed", "AddressSanitizer", "LeakSanitizer", "runtime error:"})
            EXPECT_FALSE(out.contains(QLatin1String(fault))) << fault << "\n" << shown;
    }
}

}  // namespace
}  // namespace corvane
