// The service client against the fake service on loopback: logins of both
// generations, replies split, late, cut or never sent, and the break button.
#include "data/objects.h"
#include "intake/service_frames.h"
#include "intake/service_link.h"
#include "shell/session.h"
#include "shell/settings.h"
#include "intake/service_login.h"
#include "intake/service_sock.h"
#include "intake/service_texts.h"
#include "tests/support/fake_service.h"
#include "tests/support/test_caps.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace corvane;
using corvane::test::FakeService;
using corvane::test::FakeServiceFaults;

namespace CORVANE_TU {

// Runs the socket, the login routines and the link against a peer that lives in the test process.
// The fixture starts the peer, and the config takes its port from there; each test then sets
// faults and, where needed, the next reply before it sends the request they apply to. Results are
// judged from up to three sides: what the call returned, what the recording report collected, and
// what the peer logged or counted. Config changes are made before a socket is built from it. Where
// a thread takes part, it is joined before the objects it uses go away.
struct RecordingReport : ServiceReport {
    QStringList lines, errors, balloons;
    void status(const QString& line) override { lines << line; }
    void errorLine(const QString& line) override { errors << line; }
    void balloon(const QString& title, const QString& text) override { balloons << title + u'|' + text; }
};

QString t(const char* s) { return QString::fromUtf8(s); }

// The time limit of a read whose reply must come: only a hang reaches it.
int mustComeSeconds() { return testCapMs(kHangCapMs) / 1000; }

// Sockets are locals of the test bodies, so they are gone before the fixture destroys the peer
// they talk to.
class ServiceExchange : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs against a peer that
        // did not start. The port is asked for only after the start.
        ASSERT_TRUE(peer.start());
        config.host = QStringLiteral("127.0.0.1");
        config.port = peer.port();
        config.login = QStringLiteral("demo");
        config.password = QStringLiteral("secret");
    }
    // An open connection with nothing said yet.
    std::unique_ptr<ServiceSock> connected()
    {
        auto s = std::make_unique<ServiceSock>(config);
        // ASSERT_TRUE returns without a value and so cannot stand in a function that returns one.
        // A failed connect is recorded, the socket is still handed out, and the test stops at its
        // own ASSERT on the send.
        EXPECT_TRUE(s->connect_service());
        return s;
    }
    // Walks the log from its newest entry back and skips entries without "cmd", so a later entry
    // of another kind does not hide the request. With no request logged the object is empty, and
    // the comparisons fail on an empty string instead of reading out of range.
    QJsonObject lastRequest() const
    {
        const QJsonArray log = peer.log();
        for (qsizetype i = log.size() - 1; i >= 0; --i)
            if (log.at(i).toObject().contains("cmd"))
                return log.at(i).toObject();
        return {};
    }

    FakeService peer;
    ServiceConfig config;
    RecordingReport report;
};

TEST_F(ServiceExchange, HanAutLogsInAndKeepsTheConnection)
{
    ServiceSock sock(config);
    ASSERT_TRUE(aut_service(sock, report));
    EXPECT_TRUE(sock.connected());
    // Comparing the whole list also catches a second attempt, an extra line or a changed order.
    EXPECT_EQ(report.lines, QStringList({t(service_text::kAttempt) + "1", t(service_text::kConnected),
                                         t(service_text::kLoggedIn)}));
    const QJsonArray log = peer.log();
    // Entries 1 and 2 are read below, so three must exist; later ones are allowed. Entry 0 comes
    // before the first command and is not checked.
    ASSERT_GE(log.size(), 3);
    EXPECT_EQ(log.at(1).toObject().value("cmd").toString(), "HAN");
    EXPECT_EQ(log.at(2).toObject().value("cmd").toString(), "AUT");
    EXPECT_EQ(log.at(2).toObject().value("login").toString(), "demo");
    EXPECT_EQ(log.at(2).toObject().value("password").toString(), "secret");
}

