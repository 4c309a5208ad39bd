#include "platform/reachability.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QThread>
#include <QTimer>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <atomic>

// Loopback only: nothing here sends a packet to another machine.
namespace corvane {
namespace CORVANE_TU {

using Answer = Reachability::Answer;

TEST(Reachability, ASlowProbeRunsOnAWorkerWhileTheCallerKeepsItsTimers)
{
    // The caller's timers fire while the probe waits for its answer, and
    // the answer is the probe's, both ways.
    for (const bool answer : {true, false}) {
        SCOPED_TRACE(answer);
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(10);
        // Starts as true so that a probe which never runs also fails the check below; atomic
        // because the probe writes it from another thread.
        std::atomic<bool> onCaller{true};
        QThread* caller = QThread::currentThread();
        QString asked;
        const bool result = Reachability::askKeepingEventsAlive(
            [&](const QString& host) {
                onCaller = QThread::currentThread() == caller;
                asked = host;
                QThread::msleep(300);
                return answer;
            },
            QStringLiteral("service.example"));
        EXPECT_EQ(result, answer);
        EXPECT_FALSE(onCaller);
        EXPECT_EQ(asked, QStringLiteral("service.example"));
        // A 300 ms probe leaves time for about 30 ticks of 10 ms. Asking for 5 allows for a busy
        // machine, while a blocked caller would count none.
        EXPECT_GE(ticks, 5);
    }
}

TEST(Reachability, LoopbackIsReachable)
{
    EXPECT_TRUE(Reachability::ping("127.0.0.1", 1000));
    EXPECT_TRUE(Reachability::ping("localhost", 1000));
}

TEST(Reachability, NamesThatCannotResolveAreUnreachableWithoutALookup)
{
    // Malformed names are refused before any resolver is asked.
    for (const char* host : {"", "no such host", "a..b", "-lead.example", "bad_-.", "host/path", "имя.рф"}) {
        EXPECT_TRUE(Reachability::resolve(host).isEmpty()) << host;
        EXPECT_FALSE(Reachability::ping(host, 200)) << host;
    }
}

TEST(Reachability, ValidatesHostNames)
{
    // 63 characters is the longest label allowed: label63 + ".org" passes, and one more letter
    // before the dot makes 64 and fails. One dot at the very end is accepted, but an empty label
    // inside the name is not.
    const QString label63(63, 'a');
    struct Case {
        QString host;
        bool valid;
    } cases[] = {
        {"localhost", true},          {"tiles.example.org", true}, {"example.org.", true},
        {"a-b.c_d.x1", true},         {label63 + ".org", true},    {label63 + "a.org", false},
        {"", false},                  {".", false},                {"a..b", false},
        {"-a.org", false},            {"a-.org", false},           {"a b", false},
        {QString(254, 'a'), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Reachability::isValidHostName(c.host), c.valid) << c.host.toStdString();
}

TEST(Reachability, ResolvesNumericAddressesAsTheyStand)
{
    // Numeric addresses come back unchanged, apart from spaces around them, which are dropped.
    EXPECT_EQ(Reachability::resolve("127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(Reachability::resolve(" 127.0.0.1 "), "127.0.0.1");
    EXPECT_EQ(Reachability::resolve("::1"), "::1");
    EXPECT_EQ(Reachability::resolve("localhost"), "127.0.0.1");  // IPv4 preferred
}

TEST(Reachability, TcpProbeCountsARefusalAsAnAnswer)
{
    QTcpServer listening;
    ASSERT_TRUE(listening.listen(QHostAddress::LocalHost, 0));
    EXPECT_EQ(Reachability::tcpProbe("127.0.0.1", listening.serverPort(), 1000), Answer::Reachable);

    // Listening on port 0 lets the system pick a free port, and closing the server leaves that
    // port with no listener. The connection is then refused, which still proves that the host is
    // up.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    EXPECT_EQ(Reachability::tcpProbe("127.0.0.1", port, 1000), Answer::Reachable);

    EXPECT_EQ(Reachability::tcpProbe("not an address", 80, 1000), Answer::Unreachable);
}

TEST(Reachability, IcmpEchoAnswersOnLoopbackWhenPermitted)
{
    const Answer a = Reachability::icmpEcho("127.0.0.1", 1000);
    if (a == Answer::NotPermitted)
        GTEST_SKIP() << "this system does not permit unprivileged ICMP sockets";
    EXPECT_EQ(a, Answer::Reachable);
}

TEST(Reachability, PingProgramAnswersOnLoopback)
{
    const Answer a = Reachability::pingProgram("127.0.0.1", 1000);
    if (a == Answer::NotPermitted)
        GTEST_SKIP() << "no usable ping program";
    EXPECT_EQ(a, Answer::Reachable);
}

}  // namespace
}  // namespace corvane
