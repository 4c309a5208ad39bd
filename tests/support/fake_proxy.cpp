/*
 * Runs a small proxy on the loopback interface that speaks SOCKS4, SOCKS4a, SOCKS5 or HTTP
 * CONNECT, for tests of clients that connect through one. start() opens the port and launches an
 * accept thread, which gives each client its own worker thread. A worker performs the handshake,
 * connects to the requested target and then copies bytes both ways until one side ends or the
 * proxy is destroyed. Handshake outcomes are written to a log that the threads share under a
 * mutex, and `stop_` tells the threads to finish.
 */
#include "tests/support/fake_proxy.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvane::test {

namespace {

// Limits each single wait for data in read_exact(), not a whole handshake: a client that keeps
// sending a little at a time is not cut off.
constexpr int kTimeoutMs = 5000;

// Succeeds only with exactly n bytes; a timeout, an error or a closed connection gives false. With
// n = 0 it returns true and an empty result at once, which covers zero-length SOCKS5 fields.
bool read_exact(int fd, qsizetype n, QByteArray* out)
{
    out->clear();
    while (out->size() < n) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kTimeoutMs) <= 0)
            return false;
        char buf[512];
        // Never asks for more than is still missing, so bytes of the next message stay in the
        // socket. For n = 600 the requests are at most 512 and then the remainder.
        const ssize_t r = ::recv(fd, buf, size_t(qMin<qsizetype>(sizeof buf, n - out->size())), 0);
        if (r <= 0)
            return false;
        out->append(buf, r);
    }
    return true;
}

// Reads one byte at a time so that nothing behind the end mark is consumed; what follows may
// already belong to the tunnel. The mark stays in the result, and callers chop it where needed.
bool read_until(int fd, const QByteArray& end, QByteArray* out)
{
    out->clear();
    QByteArray one;
    while (!out->endsWith(end)) {
        // Gives up once more than 8192 bytes have arrived without the end mark.
        if (out->size() > 8192 || !read_exact(fd, 1, &one))
            return false;
        out->append(one);
    }
    return true;
}

bool send_all(int fd, const QByteArray& b)
{
    qsizetype off = 0;
    while (off < b.size()) {
        // MSG_NOSIGNAL makes a write to a closed connection return an error instead of raising
        // SIGPIPE, which would end the whole test process. A short write is continued from `off`.
        const ssize_t w = ::send(fd, b.constData() + off, size_t(b.size() - off), MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        off += w;
    }
    return true;
}

// Returns a connected socket that the caller must close, or -1. Only IPv4 is looked up, and only
// the first address found is tried.
int connect_target(const QString& host, quint16 port)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (::getaddrinfo(host.toLatin1().constData(), QByteArray::number(port).constData(), &hints, &res) != 0)
        return -1;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const bool ok = ::connect(fd, res->ai_addr, res->ai_addrlen) == 0;
    ::freeaddrinfo(res);
    if (!ok) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

FakeProxy::FakeProxy(Kind kind, QByteArray user, QByteArray password)
    : kind_(kind), user_(std::move(user)), password_(std::move(password))
{
}

FakeProxy::~FakeProxy()
{
    // The order matters: the accept thread is joined first, so that `workers_` can no longer grow
    // while it is walked, and the listening socket is closed only when no thread polls it. A
    // worker still waiting inside a handshake read can delay this until its timeout.
    stop_ = true;
    if (acceptThread_.joinable())
        acceptThread_.join();
    for (auto& t : workers_)
        if (t.joinable())
            t.join();
    if (listenFd_ >= 0)
        ::close(listenFd_);
}

bool FakeProxy::start()
{
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in `a` is still 0, so the system picks a free one; getsockname() below finds out
    // which.
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listenFd_, 16) != 0)
        return false;
    socklen_t len = sizeof a;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Started last, when the socket is listening and the port is known.
    acceptThread_ = std::thread([this] { acceptLoop(); });
    return true;
}

QStringList FakeProxy::log() const
{
    // Workers may be adding lines at the same time, so the caller gets a copy made under the lock.
    std::lock_guard lock(mutex_);
    return log_;
}

void FakeProxy::note(const QString& line)
{
    std::lock_guard lock(mutex_);
    log_ << line;
}