TEST_F(ServiceExchange, EveryFailedHanAutClosesTheConnection)
{
    // The balloon flag is the expected outcome: a refused password is shown to the user, but not
    // while tracking runs, and a lost or missing reply raises none.
    struct Case { const char* name; FakeServiceFaults faults; bool autoTracking; bool balloon; };
    FakeServiceFaults refused; refused.refuseLogin = true;
    FakeServiceFaults silent; silent.silent = true;
    FakeServiceFaults cut; cut.closeMidReply = true;
    const Case cases[] = {
        {"refused", refused, false, true},
        {"refused while tracking", refused, true, false},
        {"no reply", silent, false, false},
        {"closed mid-reply", cut, false, false},
    };
    // One peer serves all the cases and its count of closed connections adds up, so the first case
    // waits for 1 and the fourth for 4.
    int closed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.setFaults(c.faults);
        // Without the reset, the balloon of the first case would be counted in the later ones.
        report = {};
        config.autoTracking = c.autoTracking;
        ServiceSock sock(config);
        EXPECT_FALSE(aut_service(sock, report));
        EXPECT_FALSE(sock.connected());
        // The client calling itself disconnected is not enough; the peer must see the connection
        // end too.
        EXPECT_TRUE(peer.waitClosed(++closed, kHangCapMs));
        EXPECT_EQ(report.balloons.size(), c.balloon ? 1 : 0);
        if (c.balloon) {
            // The recorder joins title and text with '|'. value(0) gives an empty string when no
            // balloon came, so the check fails without an out-of-range access.
            EXPECT_EQ(report.balloons.value(0), t(service_text::kAttention) + u'|' + t(service_text::kBadLogin));
        }
        EXPECT_FALSE(report.lines.contains(t(service_text::kLoggedIn)));
    }
}

TEST_F(ServiceExchange, CompressedReplyInTwoWritesComesBackInflated)
{
    FakeServiceFaults f;
    f.splitParts = 2;
    f.splitDelayMs = 200;
    peer.setFaults(f);
    // The text is "$GET" and then 0;37;74; up to 7363;, 972 bytes in all. It holds the marker just
    // once, so the cut checked further down leaves it whole.
    QByteArray text = "$GET";
    for (int i = 0; i < 200; ++i)
        text += QByteArray::number(i * 37) + ';';
    peer.setNextReply(test::peer_zlib(text));
    auto sock = connected();
    sock->txPayload = QByteArray(1, char(16));
    ASSERT_TRUE(sock->send_buf("GET"));
    EXPECT_EQ(sock->read_bytes(true, mustComeSeconds()), text);
    // The peer logs the payload in hex, so the single byte 16 appears as "10".
    EXPECT_EQ(lastRequest().value("payload").toString(), "10");

    // Cut by the "$GET" rule.
    f.splitParts = 1;
    peer.setFaults(f);
    // The inflated text has a second "$GET" at offset 6; what stands before it, "$GET12", is the
    // result. The same connection is used again, so the first reply must have been taken in full.
    peer.setNextReply(test::peer_zlib("$GET12$GET and the rest"));
    ASSERT_TRUE(sock->send_buf("GET"));
    EXPECT_EQ(sock->read_bytes(true, mustComeSeconds()), QByteArray("$GET12"));
}

TEST_F(ServiceExchange, ShortReplyComesBackAsItIs)
{
    auto sock = connected();
    peer.setNextReply("$GETN1234");
    ASSERT_TRUE(sock->send_buf("GET"));
    // The read is asked to inflate, as in the test above, but the bytes are not compressed. They
    // must come back unchanged, not as an error or an empty reply.
    EXPECT_EQ(sock->read_bytes(true, mustComeSeconds()), QByteArray("$GETN1234"));
}

