/*
 * Decides whether a host answers by turning its name into one numeric address and probing that.
 * ping() drives the order: resolve(), then icmpEcho(), and only a NotPermitted from that step
 * leads on to tcpProbe() and pingProgram(), while an Unreachable from it is final. Each step gets
 * the whole timeoutMs, so the total can be several times that, and the name lookup has no time
 * limit here.
 */
#include "platform/reachability.h"

#include "platform/worker_call.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <netinet/icmp6.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvane {
namespace {

// Fills a sockaddr for a numeric address; false when it is not one.
bool numericAddress(const QString& address, quint16 port, sockaddr_storage* out, socklen_t* len)
{
    // Zeroing first leaves the fields not set below, such as the IPv6 scope id, at 0.
    std::memset(out, 0, sizeof *out);
    const QByteArray a = address.toLatin1();
    auto* v4 = reinterpret_cast<sockaddr_in*>(out);
    if (::inet_pton(AF_INET, a.constData(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        *len = sizeof(sockaddr_in);
        return true;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(out);
    if (::inet_pton(AF_INET6, a.constData(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        *len = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

// Internet checksum: the 16-bit words, high byte first, are added with end-around carry and
// inverted. Bytes 08 00 00 01 sum to 0x0801 and give 0xF7FE.
quint16 checksum(const unsigned char* data, size_t len)
{
    quint32 sum = 0;
    for (size_t i = 0; i + 1 < len; i += 2)
        sum += quint32(data[i]) << 8 | data[i + 1];
    // An odd last byte counts as the high half of a word padded with 0.
    if (len & 1)
        sum += quint32(data[len - 1]) << 8;
    // Folding can carry again, hence the loop: 0x1FFFF becomes 0x10000, then 0x0001.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(~sum);
}

// A deadline without end reports -1, which poll() would take as waiting for ever; as 0 it makes
// poll() return at once.
int remainingMs(const QDeadlineTimer& deadline)
{
    const qint64 left = deadline.remainingTime();
    return left < 0 ? 0 : int(left);
}

}  // namespace

bool Reachability::isValidHostName(const QString& host)
{
    if (host.isEmpty() || host.size() > 253)
        return false;
    // One trailing dot is accepted: "a.b." is checked as "a" and "b", while "." and "a..b" fail on
    // an empty label. The dot still counts towards the 253.
    const QStringList labels = host.endsWith(QLatin1Char('.')) ? host.chopped(1).split(QLatin1Char('.'))
                                                               : host.split(QLatin1Char('.'));
    for (const QString& label : labels) {
        if (label.isEmpty() || label.size() > 63 || label.startsWith(QLatin1Char('-'))
            || label.endsWith(QLatin1Char('-')))
            return false;
        // Only ASCII passes, so the toLatin1() in resolve() loses nothing.
        for (QChar c : label) {
            const char16_t u = c.unicode();
            const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-'
                            || u == '_';
            if (!ok)
                return false;
        }
    }
    return true;
}

QString Reachability::resolve(const QString& host)
{
    const QString h = host.trimmed();
    // Literals come before the name check, which would refuse the colons of an IPv6 address.
    const QHostAddress literal(h);
    if (!literal.isNull())
        return literal.toString();
    if (!isValidHostName(h))
        return QString();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Naming one socket type keeps getaddrinfo() from listing each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (::getaddrinfo(h.toLatin1().constData(), nullptr, &hints, &res) != 0 || !res)
        return QString();
    // The first address of each family is kept, in the resolver's order; IPv6 is used only when
    // there is no IPv4.
    QString v4, v6;
    for (addrinfo* p = res; p; p = p->ai_next) {
        char buf[INET6_ADDRSTRLEN] = {};
        if (p->ai_family == AF_INET && v4.isEmpty()) {
            ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(p->ai_addr)->sin_addr, buf, sizeof buf);
            v4 = QString::fromLatin1(buf);
        } else if (p->ai_family == AF_INET6 && v6.isEmpty()) {
            ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(p->ai_addr)->sin6_addr, buf, sizeof buf);
            v6 = QString::fromLatin1(buf);
        }
    }
    ::freeaddrinfo(res);
    return v4.isEmpty() ? v6 : v4;
}

Reachability::Answer Reachability::icmpEcho(const QString& address, int timeoutMs)
{
    sockaddr_storage addr;
    socklen_t len = 0;
    if (!numericAddress(address, 0, &addr, &len))
        return Answer::Unreachable;
    const bool v6 = addr.ss_family == AF_INET6;
    const int fd = ::socket(addr.ss_family, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK,
                            v6 ? int(IPPROTO_ICMPV6) : int(IPPROTO_ICMP));
    // These errors mean that the system forbids or lacks such sockets, which says nothing about
    // the host, so ping() may try its other steps.
    if (fd < 0)
        return (errno == EACCES || errno == EPERM || errno == EPROTONOSUPPORT || errno == EAFNOSUPPORT)
                   ? Answer::NotPermitted
                   : Answer::Unreachable;

    // Echo request: type, code, checksum, identifier (the kernel sets it to
    // the socket's own), sequence, payload.
    static std::atomic<quint16> sequence{0};
    // Atomic because probes may run on several threads at once; it wraps to 0 after 65535.
    const quint16 seq = ++sequence;
    unsigned char packet[64] = {};
    packet[0] = v6 ? ICMP6_ECHO_REQUEST : ICMP_ECHO;
    packet[6] = seq >> 8;
    packet[7] = seq & 0xFF;
    std::memcpy(packet + 8, "corvane reachability probe", 26);
    // Computed while bytes 2 and 3 are still 0, as the checksum demands, then stored high byte
    // first.
    const quint16 sum = checksum(packet, sizeof packet);
    packet[2] = sum >> 8;
    packet[3] = sum & 0xFF;

    Answer result = Answer::Unreachable;
    if (::sendto(fd, packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&addr), len) < 0) {
        result = (errno == EACCES || errno == EPERM) ? Answer::NotPermitted : Answer::Unreachable;
        ::close(fd);
        return result;
    }
    // One deadline covers the whole loop, so interrupted calls and unrelated packets do not extend
    // the wait.
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, remainingMs(deadline));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        unsigned char reply[1500];
        const ssize_t n = ::recv(fd, reply, sizeof reply, 0);
        // The socket is non-blocking, so a wake-up with nothing to read ends in EAGAIN and goes
        // back to poll().
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n < 0)
            break;  // an ICMP error (host or port unreachable) arrives here
        const unsigned char replyType = v6 ? ICMP6_ECHO_REPLY : ICMP_ECHOREPLY;
        // The length check guards the reads of bytes 6 and 7. The identifier is not compared,
        // since the kernel replaced the one sent.
        if (n >= 8 && reply[0] == replyType && reply[6] == packet[6] && reply[7] == packet[7]) {
            result = Answer::Reachable;
            break;
        }
        // Without this, a stream of unrelated packets could keep the loop going after the
        // deadline, as poll() reports waiting data even with a timeout of 0.
        if (deadline.hasExpired())
            break;
    }
    ::close(fd);
    return result;
}

// Starts a non-blocking connect, which may succeed or be refused at once or continue in the
// background; in the last case poll() waits for its end. No data is sent.
Reachability::Answer Reachability::tcpProbe(const QString& address, quint16 port, int timeoutMs)
{
    sockaddr_storage addr;
    socklen_t len = 0;
    if (!numericAddress(address, port, &addr, &len))
        return Answer::Unreachable;
    const int fd = ::socket(addr.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return Answer::Unreachable;
    Answer result = Answer::Unreachable;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), len) == 0) {
        result = Answer::Reachable;
    } else if (errno == ECONNREFUSED) {
        result = Answer::Reachable;
    } else if (errno == EINPROGRESS) {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            pollfd p{fd, POLLOUT, 0};
            const int r = ::poll(&p, 1, remainingMs(deadline));
            if (r < 0 && errno == EINTR)
                continue;
            if (r > 0) {
                // Writable means only that the attempt has ended; SO_ERROR tells how. Errors other
                // than a refusal, such as no route, leave the result Unreachable.
                int err = 0;
                socklen_t errLen = sizeof err;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &errLen);
                if (err == 0 || err == ECONNREFUSED)
                    result = Answer::Reachable;
            }
            // Only an interrupted poll() repeats; a timeout or a finished attempt leaves the loop
            // here.
            break;
        }
    }
    ::close(fd);
    return result;
}

