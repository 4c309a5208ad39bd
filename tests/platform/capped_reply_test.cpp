// An answer read with a cap: what fits is read whole, what passes the cap
// is refused as soon as its Content-Length or its body shows it, and the
// connection is closed before a huge answer has been sent. Against the fake
// HTTP server on 127.0.0.1.
#include "platform/capped_reply.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/fake_http_server.h"
#include "tests/support/test_caps.h"

namespace corvane {
namespace CORVANE_TU {

using test::FakeHttpServer;
using test::HttpReply;
using test::SentBody;

bool waitUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(testCapMs(60000));
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

TEST(CappedReply, ReadsWhatFitsAndRefusesMoreWithoutReadingItWhole)
{
    constexpr qint64 kCap = 64 * 1024;
    constexpr qint64 kHuge = 64LL * 1024 * 1024;
    const QByteArray fits(kCap, 'a');
    HttpReply slow;
    slow.chunks = {QByteArray(1000, 'b'), QByteArray(1000, 'c'), QByteArray(1000, 'd')};
    slow.chunkDelayMs = 20;
    struct Case {
        const char* what;
        HttpReply reply;
        bool refused;
    };
    std::vector<Case> cases = {
        {"empty", HttpReply::bytes({}), false},
        {"exactly the cap", HttpReply::bytes(fits), false},
        {"in pieces under the cap", slow, false},
        {"one byte more, said by Content-Length", HttpReply::bytes(fits + 'x'), true},
        {"one byte more, no Content-Length", HttpReply::bytes(fits + 'x'), true},
        {"64 MiB said by Content-Length", HttpReply::bytes("x"), true},
        {"64 MiB, no Content-Length", HttpReply::bytes("x"), true},
    };
    cases[4].reply.noContentLength = true;
    cases[5].reply.generatedBytes = kHuge;
    cases[6].reply.generatedBytes = kHuge;
    cases[6].reply.noContentLength = true;

    FakeHttpServer server;
    ASSERT_TRUE(server.isListening());
    QNetworkAccessManager nam;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray path = "/a" + QByteArray::number(++n);
        server.serve(path, c.reply);
        std::unique_ptr<QNetworkReply> reply(nam.get(QNetworkRequest(server.url(path))));
        CappedReply* capped = CappedReply::attach(reply.get(), kCap);
        ASSERT_EQ(CappedReply::of(*reply), capped);
        ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        const QByteArray body = capped->takeBody();
        EXPECT_EQ(capped->tooLarge(), c.refused);
        if (c.refused) {
            EXPECT_TRUE(body.isEmpty());
            EXPECT_EQ(reply->error(), QNetworkReply::OperationCanceledError);
        } else {
            EXPECT_EQ(reply->error(), QNetworkReply::NoError);
            EXPECT_EQ(body, c.reply.body());
        }
        if (c.reply.generatedBytes > 0) {
            // Closed long before the server could send it all (the sockets
            // of both ends hold some in between).
            const auto sent = [&] { return server.sentBodies().last(); };
            ASSERT_TRUE(waitUntil([&] { return sent().ended; }));
            EXPECT_TRUE(sent().cutByClient);
            EXPECT_LT(sent().sent, kHuge / 4);
        }
    }
}

// An answer that keeps trickling under the cap makes progress all the time
// (Qt's transfer timeout never ends it): the deadline does, and closes the
// connection; an answer that comes in time is not touched by its deadline.
TEST(CappedReply, ATricklingAnswerIsGivenUpAtItsDeadline)
{
    constexpr int kDeadlineMs = 2000;
    FakeHttpServer server;
    ASSERT_TRUE(server.isListening());
    QList<QByteArray> bytes;
    for (int i = 0; i < 3000; ++i)
        bytes << QByteArray(1, 'v');
    server.serveSlow("/trickle", bytes, 50, "text/plain");
    server.serve("/quick", HttpReply::bytes("1.0\r\n", "text/plain"));
    QNetworkAccessManager nam;

    struct Case {
        const char* path;
        bool late;
    };
    for (const Case c : {Case{"/trickle", true}, Case{"/quick", false}}) {
        SCOPED_TRACE(c.path);
        QNetworkRequest request(server.url(c.path));
        request.setTransferTimeout(60000);
        std::unique_ptr<QNetworkReply> reply(nam.get(request));
        CappedReply* capped = CappedReply::attach(reply.get(), 64 * 1024);
        capped->setDeadline(kDeadlineMs);
        ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        EXPECT_EQ(capped->timedOut(), c.late);
        EXPECT_FALSE(capped->tooLarge());
        if (c.late) {
            EXPECT_EQ(reply->error(), QNetworkReply::OperationCanceledError);
            const auto sent = [&] { return server.sentBodies().last(); };
            ASSERT_TRUE(waitUntil([&] { return sent().ended; }));
            EXPECT_TRUE(sent().cutByClient);
        } else {
            EXPECT_EQ(reply->error(), QNetworkReply::NoError);
            EXPECT_EQ(capped->takeBody(), QByteArray("1.0\r\n"));
        }
    }
    EXPECT_EQ(answerTooLateText(8000), QStringLiteral("ответ не получен за 8 с"));
}

TEST(CappedReply, TheRefusalSaysTheCap)
{
    EXPECT_EQ(answerTooLargeText(4LL * 1024 * 1024), QStringLiteral("ответ сервера больше 4 МБ"));
    EXPECT_EQ(answerTooLargeText(64 * 1024), QStringLiteral("ответ сервера больше 64 КБ"));
    EXPECT_EQ(answerTooLargeText(1000), QStringLiteral("ответ сервера больше 1000 байт"));
}

}  // namespace CORVANE_TU
}  // namespace corvane