TEST_F(ServiceExchange, LongGenerationFiveReplyInThreeWritesIsReadWhole)
{
    FakeServiceFaults f;
    f.splitParts = 3;
    f.splitDelayMs = 150;
    peer.setFaults(f);
    // A generation 5 frame has 7 bytes before the payload and 2 CRC bytes after it, so 591 payload
    // bytes make 600.
    const QByteArray frame = test::peer_frame_v5(33, QByteArray(591, 'm'));
    ASSERT_EQ(frame.size(), 600);
    peer.setNextReply(frame);
    auto sock = connected();
    ASSERT_TRUE(sock->send_buf2(33));
    EXPECT_EQ(sock->read_bytes(false, mustComeSeconds()), frame);
    // Nothing of it is left over for the next reply.
    f.splitParts = 1;
    peer.setFaults(f);
    sock->txPayload.clear();
    // No reply is prepared for this request and the peer answers with the bare ack. Bytes left
    // from the 600 would show up here in front of it.
    ASSERT_TRUE(sock->send_buf2(0));
    EXPECT_EQ(sock->read_bytes(false, mustComeSeconds()), service_ack());
}

TEST_F(ServiceExchange, GenerationOneReplyInPiecesIsReadUntilItsCrcChecks)
{
    FakeServiceFaults f;
    f.splitParts = 3;
    f.splitDelayMs = 200;
    peer.setFaults(f);
    QByteArray payload;
    for (int i = 0; i < 300; ++i)
        payload.append(char('a' + i % 26));
    // This frame is '$', letters, payload and CRC, with no length field. A piece of it can be told
    // from the whole only by the CRC.
    const QByteArray frame = test::peer_frame_v1("GET", payload);
    peer.setNextReply(frame);
    auto sock = connected();
    // No quiet spell can end this read before its time limit (which would
    // give nothing): the frame comes back only because its CRC checked.
    const int limitSeconds = mustComeSeconds();
    sock->setQuietMs(2 * limitSeconds * 1000);
    ASSERT_TRUE(sock->send_buf("GET"));
    EXPECT_EQ(sock->read_bytes(false, limitSeconds), frame);
}

TEST_F(ServiceExchange, BreakReturnsAtOnce)
{
    FakeServiceFaults f;
    f.silent = true;
    peer.setFaults(f);
    auto sock = connected();
    ASSERT_TRUE(sock->send_buf("HAN"));
    // The button is pressed until the read returns: a press that came
    // before the read began is cleared by it.
    std::atomic<bool> returned{false};
    std::thread button([&] {
        while (!returned) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            sock->requestBreak();
        }
    });
    const int limitSeconds = mustComeSeconds();
    QElapsedTimer timer;
    timer.start();
    // EXPECT, not ASSERT: a fatal return here would destroy a thread that is still joinable, which
    // ends the whole process.
    EXPECT_EQ(sock->read_bytes(false, limitSeconds), QByteArray("BREAK"));
    EXPECT_LT(timer.elapsed(), limitSeconds * 1000 / 2) << "the break was seen only at the time limit";
    // Must be set before the join, as the button's loop has no other way out.
    returned = true;
    button.join();
}

TEST_F(ServiceExchange, NothingOrTooLateIsEmptyAfterTheTimeLimit)
{
    // The late reply comes long after the read's limit of 1 s: a read that
    // overran its limit would take it, or end past the bound.
    const int lateMs = testCapMs(20000);
    // A cut connection may end the read early, so only the silent and late cases must use up their
    // full second.
    struct Case { const char* name; FakeServiceFaults faults; bool waitsItsLimit; };
    FakeServiceFaults silent; silent.silent = true;
    FakeServiceFaults late; late.replyDelayMs = lateMs;
    FakeServiceFaults cut; cut.closeMidReply = true;
    for (const Case& c : {Case{"silent", silent, true}, Case{"late", late, true}, Case{"cut", cut, false}}) {
        SCOPED_TRACE(c.name);
        peer.setFaults(c.faults);
        peer.setNextReply(test::peer_frame_v5(33, QByteArray(100, 'q')));
        auto sock = connected();
        ASSERT_TRUE(sock->send_buf2(33));
        QElapsedTimer timer;
        timer.start();
        // Empty is the required result in the cut case as well: part of a frame is not handed to
        // the caller.
        EXPECT_TRUE(sock->read_bytes(false, 1).isEmpty());
        const qint64 ms = timer.elapsed();
        if (c.waitsItsLimit) {
            EXPECT_GE(ms, 1000) << "given up before the time limit";
        }
        EXPECT_LT(ms, lateMs);
    }
}

