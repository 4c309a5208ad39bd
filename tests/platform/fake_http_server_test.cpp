/*
 * Checks the fake HTTP server that other tests rely on, mostly through Qt's own client and once
 * over a raw socket. Server and client share one thread, so a request only moves forward while an
 * event loop runs; fetch() and the tests that wait by hand each run one, with a timer that ends it
 * on a hang. The checks compare what the client received with what the server logged: requests,
 * connections and the bytes sent for each body.
 */
#include "tests/support/fake_http_server.h"
#include "tests/support/test_caps.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace corvane::test {
namespace CORVANE_TU {

struct Fetched {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QByteArray contentType;
    QList<qint64> arrivals;  // ms since the request, one per readyRead
};

// Sends one request and runs a local event loop until it finishes. HEAD has its own call, and
// other verbs go out with a body only if one was given. On a hang the expectation below fails, but
// the partial result is still returned.
Fetched fetch(QNetworkAccessManager& nam, QNetworkRequest request, const QByteArray& verb = "GET",
              const QByteArray& body = {})
{
    Fetched f;
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QNetworkReply> reply(verb == "HEAD"   ? nam.head(request)
                                         : body.isEmpty() ? nam.sendCustomRequest(request, verb)
                                                          : nam.sendCustomRequest(request, verb, body));
    QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] {
        // One entry per readyRead, so the gaps between entries show the pauses between pieces.
        f.arrivals << clock.elapsed();
        f.body += reply->readAll();
    });
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(testCapMs(kHangCapMs), &loop, &QEventLoop::quit);  // only a hang reaches this
    // If the reply had already finished, its signal would be gone and the loop would run until the
    // hang cap.
    if (!reply->isFinished())
        loop.exec();
    EXPECT_TRUE(reply->isFinished());
    f.body += reply->readAll();
    f.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    f.error = reply->error();
    f.contentType = reply->rawHeader("Content-Type");
    return f;
}

class FakeHttpServerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.isListening()); }
    FakeHttpServer server;
    QNetworkAccessManager nam;
};

TEST_F(FakeHttpServerTest, ServesBytesFilesAndStatuses)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("v.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1.0.31\r\n");
    file.close();
    // The length is given because the data starts with a zero byte, where a plain C string would
    // end.
    const QByteArray binary("\x00\x01\xFF\r\n", 5);
    server.serveBytes("/tile.png", binary, "image/png");
    ASSERT_TRUE(server.serveFile("/version.txt", file.fileName()));
    EXPECT_FALSE(server.serveFile("/none", dir.filePath("missing")));
    server.serveStatus("/broken", 500, "oops");

    struct Case {
        QByteArray path;
        int status;
        QByteArray body;
        QByteArray contentType;
    } cases[] = {
        {"/tile.png", 200, binary, "image/png"},
        {"/tile.png?x=1&y=2", 200, binary, "image/png"},  // matched by path when the query is unknown
        {"/version.txt", 200, "1.0.31\r\n", ""},
        {"/broken", 500, "oops", ""},
        {"/elsewhere", 404, "not found", "text/plain"},
    };
    for (const Case& c : cases) {
        const Fetched f = fetch(nam, QNetworkRequest(server.url(c.path)));
        EXPECT_EQ(f.status, c.status) << c.path.constData();
        EXPECT_EQ(f.body, c.body) << c.path.constData();
        EXPECT_EQ(f.contentType, c.contentType) << c.path.constData();
    }
    // The request with the query counts under the bare path too, which makes two.
    EXPECT_EQ(server.requestCount("/tile.png"), 2);
}

