/*
 * Plays the device at the far end of a pseudo-terminal. open() creates the pair and starts a
 * thread in run(), which reads the master side, records each byte and answers 0x19 from the queue.
 * Tests call queue(), received() and count() from their own thread, so one mutex guards both the
 * answers and the record. Answers are written on the reading thread, so bytes arriving meanwhile
 * are read and timed only afterwards.
 */
#include "tests/support/com_peer.h"

#include <QByteArray>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace corvane::test {

ComPeer::ComPeer() = default;

ComPeer::~ComPeer()
{
    // The thread uses master_, so it must have ended before the descriptors close. An idle thread
    // notices the flag within one 20 ms poll.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
}

bool ComPeer::open(QString* error)
{
    char name[256] = {};
    termios raw{};
    cfmakeraw(&raw);
    cfsetispeed(&raw, B4800);
    cfsetospeed(&raw, B4800);
    // Raw mode keeps the line from echoing bytes or translating CR and LF. The slave stays open
    // here too, so the master does not report a hang-up when the program closes its port.
    if (::openpty(&master_, &slave_, name, &raw, nullptr) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    slavePath_ = QString::fromLocal8Bit(name);
    thread_ = std::thread([this] { run(); });
    return true;
}

void ComPeer::exportAs(int comPort) const
{
    const QByteArray var = "CORVANE_COM" + QByteArray::number(comPort);
    qputenv(var.constData(), slavePath_.toLocal8Bit());
}

void ComPeer::queue(Answer answer)
{
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(answer));
}

void ComPeer::write(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            // A short write continues from done; errors other than these two abandon the rest
            // silently.
            if (errno == EINTR || errno == EAGAIN) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            return;
        }
        done += n;
    }
    ::tcdrain(master_);
}

std::vector<ComPeer::Received> ComPeer::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

int ComPeer::count(char byte) const
{
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const Received& r : received_)
        n += r.byte == byte;
    return n;
}

void ComPeer::run()
{
    while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        const int r = ::poll(&p, 1, 20);
        if (r <= 0 || !(p.revents & POLLIN)) {
            // A hang-up or error makes poll return at once, so this pause keeps the loop from
            // spinning.
            if (r > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        char buf[256];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        const auto now = Clock::now();
        for (ssize_t i = 0; i < n; ++i) {
            // Runs outside the lock, so the callback may call count() or received(), which do not
            // yet include this byte.
            if (onByte)
                onByte(buf[i]);
            Answer answer;
            bool answering = false;
            {
                std::lock_guard lock(mutex_);
                received_.push_back({buf[i], now});
                if (buf[i] == 0x19 && !answers_.empty()) {
                    answer = std::move(answers_.front());
                    answers_.pop_front();
                    answering = true;
                }
            }
            if (!answering)
                continue;
            for (qsizetype c = 0; c < answer.chunks.size(); ++c) {
                // The first chunk goes out at once: three chunks with gapMs 30 take about 60 ms.
                if (c > 0 && answer.gapMs > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(answer.gapMs));
                write(answer.chunks[c]);
            }
        }
    }
}

QByteArray nmeaBytes(const QStringList& lines, bool crlf)
{
    QByteArray out;
    for (const QString& l : lines) {
        out += l.toLatin1();
        out += crlf ? "\r\n" : "\n";
    }
    return out;
}

QString nmeaSentence(const QString& body)
{
    quint8 sum = 0;
    // The checksum is the XOR of the body alone, without "$" and "*": "AB" gives 0x41 ^ 0x42 = 3,
    // so "$AB*03".
    for (QChar c : body)
        sum ^= quint8(c.unicode());
    return QLatin1Char('$') + body + QLatin1Char('*')
        + QStringLiteral("%1").arg(sum, 2, 16, QLatin1Char('0')).toUpper();
}

}  // namespace corvane::test