TEST_F(ServiceExchange, ObjectLoginSucceedsOrReportsTheObject)
{
    obj o;
    o.id_obj = 17;
    o.name = QStringLiteral("Каток");
    o.gos_number = QStringLiteral("A123");
    o.imei = QStringLiteral("0A1B2C3D4E5F6071");
    o.pass = QStringLiteral("pw1");
    // With this source the login text begins with the object's identity, here the 8 bytes written
    // as 16 hex digits in imei.
    config.dataSource = 6;
    peer.setObjectLogin(QByteArray::fromHex("0A1B2C3D4E5F6071"), "pw1");
    {
        // The inner scope ends this session before the refused logins begin.
        ServiceSock sock(config);
        ASSERT_TRUE(aut_service2(sock, o, false, report));
        EXPECT_TRUE(sock.connected());
        EXPECT_EQ(report.lines.last(), t(service_text::kLoggedIn));
        EXPECT_EQ(lastRequest().value("identity").toString(), "0A1B2C3D4E5F6071");
        // 8 identity bytes and the 3 of "pw1" make 11, which zeros fill up to one block of 16.
        EXPECT_EQ(lastRequest().value("plainSize").toInt(), 16);
    }
    o.pass = QStringLiteral("wrong");
    struct Case { bool interactive; bool tracking; bool balloon; };
    // A balloon comes only when the login is interactive and tracking is off. In the other two
    // cases the refusal becomes one error line that names the object by id, name and number.
    for (const Case& c : {Case{false, false, false}, Case{true, true, false}, Case{true, false, true}}) {
        report = {};
        config.autoTracking = c.tracking;
        ServiceSock sock(config);
        EXPECT_FALSE(aut_service2(sock, o, c.interactive, report));
        EXPECT_FALSE(sock.connected());
        if (c.balloon) {
            EXPECT_EQ(report.balloons.size(), 1);
            EXPECT_TRUE(report.errors.isEmpty());
        } else {
            EXPECT_TRUE(report.balloons.isEmpty());
            EXPECT_EQ(report.errors, QStringList({t(service_text::kObject) + " 17 (\"Каток\" A123) "
                                                  + t(service_text::kBadLogin)}));
        }
    }
}

TEST_F(ServiceExchange, ConnectThatNeverCompletesGivesUpAfterThreeAttempts)
{
    test::BlackHoleListener hole;
    ASSERT_TRUE(hole.start());
    config.port = hole.port();
    ServiceSock sock(config);
    sock.setConnectTimeoutMs(300);
    // An empty object will do, since the connection fails before any login data is needed.
    obj o;
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(aut_service2(sock, o, false, report));
    const qint64 ms = timer.elapsed();
    // Three waits of 300 ms make 900; the bound of 800 leaves room for timers that fire a little
    // early.
    EXPECT_GE(ms, 800);  // each of the three attempts waited its 300 ms
    // ... and no longer: three at the default limit would take this long.
    EXPECT_LT(ms, 3 * ServiceSock::kConnectTimeoutMs);
    const QString attempt = t(service_text::kAttempt), none = t(service_text::kNoAnswer);
    EXPECT_EQ(report.lines, QStringList({attempt + "1", none, attempt + "2", none, attempt + "3", none,
                                         t(service_text::kCannotConnect)}));
    // The bound above is built from this constant, so its value is pinned here: three times 10000
    // ms is 30 s.
    EXPECT_EQ(ServiceSock::kConnectTimeoutMs, 10000);
}