void FakeProxy::acceptLoop()
{
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        // The short wait lets the loop notice `stop_` within about 20 ms even when no client
        // comes.
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        // Only this thread touches `workers_` until the destructor has joined it, so the list
        // needs no lock. Finished workers stay in it until then.
        if (fd >= 0)
            workers_.emplace_back([this, fd] { serve(fd); });
    }
}

// Returns true once the client has been told that it may proceed, with host and port filled in.
// The target is not contacted yet, so success here says nothing about whether it can be reached.
bool FakeProxy::handshake(int fd, QString* host, quint16* port)
{
    QByteArray b;
    // Read once, so a change during a handshake takes effect from the next connection on.
    const bool refuse = refuse_.load();
    if (kind_ == Kind::Socks4 || kind_ == Kind::Socks4A) {
        // The fixed part of a SOCKS4 request: version 4, command 1 (connect), two port bytes and
        // four address bytes, high byte first. The quint8 casts prevent sign extension: 0x1F 0x90
        // gives 31 * 256 + 144 = 8080.
        if (!read_exact(fd, 8, &b) || b.at(0) != 4 || b.at(1) != 1)
            return false;
        *port = quint16(quint8(b.at(2)) << 8 | quint8(b.at(3)));
        const quint32 ip = quint32(quint8(b.at(4))) << 24 | quint32(quint8(b.at(5))) << 16
            | quint32(quint8(b.at(6))) << 8 | quint8(b.at(7));
        QByteArray userId;
        if (!read_until(fd, QByteArray(1, '\0'), &userId))
            return false;
        userId.chop(1);
        QString kind = QStringLiteral("socks4");
        if (ip > 0 && ip < 256) {
            QByteArray name;
            if (!read_until(fd, QByteArray(1, '\0'), &name))
                return false;
            name.chop(1);
            *host = QString::fromLatin1(name);
            kind = QStringLiteral("socks4a");
        } else {
            *host = QStringLiteral("%1.%2.%3.%4").arg(ip >> 24).arg((ip >> 16) & 255).arg((ip >> 8) & 255).arg(ip & 255);
        }
        // SOCKS4 carries no password, so only the user id is compared, and without a configured
        // user any id passes.
        const bool ok = !refuse && (user_.isEmpty() || userId == user_);
        // Logged before the answer is sent, so a client that has its answer can already find the
        // line in log().
        note(QStringLiteral("%1%2 user=%3 target=%4:%5")
                 .arg(ok ? QString() : QStringLiteral("refused "), kind, QString::fromLatin1(userId), *host)
                 .arg(*port));
        // The explicit length is needed because the literal starts with a zero byte. 0x5A means
        // granted, 0x5B rejected, and the six zero bytes fill the port and address fields.
        send_all(fd, QByteArray("\x00", 1) + char(ok ? 0x5A : 0x5B) + QByteArray(6, '\0'));
        return ok;
    }
    if (kind_ == Kind::Socks5) {
        if (!read_exact(fd, 2, &b) || b.at(0) != 5)
            return false;
        QByteArray methods;
        if (!read_exact(fd, quint8(b.at(1)), &methods))
            return false;
        // Method 0 is no authentication, 2 is user name and password. With a user configured, a
        // client that offers only method 0 is turned away with 0xFF.
        const char want = user_.isEmpty() ? 0 : 2;
        if (refuse || !methods.contains(want)) {
            note(QStringLiteral("refused socks5 methods=%1").arg(QString::fromLatin1(methods.toHex())));
            send_all(fd, QByteArray("\x05\xFF", 2));
            return false;
        }
        send_all(fd, QByteArray("\x05", 1) + want);
        QString auth = QStringLiteral("none");
        if (want == 2) {
            // The user name and password exchange: a version byte and the name's length, the name,
            // the password's length, the password. Each length has to be read before its field.
            QByteArray v, u, pl, p;
            if (!read_exact(fd, 2, &v) || !read_exact(fd, quint8(v.at(1)), &u) || !read_exact(fd, 1, &pl)
                || !read_exact(fd, quint8(pl.at(0)), &p))
                return false;
            const bool ok = u == user_ && p == password_;
            send_all(fd, QByteArray("\x01", 1) + char(ok ? 0 : 1));
            auth = QString::fromLatin1(u + '/' + p);
            if (!ok) {
                note(QStringLiteral("refused socks5 auth=") + auth);
                return false;
            }
        }
        // Version, command, a reserved byte and the address type; only command 1 (connect) is
        // served.
        if (!read_exact(fd, 4, &b) || b.at(1) != 1)
            return false;
        QByteArray addr;
        if (b.at(3) == 1) {
            if (!read_exact(fd, 4, &addr))
                return false;
            *host = QStringLiteral("%1.%2.%3.%4").arg(quint8(addr.at(0))).arg(quint8(addr.at(1)))
                        .arg(quint8(addr.at(2))).arg(quint8(addr.at(3)));
        } else if (b.at(3) == 3) {
            // Type 3 is a host name preceded by one length byte. It is kept as text and resolved
            // later in connect_target().
            QByteArray l;
            if (!read_exact(fd, 1, &l) || !read_exact(fd, quint8(l.at(0)), &addr))
                return false;
            *host = QString::fromLatin1(addr);
        } else {
            return false;
        }
        QByteArray pb;
        if (!read_exact(fd, 2, &pb))
            return false;
        *port = quint16(quint8(pb.at(0)) << 8 | quint8(pb.at(1)));
        note(QStringLiteral("socks5 auth=%1 target=%2:%3").arg(auth, *host).arg(*port));
        // Success, followed by an IPv4 bound address and port that are all zero.
        send_all(fd, QByteArray("\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10));
        return true;
    }
    // HTTP CONNECT, asking for credentials by 407 when they are missing.
    for (;;) {
        if (!read_until(fd, "\r\n\r\n", &b))
            return false;
        // Splitting at '\n' leaves a '\r' on each line, which trimmed() removes wherever a value
        // is taken.
        const QList<QByteArray> lines = b.split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        if (first.value(0) != "CONNECT")
            return false;
        const QByteArray target = first.value(1);
        // The last colon separates the port: "host:443" gives "host" and 443.
        const qsizetype colon = target.lastIndexOf(':');
        *host = QString::fromLatin1(target.left(colon));
        *port = quint16(target.mid(colon + 1).toUInt());
        QByteArray given;
        // The header name is compared in lower case, but the value is cut from the original line
        // because base64 is case-sensitive. The 20 is the length of the name with its colon.
        for (const QByteArray& l : lines)
            if (l.toLower().startsWith("proxy-authorization:"))
                given = l.mid(20).trimmed();
        // Tested before the credentials, so a refusing proxy answers 403 and never 407.
        if (refuse) {
            note(QStringLiteral("refused http target=") + QString::fromLatin1(target));
            send_all(fd, "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
            return false;
        }
        if (!user_.isEmpty() && given != "Basic " + (user_ + ':' + password_).toBase64()) {
            note(QStringLiteral("challenge http target=") + QString::fromLatin1(target));
            send_all(fd, "HTTP/1.1 407 Proxy Authentication Required\r\n"
                         "Proxy-Authenticate: Basic realm=\"test\"\r\nContent-Length: 0\r\n\r\n");
            // The connection stays open after the 407, and the next pass reads the client's
            // repeated request from it.
            continue;
        }
        note(QStringLiteral("http auth=%1 target=%2").arg(QString::fromLatin1(given), QString::fromLatin1(target)));
        send_all(fd, "HTTP/1.1 200 Connection established\r\n\r\n");
        return true;
    }
}

// Runs on a worker thread and owns fd, which is closed on every path. If the target cannot be
// reached, the client sees its connection close after a successful handshake.
void FakeProxy::serve(int fd)
{
    QString host;
    quint16 port = 0;
    if (handshake(fd, &host, &port)) {
        const int up = connect_target(host, port);
        if (up >= 0) {
            pollfd p[2] = {{fd, POLLIN, 0}, {up, POLLIN, 0}};
            bool open = true;
            while (open && !stop_) {
                // Wakes every 20 ms while idle, so that the destructor's `stop_` ends an open
                // tunnel.
                if (::poll(p, 2, 20) <= 0)
                    continue;
                for (int i = 0; i < 2 && open; ++i) {
                    // Hang-ups and errors are also passed on to recv(), whose result of 0 or less
                    // then ends the tunnel.
                    if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                        continue;
                    char buf[4096];
                    const ssize_t r = ::recv(p[i].fd, buf, sizeof buf, 0);
                    // p[1 - i] is the opposite side: data from the client (0) goes to the target
                    // (1) and back. The end of either side closes both.
                    if (r <= 0 || !send_all(p[1 - i].fd, QByteArray(buf, r)))
                        open = false;
                }
            }
            ::close(up);
        }
    }
    ::close(fd);
}

}  // namespace corvane::test
