/*
 * Raises two process signals while the handler object is alive and checks that neither reaches the
 * connected slot until the event loop runs, and that both then arrive in the order raised.
 */
#include "platform/termination_signals.h"
#include "tests/support/test_caps.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <csignal>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

TEST(TerminationSignals, SignalBecomesAQueuedCallOnTheOwningThread)
{
    QList<int> received;
    {
        TerminationSignals handler;
        QObject::connect(&handler, &TerminationSignals::received, [&](int sig) { received << sig; });
        // Stop here if nothing is installed, since the default action of SIGTERM ends the process.
        ASSERT_TRUE(handler.isInstalled());
        ::raise(SIGTERM);
        ::raise(SIGHUP);
        EXPECT_TRUE(received.isEmpty());  // nothing runs inside the handler
        QElapsedTimer t;
        t.start();
        while (received.size() < 2 && t.elapsed() < testCapMs(kHangCapMs))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_EQ(received, (QList<int>{SIGTERM, SIGHUP}));
}

}  // namespace
}  // namespace corvane