TEST_F(ServiceExchange, ClosingTheSharedControlEndsTheWaitAndLaterConnects)
{
    FakeServiceFaults f;
    f.silent = true;
    peer.setFaults(f);
    // One control is shared by this test, the closing thread and both sockets, so a single close
    // reaches them all.
    auto control = std::make_shared<ServiceControl>();
    ServiceSock sock(config, control);
    ASSERT_TRUE(sock.connect_service());
    ASSERT_TRUE(sock.send_buf("HAN"));
    std::thread shutdown([&] {
        // The pause lets the read begin first. Should the close win the race, the read still
        // returns BREAK, because a closed control keeps its break.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        control->close();
    });
    const int limitSeconds = mustComeSeconds();
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(sock.read_bytes(false, limitSeconds), QByteArray("BREAK"));
    EXPECT_LT(timer.elapsed(), limitSeconds * 1000 / 2) << "the close was seen only at the time limit";
    shutdown.join();
    // The closed control keeps its break for every later wait too.
    timer.restart();
    EXPECT_EQ(sock.read_bytes(false, limitSeconds), QByteArray("BREAK"));
    EXPECT_LT(timer.elapsed(), limitSeconds * 1000 / 2);
    const int before = peer.connections();
    ServiceSock later(config, control);
    EXPECT_FALSE(aut_service(later, report));
    // The login must fail before it reaches the network: the peer's connection count stays as it
    // was.
    EXPECT_EQ(peer.connections(), before);
}

// The break button sets the session's flag on the main thread; the link
// relays it to the exchange waiting in a worker.
TEST_F(ServiceExchange, TheBreakButtonReachesAnExchangeInAWorker)
{
    FakeServiceFaults f;
    f.silent = true;
    peer.setFaults(f);
    Settings settings;
    settings.serviceHost = QStringLiteral("127.0.0.1");
    settings.servicePort = peer.port();
    Session session;
    session.breakRequested = true;  // left over from an earlier operation
    ServiceLink link(settings, session, report);
    link.beginExchange();
    // A stale press must be dropped when an exchange begins, or it would break the new one at
    // once.
    EXPECT_FALSE(session.breakRequested);
    std::atomic<bool> done{false};
    QByteArray reply;
    const int limitSeconds = mustComeSeconds();
    // Config and control are fetched on the main thread as the lambda is made, so the worker does
    // not touch the link or the session. The reply is a plain variable and is read only after the
    // join.
    std::thread worker([&, config = link.config(), control = link.control()] {
        ServiceSock sock(config, control);
        if (sock.connect_service() && sock.send_buf("HAN"))
            reply = sock.read_bytes(false, limitSeconds);
        // Set on a failed connect or send too, so the main loop ends without waiting for its cap;
        // the reply is then empty and the check below fails.
        done = true;
    });
    QElapsedTimer timer;
    timer.start();
    // The button is pressed again and again until the worker answers: a
    // press relayed before the read began is cleared by the read. A press
    // and its release each last a few relay periods, so that the relay
    // sees both.
    QElapsedTimer sinceToggle;
    sinceToggle.start();
    session.requestBreak();
    while (!done && timer.elapsed() < testCapMs(kHangCapMs)) {
        if (sinceToggle.elapsed() >= 4 * ServiceLink::kBreakRelayMs) {
            if (session.breakRequested)
                session.clearBreakFlags();
            else
                session.requestBreak();
            sinceToggle.restart();
        }
        // The test has no event loop of its own running, so events due on the main thread are
        // handled here, for about 10 ms a turn.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    worker.join();
    EXPECT_EQ(reply, QByteArray("BREAK"));
    EXPECT_LT(timer.elapsed(), limitSeconds * 1000 / 2) << "the break was seen only at the time limit";
    // The exchange is ended only after the worker has been joined and no longer uses the control.
    link.endExchange();
    EXPECT_FALSE(link.exchangeRunning());
}

}  // namespace
