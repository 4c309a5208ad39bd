/*
 * Builds the packets of a binary protocol and plays one end of it on a loopback TCP port. start()
 * launches a thread that accepts a client, cuts its byte stream into packets and logs them as text
 * lines; meanwhile a test writes to the client with send() and waits for lines with waitFor().
 * writeMutex_ covers writing to and closing the client's descriptor, mutex_ covers the log. stop()
 * ends the thread and the destructor calls it as well. The last function runs the same peer as a
 * program until a signal arrives.
 */
#include "tests/support/halvorn_peer.h"

#include "tests/support/fake_service.h"
#include "tests/support/test_caps.h"

#include <QFile>
#include <QFileInfo>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <random>

namespace corvane::test {
namespace {

// Low byte first: 1010 is 0x03F2 and goes out as F2 03.
void put16(QByteArray& b, quint16 v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

void putFloat(QByteArray& b, float f)
{
    // Copies the bit pattern, not the value: 1.0f is 0x3F800000 and becomes 00 00 80 3F.
    quint32 bits;
    std::memcpy(&bits, &f, 4);
    for (int i = 0; i < 4; ++i)
        b.append(char(bits >> (8 * i)));
}

quint16 get16(const QByteArray& b, int at)
{
    return quint16(quint8(b[at]) | (quint8(b[at + 1]) << 8));
}

float getFloat(const QByteArray& b, int at)
{
    quint32 bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= quint32(quint8(b[at + i])) << (8 * i);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

QByteArray field(const QByteArray& text)
{
    // The field is 101 bytes wide whatever the text: 5 bytes get 96 zeros behind them, and a
    // longer text is cut, leaving no zero at the end.
    QByteArray f = text.left(101);
    f.append(QByteArray(101 - f.size(), '\0'));
    return f;
}

QString hex(const QByteArray& b)
{
    return QString::fromLatin1(b.toHex(' ').toUpper());
}

bool writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        // send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an error result instead of a SIGPIPE that would end the process.
        const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

}  // namespace

QByteArray halvorn_peer_packet(quint16 command, const QByteArray& payload)
{
    QByteArray b;
    b.append(char(0x88));
    put16(b, command);
    // The length counts the 11 header bytes too, so a packet without payload says 11.
    put16(b, quint16(11 + payload.size()));
    b.append(QByteArray(6, '\0'));
    b.append(payload);
    // Computed while bytes 9 and 10 are still zero, then stored in them; serve() zeroes them again
    // before it checks.
    const quint16 crc = peer_crc16(b);
    b[9] = char(crc & 0xFF);
    b[10] = char(crc >> 8);
    return b;
}

QByteArray halvorn_peer_event(quint16 code, quint16 object, quint8 partition, float lat, float lon,
                              const QByteArray& name, const QByteArray& address)
{
    QByteArray p;
    put16(p, code);
    put16(p, object);
    p.append(char(partition));
    putFloat(p, lat);
    putFloat(p, lon);
    // The address goes before the name, the reverse of the parameter order. The payload is 13 + 2
    // * 101 = 215 bytes, the packet 226.
    p.append(field(address));
    p.append(field(name));
    return halvorn_peer_packet(1010, p);
}

QByteArray halvorn_peer_request(quint16 object, quint8 partition)
{
    QByteArray p(8, '\x55');  // not read by the client
    put16(p, object);
    p.append(char(partition));
    return halvorn_peer_packet(1011, p);
}

QByteArray halvorn_peer_junk(qsizetype size, quint32 seed)
{
    // The standard fixes this generator's output, so the same seed gives the same bytes on every
    // run.
    std::mt19937 random(seed);
    QByteArray junk(size, Qt::Uninitialized);
    for (char& c : junk)
        c = char(random() & 0xFF);
    return junk;
}

HalvornPeer::HalvornPeer() = default;

HalvornPeer::~HalvornPeer()
{
    stop();
}

bool HalvornPeer::start(quint16 port)
{
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listenFd_ < 0)
        return false;
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listenFd_, 4) != 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    // With port 0 the kernel chooses, so the real number is read back from the socket.
    socklen_t len = sizeof a;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Cleared before the thread starts, or a peer started again after stop() would leave its loop
    // at once.
    stop_ = false;
    thread_ = std::thread([this] { acceptLoop(); });
    return true;
}

void HalvornPeer::stop()
{
    // Makes a second stop() harmless, such as the destructor's after an explicit one.
    if (!thread_.joinable())
        return;
    stop_ = true;
    closeConnection();
    thread_.join();
    // Closed only after the join, because acceptLoop() polls this descriptor until it ends.
    if (listenFd_ >= 0)
        ::close(listenFd_);
    listenFd_ = -1;
}

void HalvornPeer::acceptLoop()
{
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        // Waits at most 50 ms at a time so that stop_ is noticed without a client.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0)
            continue;
        // Runs on this same thread, so a second client is not accepted until the first has gone.
        serve(fd);
    }
}