// NotPermitted here means that the program could not be run or gave no usable verdict; ping()
// counts that as no answer.
Reachability::Answer Reachability::pingProgram(const QString& address, int timeoutMs)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("ping"));
    if (program.isEmpty())
        return Answer::NotPermitted;
    // Rounded up to whole seconds for -W, at least 1: 1000 ms gives 1, 1001 ms gives 2.
    const int seconds = qMax(1, (timeoutMs + 999) / 1000);
    QProcess ping;
    ping.setProcessChannelMode(QProcess::MergedChannels);
    ping.setStandardInputFile(QProcess::nullDevice());
    // -n: numeric output only, so no reverse lookups leave the machine.
    ping.start(program, {QStringLiteral("-n"), QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"),
                         QString::number(seconds), address});
    if (!ping.waitForStarted(5000))
        return Answer::NotPermitted;
    // The 3 s on top let ping reach its own limit and exit with a code before it is killed.
    if (!ping.waitForFinished(seconds * 1000 + 3000)) {
        ping.kill();
        ping.waitForFinished(2000);
        return Answer::Unreachable;
    }
    // The exit code means something only after a normal exit, so both are checked.
    if (ping.exitStatus() == QProcess::NormalExit && ping.exitCode() == 0)
        return Answer::Reachable;
    // Exit code 1: no reply; 2: another error (no permission, for example).
    return ping.exitCode() == 1 ? Answer::Unreachable : Answer::NotPermitted;
}

bool Reachability::ping(const QString& host, int timeoutMs, quint16 tcpPort)
{
    const QString address = resolve(host);
    if (address.isEmpty())
        return false;
    const Answer icmp = icmpEcho(address, timeoutMs);
    if (icmp != Answer::NotPermitted)
        return icmp == Answer::Reachable;
    // Only success ends the search here: a port that stays silent does not prove the host absent.
    if (tcpProbe(address, tcpPort, timeoutMs) == Answer::Reachable)
        return true;
    return pingProgram(address, timeoutMs) == Answer::Reachable;
}

bool Reachability::askKeepingEventsAlive(const std::function<bool(const QString& host)>& probe,
                                         const QString& host)
{
    // Both are captured by value because the wait can give up while the worker still runs; the
    // answer is then false.
    return waitForWorker([probe, host] { return probe(host); });
}

}  // namespace corvane