TEST_F(FakeHttpServerTest, LogsMethodPathHeadersAndBody)
{
    server.serveBytes("/api", "ok");
    QNetworkRequest request(server.url("/api?q=%D0%B0"));
    request.setRawHeader("X-Corvane", "probe");
    request.setHeader(QNetworkRequest::ContentTypeHeader, "text/plain");
    int signalled = 0;
    QObject::connect(&server, &FakeHttpServer::requestReceived, [&](const HttpRequest& r) {
        ++signalled;
        EXPECT_EQ(r.body, "payload");
    });
    const Fetched f = fetch(nam, request, "POST", "payload");
    EXPECT_EQ(f.body, "ok");
    EXPECT_EQ(signalled, 1);
    ASSERT_EQ(server.requests().size(), 1);
    const HttpRequest r = server.requests().first();
    EXPECT_EQ(r.method, "POST");
    // The target is logged as it was sent, still percent-encoded and with its query; path() cuts
    // the query off.
    EXPECT_EQ(r.target, "/api?q=%D0%B0");
    EXPECT_EQ(r.path(), "/api");
    // Header names are looked up without regard to case.
    EXPECT_EQ(r.header("x-corvane"), "probe");
    EXPECT_EQ(r.body, "payload");
    server.clearRequests();
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(FakeHttpServerTest, SlowBodiesArriveInPiecesWithPauses)
{
    server.serveSlow("/slow", {"aaaa", "bbbb", "cccc"}, 150, "application/octet-stream");
    const Fetched f = fetch(nam, QNetworkRequest(server.url("/slow")));
    EXPECT_EQ(f.status, 200);
    EXPECT_EQ(f.body, "aaaabbbbcccc");
    ASSERT_GE(f.arrivals.size(), 3);
    // The two pauses add up to 300 ms; the limit of 250 leaves 50 ms for timer jitter and for a
    // late first arrival.
    EXPECT_GE(f.arrivals.last() - f.arrivals.first(), 250);  // two pauses of 150 ms
}

TEST_F(FakeHttpServerTest, ABodyCanBreakOff)
{
    // Looked at on the wire: Qt's own HTTP client may or may not call a close
    // in the middle of a body an error, depending on which of the socket's
    // signals comes first, so it cannot tell whether the server did its part.
    HttpReply reply;
    reply.chunks = {"first", "second"};
    // The header promises all 11 bytes ("first" is 5, "second" is 6), but the connection closes
    // after the first piece.
    reply.dropAfterChunks = 1;
    server.serve("/cut", reply);
    // The server answers from this thread's event loop, so the client waits in one too.
    QTcpSocket client;
    QByteArray wire;
    QEventLoop loop;
    QObject::connect(&client, &QTcpSocket::connected, [&] {
        client.write("GET /cut HTTP/1.1\r\nHost: localhost\r\n\r\n");
    });
    QObject::connect(&client, &QTcpSocket::readyRead, [&] { wire += client.readAll(); });
    QObject::connect(&client, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QTimer::singleShot(testCapMs(kHangCapMs), &loop, &QEventLoop::quit);  // only a hang reaches this
    client.connectToHost(QHostAddress::LocalHost, server.url("/").port());
    loop.exec();
    // Picks up bytes that were still buffered when the connection closed.
    wire += client.readAll();
    EXPECT_NE(client.state(), QAbstractSocket::ConnectedState) << "the server kept the connection";
    const qsizetype end = wire.indexOf("\r\n\r\n");
    ASSERT_GE(end, 0) << wire.constData();
    EXPECT_TRUE(wire.left(end).contains("Content-Length: 11")) << wire.constData();
    // Skips the four bytes of the blank line that ends the headers; what is left is the body.
    EXPECT_EQ(wire.mid(end + 4), "first");
}

TEST_F(FakeHttpServerTest, AHandlerAnswersFirstAndConnectionsAreReused)
{
    server.serveBytes("/a", "table");
    // The handler is asked before the table; returning nullopt passes the request on to the entry
    // served for "/a".
    server.setHandler([](const HttpRequest& r) -> std::optional<HttpReply> {
        if (r.header("Range").isEmpty())
            return std::nullopt;
        HttpReply part = HttpReply::bytes("part", {}, 206);
        part.headers.append(qMakePair(QByteArray("Content-Range"), QByteArray("bytes 0-3/10")));
        return part;
    });
    QNetworkRequest ranged(server.url("/a"));
    ranged.setRawHeader("Range", "bytes=0-3");
    const Fetched partial = fetch(nam, ranged);
    EXPECT_EQ(partial.status, 206);
    EXPECT_EQ(partial.body, "part");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(fetch(nam, QNetworkRequest(server.url("/a"))).body, "table");
    // One ranged request and three plain ones, all over a single connection, since fetch() uses
    // the same network manager each time.
    EXPECT_EQ(server.requestCount("/a"), 4);
    EXPECT_EQ(server.connectionsAccepted(), 1);

    const Fetched head = fetch(nam, QNetworkRequest(server.url("/a")), "HEAD");
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.body.isEmpty());
}

TEST_F(FakeHttpServerTest, AMadeUpBodyArrivesWholeAndEveryAnswerIsCounted)
{
    HttpReply made = HttpReply::bytes("head:", "application/octet-stream");
    made.generatedBytes = 3 * 1024 * 1024 + 5;
    server.serve("/made", made);
    const Fetched f = fetch(nam, QNetworkRequest(server.url("/made")));
    EXPECT_EQ(f.status, 200);
    // The made-up bytes come after the given ones: 5 for "head:" plus 3145733 generated makes
    // 3145738.
    ASSERT_EQ(f.body.size(), 5 + made.generatedBytes);
    EXPECT_TRUE(f.body.startsWith("head:x"));
    EXPECT_TRUE(f.body.endsWith("xxx"));
    ASSERT_EQ(server.sentBodies().size(), 1);
    const SentBody sent = server.sentBodies()[0];
    EXPECT_EQ(sent.target, "/made");
    EXPECT_EQ(sent.length, 5 + made.generatedBytes);
    EXPECT_EQ(sent.sent, sent.length);
    EXPECT_TRUE(sent.ended);
    EXPECT_FALSE(sent.cutByClient);
}

TEST_F(FakeHttpServerTest, ARequestNeverAnsweredKeepsItsConnectionAndAClosedOneIsSeen)
{
    HttpReply never;
    never.neverAnswer = true;
    server.serve("/never", never);
    HttpReply slow = HttpReply::bytes("0123456789");
    slow.chunks = {"01", "23", "45", "67", "89"};
    // The long pause makes sure that the abort comes after the first piece and well before the
    // second.
    slow.chunkDelayMs = 5000;
    server.serve("/slow", slow);

    QNetworkRequest request(server.url("/never"));
    request.setTransferTimeout(300);
    const Fetched f = fetch(nam, request);
    // No status line ever arrived, so the status stays 0.
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.error, QNetworkReply::OperationCanceledError);  // the timeout
    EXPECT_EQ(server.requestCount("/never"), 1);

    // The client gives up after the first piece: the server sees it.
    std::unique_ptr<QNetworkReply> reply(nam.get(QNetworkRequest(server.url("/slow"))));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, &QEventLoop::quit);
    QTimer::singleShot(testCapMs(kHangCapMs), &loop, &QEventLoop::quit);  // only a hang reaches this
    loop.exec();
    reply->abort();
    QObject::connect(&server, &FakeHttpServer::bodyEnded, &loop, &QEventLoop::quit);
    // The server may have noticed the close already; waiting then would be for a signal that has
    // passed.
    if (!server.sentBodies().last().ended)
        loop.exec();
    const SentBody sent = server.sentBodies().last();
    EXPECT_TRUE(sent.ended);
    EXPECT_TRUE(sent.cutByClient);
    // Only the first piece, "01", went out.
    EXPECT_EQ(sent.sent, 2);
}

}  // namespace
}  // namespace corvane::test