void HalvornPeer::serve(int fd)
{
    ++connections_;
    // Set before "connected" is logged, so a test that waited for that line can send right away.
    fd_ = fd;
    note(QStringLiteral("connected"));
    QByteArray buffer;
    char chunk[4096];
    while (!stop_) {
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, 50);
        if (r == 0)
            continue;
        const ssize_t n = r < 0 ? -1 : ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        buffer.append(chunk, n);
        // TCP keeps no packet borders: one read may hold half a packet or several. Five bytes are
        // enough to read the length at offset 3; an incomplete packet stays in the buffer for the
        // next read.
        while (buffer.size() >= 5) {
            const int length = get16(buffer, 3);
            // With an impossible length the start of the next packet is unknown, so everything
            // buffered is logged and dropped.
            if (length < 11 || length > 4096) {
                note(QStringLiteral("bad ") + hex(buffer));
                buffer.clear();
                break;
            }
            if (buffer.size() < length)
                break;
            QByteArray packet = buffer.left(length);
            buffer.remove(0, length);
            QByteArray zeroed = packet;
            zeroed[9] = zeroed[10] = 0;
            const quint16 crc = peer_crc16(zeroed);
            const bool crcOk = quint8(packet[9]) == (crc & 0xFF) && quint8(packet[10]) == (crc >> 8)
                               && quint8(packet[0]) == 0x88;
            const quint16 cmd = get16(packet, 1);
            QString line;
            // A known command must also have its exact length: 11 is the bare header, 12 adds one
            // byte, 22 adds two floats, a 16-bit number and a byte.
            if (cmd == 6005 && length == 11) {
                line = QStringLiteral("6005");
            } else if (cmd == 6009 && length == 12) {
                line = QStringLiteral("6009 format ") + QString::number(quint8(packet[11]));
            } else if (cmd == 6012 && length == 22) {
                line = QStringLiteral("6012 lat %1 lon %2 object %3 partition %4")
                           .arg(QString::number(getFloat(packet, 11), 'g', 7),
                                QString::number(getFloat(packet, 15), 'g', 7))
                           .arg(get16(packet, 19))
                           .arg(quint8(packet[21]));
            } else {
                line = QStringLiteral("other ") + hex(packet);
            }
            // The suffix makes it a different line, so a wait for plain "6005" is not met by a
            // damaged packet.
            if (!crcOk)
                line += QStringLiteral(" (bad header or CRC)");
            note(line);
            if (cmd == 6005 && answerPing_) {
                const QByteArray answer = halvorn_peer_packet(1006, {});
                std::lock_guard<std::mutex> w(writeMutex_);
                writeAll(fd, answer.constData(), answer.size());
            }
        }
    }
    {
        // Clearing and closing under the lock keeps send() from writing to a number the system has
        // already given to another socket.
        std::lock_guard<std::mutex> w(writeMutex_);
        fd_ = -1;
        ::close(fd);
    }
    note(QStringLiteral("closed"));
}

bool HalvornPeer::send(const QByteArray& bytes, int parts, int delayMs)
{
    parts = std::max(1, parts);
    // Rounded up: 10 bytes in 4 parts go as 3, 3, 3 and 1. Rounding can also give fewer parts than
    // asked: 5 bytes in 4 parts go as 2, 2 and 1.
    const qsizetype step = (bytes.size() + parts - 1) / parts;
    for (qsizetype at = 0; at < bytes.size(); at += step) {
        {
            // Taken for each piece and released during the pause, so the connection can close in
            // between; the descriptor is therefore read anew each time.
            std::lock_guard<std::mutex> w(writeMutex_);
            const int fd = fd_.load();
            if (fd < 0 || !writeAll(fd, bytes.constData() + at, std::min(step, bytes.size() - at)))
                return false;
        }
        if (at + step < bytes.size())
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    }
    return true;
}

void HalvornPeer::closeConnection()
{
    std::lock_guard<std::mutex> w(writeMutex_);
    const int fd = fd_.load();
    // Only shuts the connection down, which wakes serve(); that thread does the closing itself.
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

void HalvornPeer::note(const QString& line)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        log_ << line;
    }
    changed_.notify_all();
    if (!logFile_.isEmpty()) {
        QFile f(logFile_);
        if (f.open(QIODevice::Append))
            f.write(line.toUtf8() + '\n');
    }
}

QStringList HalvornPeer::log() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

bool HalvornPeer::waitFor(const QString& line, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Looks through the whole log, so a line noted before the call counts and returns at once.
    return changed_.wait_for(lock, std::chrono::milliseconds(testCapMs(timeoutMs)), [&] { return log_.contains(line); });
}

bool runHalvornPeerProgram(int argc, char** argv, int* exitCode)
{
    // False tells the caller that the process was started under another name and nothing was done.
    if (argc < 1 || QFileInfo(QString::fromLocal8Bit(argv[0])).fileName().toLower() != QLatin1String("halvorn.exe"))
        return false;
    quint16 port = 4440;
    QString logPath;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0)
            port = quint16(std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--log") == 0)
            logPath = QString::fromLocal8Bit(argv[i + 1]);
    }
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    // Blocked before start() so that the peer's thread inherits the mask and the signals are left
    // for sigwait() below.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    HalvornPeer peer;
    peer.setLogFile(logPath);
    if (!peer.start(port)) {
        *exitCode = 2;
        return true;
    }
    // Written once the port is bound, so whoever reads the file knows that connecting will work.
    if (!logPath.isEmpty()) {
        QFile f(logPath);
        if (f.open(QIODevice::Append))
            f.write("listening\n");
    }
    int sig = 0;
    sigwait(&set, &sig);
    peer.stop();
    *exitCode = 0;
    return true;
}

}  // namespace corvane::test
