// A connection's answer line: writes whole answers from any thread, turns
// over to the socket object when the socket cannot take an answer whole,
// and, once closed, neither writes nor keeps the connection open.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "intake/reply_line.h"

namespace corvane {
namespace CORVANE_TU {

namespace {

// A connected pair of stream sockets, the first non-blocking as the
// server's sockets are.
struct Pair {
    int ours = -1;
    int peer = -1;
    Pair()
    {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
            ours = fds[0];
            peer = fds[1];
            ::fcntl(ours, F_SETFL, ::fcntl(ours, F_GETFL) | O_NONBLOCK);
        }
    }
    ~Pair()
    {
        if (ours >= 0)
            ::close(ours);
        if (peer >= 0)
            ::close(peer);
    }
    QByteArray readPeer()
    {
        char buf[4096];
        const ssize_t n = ::recv(peer, buf, sizeof buf, MSG_DONTWAIT);
        return n > 0 ? QByteArray(buf, int(n)) : QByteArray();
    }
};

}  // namespace

TEST(ReplyLine, AnswersGoOutWholeAndInOrderUntilClosed)
{
    Pair p;
    ASSERT_GE(p.ours, 0);
    auto line = ReplyLine::open(p.ours);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->send("first"), 5);
    EXPECT_EQ(line->send("second"), 6);
    EXPECT_EQ(p.readPeer(), QByteArray("firstsecond"));
    EXPECT_FALSE(line->handedOver());

    line->close();
    EXPECT_EQ(line->send("late"), 0);
    EXPECT_TRUE(line->handedOver());
    EXPECT_TRUE(p.readPeer().isEmpty());
    // The socket's own descriptor is untouched by the line.
    EXPECT_EQ(::send(p.ours, "own", 3, MSG_NOSIGNAL), 3);
    EXPECT_EQ(p.readPeer(), QByteArray("own"));
}

TEST(ReplyLine, AFullSocketTurnsTheLineOverAndTheRestIsTheSocketObjects)
{
    Pair p;
    ASSERT_GE(p.ours, 0);
    int small = 4096;
    ::setsockopt(p.ours, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    auto line = ReplyLine::open(p.ours);
    ASSERT_TRUE(line);
    // The peer reads nothing: the socket fills.
    const QByteArray chunk(1000, 'x');
    qsizetype sent = 0;
    int calls = 0;
    while (!line->handedOver() && calls < 100000) {
        sent = line->send(chunk);
        ++calls;
    }
    ASSERT_TRUE(line->handedOver());
    EXPECT_LT(sent, chunk.size());
    // Once over, nothing more goes through the line, even with room again.
    while (!p.readPeer().isEmpty()) {
    }
    EXPECT_EQ(line->send("next"), 0);

    // send_reply writes what the line did not take through the fallback.
    QByteArray written;
    send_reply(line.get(), "answer", [&](const QByteArray& rest) { written += rest; });
    EXPECT_EQ(written, QByteArray("answer"));
    written.clear();
    send_reply(nullptr, "answer", [&](const QByteArray& rest) { written += rest; });
    EXPECT_EQ(written, QByteArray("answer"));
}

TEST(ReplyLine, TheConnectionEndsWhenTheSocketAndTheLineAreClosed)
{
    Pair p;
    ASSERT_GE(p.ours, 0);
    auto line = ReplyLine::open(p.ours);
    ASSERT_TRUE(line);
    ::close(p.ours);
    p.ours = -1;
    // The line's copy keeps the descriptor valid: a late answer still goes
    // to this connection and to no other.
    EXPECT_EQ(line->send("late"), 4);
    EXPECT_EQ(p.readPeer(), QByteArray("late"));
    line->close();
    char c;
    EXPECT_EQ(::recv(p.peer, &c, 1, 0), 0);  // the end of the stream

    EXPECT_FALSE(ReplyLine::open(-1));
}

}  // namespace CORVANE_TU
}  // namespace corvane
