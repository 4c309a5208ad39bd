// The service reached through each kind of proxy, and a proxy that refuses.
#include "intake/service_login.h"
#include "intake/service_sock.h"
#include "intake/service_texts.h"
#include "tests/support/fake_proxy.h"
#include "tests/support/fake_service.h"

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::FakeProxy;

namespace CORVANE_TU {

// Keeps the texts of all channels in order of arrival, which the refusal test relies on when it
// counts lines and looks at the last one.
struct Lines : ServiceReport {
    QStringList lines;
    void status(const QString& line) override { lines << line; }
    void errorLine(const QString& line) override { lines << line; }
    void balloon(const QString&, const QString& text) override { lines << text; }
};

// Names the protocol twice, once for the fake proxy and once for the client's configuration, since
// the two sides use separate enums.
struct ProxyCase {
    const char* name;
    FakeProxy::Kind peerKind;
    ProxyKind kind;
    bool auth;
    const char* host;       // the service's host as the client names it
    const char* logStart;   // the proxy's log line of the handshake
};

const ProxyCase kCases[] = {
    {"socks4", FakeProxy::Kind::Socks4, ProxyKind::Socks4, false, "127.0.0.1", "socks4 user= target=127.0.0.1:"},
    {"socks4 with user", FakeProxy::Kind::Socks4, ProxyKind::Socks4, true, "localhost", "socks4 user=pu target=127.0.0.1:"},
    {"socks4a", FakeProxy::Kind::Socks4A, ProxyKind::Socks4A, false, "localhost", "socks4a user= target=localhost:"},
    {"socks5", FakeProxy::Kind::Socks5, ProxyKind::Socks5, false, "127.0.0.1", "socks5 auth=none target="},
    {"socks5 with password", FakeProxy::Kind::Socks5, ProxyKind::Socks5, true, "127.0.0.1", "socks5 auth=pu/pp target="},
    {"http", FakeProxy::Kind::Http, ProxyKind::HttpConnect, false, "127.0.0.1", "http auth= target=127.0.0.1:"},
    {"http with password", FakeProxy::Kind::Http, ProxyKind::HttpConnect, true, "127.0.0.1", "http auth=Basic cHU6cHA= target="},
};

// The proxy user and password are filled in even when auth is false. The cases without auth thus
// also show that proxyAuth alone decides whether they are sent, as their log lines have an empty
// user or auth=none.
ServiceConfig through(const ProxyCase& c, quint16 servicePort, quint16 proxyPort)
{
    ServiceConfig config;
    config.host = QString::fromLatin1(c.host);
    config.port = servicePort;
    config.login = QStringLiteral("demo");
    config.password = QStringLiteral("secret");
    config.useProxy = true;
    config.proxyHost = QStringLiteral("127.0.0.1");
    config.proxyPort = proxyPort;
    config.proxyType = c.kind;
    config.proxyAuth = c.auth;
    config.proxyUser = QStringLiteral("pu");
    config.proxyPassword = QStringLiteral("pp");
    return config;
}

TEST(ServiceProxy, EveryKindReachesTheService)
{
    for (const ProxyCase& c : kCases) {
        SCOPED_TRACE(c.name);
        test::FakeService service;
        ASSERT_TRUE(service.start());
        // The proxy is given credentials only in the cases where the client is told to use them,
        // so both ends agree on the handshake.
        FakeProxy proxy(c.peerKind, c.auth ? "pu" : "", c.auth ? "pp" : "");
        ASSERT_TRUE(proxy.start());
        ServiceSock sock(through(c, service.port(), proxy.port()));
        Lines report;
        EXPECT_TRUE(aut_service(sock, report)) << report.lines.join('\n').toStdString();
        const QStringList log = proxy.log();
        // Has to stop the test here, because last() may not be called on an empty list.
        ASSERT_FALSE(log.isEmpty());
        // The start of the line checks the protocol and the credentials, and the end checks the
        // port. Where logStart stops at "target=", the form of the address is left open.
        EXPECT_TRUE(log.last().startsWith(QString::fromLatin1(c.logStart))) << log.join('\n').toStdString();
        EXPECT_TRUE(log.last().endsWith(u':' + QString::number(service.port())));
        EXPECT_EQ(service.connections(), 1);
    }
}

TEST(ServiceProxy, ARefusedHandshakeIsAFailedConnection)
{
    for (const ProxyCase& c : kCases) {
        SCOPED_TRACE(c.name);
        test::FakeService service;
        ASSERT_TRUE(service.start());
        FakeProxy proxy(c.peerKind, c.auth ? "pu" : "", c.auth ? "pp" : "");
        // Set before the proxy starts, so that even the first handshake is refused.
        proxy.setRefuse(true);
        ASSERT_TRUE(proxy.start());
        ServiceSock sock(through(c, service.port(), proxy.port()));
        Lines report;
        EXPECT_FALSE(aut_service(sock, report));
        EXPECT_FALSE(sock.connected());
        // Exactly two no-answer lines are expected, and the cannot-connect text must close the
        // report.
        EXPECT_EQ(report.lines.count(QString::fromUtf8(service_text::kNoAnswer)), 2);
        EXPECT_EQ(report.lines.last(), QString::fromUtf8(service_text::kCannotConnect));
        // No connection may reach the service: after a refusal the client must not go round the
        // proxy and connect directly.
        EXPECT_EQ(service.connections(), 0);
        // value(0) gives an empty string for an empty log, so a missing entry fails the check
        // instead of breaking the list access.
        EXPECT_TRUE(proxy.log().value(0).startsWith(u"refused"));
    }
}

}  // namespace
