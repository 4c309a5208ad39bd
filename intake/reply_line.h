#pragma once
// A device connection's answers written straight to its socket from any
// thread: the store threads answer the packets they have just stored, so
// that the server's thread, which reads every device, does not spend its
// time in the kernel delivering answers.
//
// The line holds its own copy of the socket's descriptor: the descriptor
// stays valid (never reused by another connection) until the line is
// closed, whatever the socket object does meanwhile. The server closes the
// line whenever it closes or forgets the socket.
//
// Answers go out whole and in order. When the socket cannot take one
// whole (its send buffer is full), the line turns over to the server: it
// writes no more, and the server writes that answer's rest and every later
// answer through its socket object, which buffers them.
#include <QByteArray>
#include <memory>
#include <mutex>

namespace corvane {

class ReplyLine {
public:
    // A line on a copy of `descriptor`; null when it cannot be copied (the
    // server then writes every answer itself).
    static std::shared_ptr<ReplyLine> open(qintptr descriptor);
    ~ReplyLine();
    ReplyLine(const ReplyLine&) = delete;
    ReplyLine& operator=(const ReplyLine&) = delete;

    // Writes what it can of `bytes`; returns how many bytes went out (the
    // rest, when any, is the server's to write). Nothing goes out after
    // close() or once the line has turned over to the server.
    qsizetype send(const QByteArray& bytes);
    // No more answers through the line; its descriptor is closed.
    void close();
    // The line has turned over to the server, or is closed.
    bool handedOver() const;

private:
    explicit ReplyLine(int fd) : m_fd(fd) {}

    mutable std::mutex m_mutex;
    int m_fd = -1;
    bool m_handedOver = false;
};

// Writes `bytes` through `line` when there is one and the rest through
// `write` (the socket object's own buffered write).
template <typename Write>
void send_reply(ReplyLine* line, const QByteArray& bytes, Write&& write)
{
    const qsizetype sent = line ? line->send(bytes) : 0;
    if (sent < bytes.size())
        write(bytes.mid(sent));
}

}  // namespace corvane
