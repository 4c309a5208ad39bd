/*
 * Talks to the remote service over one blocking TCP connection. connect_service builds a fresh
 * socket, dials the service or its proxy and, for SOCKS4, runs the proxy's handshake by hand.
 * After that write_frame sends a ready frame and read_bytes collects one reply, using the frame
 * helpers to tell whether it is whole. Bytes past a measured reply wait in carry_ for the next
 * read, and closing the socket drops them. The shared control ends sends and reply waits early.
 */
#include "intake/service_sock.h"

#include "intake/service_frames.h"
#include "shell/cp1251.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkProxy>
#include <QTcpSocket>

namespace corvane {

// Each proxy error listed shares the code of its direct counterpart, so a refusal reads as 10061
// whether the proxy or the service refused. An unlisted error keeps Qt's own number, for example
// -1 for UnknownSocketError.
int windows_socket_code(QAbstractSocket::SocketError e)
{
    switch (e) {
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionRefusedError: return 10061;
    case QAbstractSocket::RemoteHostClosedError:
    case QAbstractSocket::ProxyConnectionClosedError: return 10054;
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::ProxyNotFoundError: return 11001;
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::ProxyConnectionTimeoutError: return 10060;
    case QAbstractSocket::SocketAccessError:
    case QAbstractSocket::ProxyAuthenticationRequiredError: return 10013;
    case QAbstractSocket::AddressInUseError: return 10048;
    case QAbstractSocket::SocketAddressNotAvailableError: return 10049;
    case QAbstractSocket::NetworkError: return 10050;
    default: return int(e);
    }
}

// A null control is replaced by a private one, so the other methods can use control_ without
// checking it.
ServiceSock::ServiceSock(ServiceConfig config, std::shared_ptr<ServiceControl> control)
    : config_(std::move(config)),
      control_(control ? std::move(control) : std::make_shared<ServiceControl>())
{
}

ServiceSock::~ServiceSock() { close_sock(); }

bool ServiceSock::connected() const
{
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

void ServiceSock::setup_io_handler()
{
    // Also clears carry_, otherwise leftovers of the previous connection would be put in front of
    // the first reply on the new one.
    close_sock();
    socket_ = std::make_unique<QTcpSocket>();
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 0);
    // An explicit NoProxy keeps Qt from applying the application-wide proxy. The SOCKS4 kinds keep
    // it too, because connect_service dials that proxy itself.
    QNetworkProxy proxy(QNetworkProxy::NoProxy);
    if (config_.useProxy && (config_.proxyType == ProxyKind::Socks5
                             || config_.proxyType == ProxyKind::HttpConnect)) {
        proxy = QNetworkProxy(config_.proxyType == ProxyKind::Socks5 ? QNetworkProxy::Socks5Proxy
                                                                     : QNetworkProxy::HttpProxy,
                              config_.proxyHost, config_.proxyPort);
        if (config_.proxyAuth) {
            proxy.setUser(config_.proxyUser);
            proxy.setPassword(config_.proxyPassword);
        }
    }
    socket_->setProxy(proxy);
}

void ServiceSock::close_sock()
{
    if (!socket_)
        return;
    socket_->abort();
    socket_.reset();
    carry_.clear();
}

bool ServiceSock::connect_service(int* windowsCode)
{
    // A closed control also ends any connection still open, and the caller gets 10004, the Winsock
    // code of an interrupted call.
    if (control_->closed()) {
        close_sock();
        if (windowsCode)
            *windowsCode = 10004;
        return false;
    }
    setup_io_handler();
    const bool socks4 = config_.useProxy && (config_.proxyType == ProxyKind::Socks4
                                             || config_.proxyType == ProxyKind::Socks4A);
    if (socks4)
        socket_->connectToHost(config_.proxyHost, config_.proxyPort);
    else
        socket_->connectToHost(config_.host, config_.port);
    // One wait: Qt gives the attempt up when a wait to connect times out.
    if (!socket_->waitForConnected(connectTimeoutMs_)) {
        // Read the error before close_sock, which deletes the socket that holds it.
        if (windowsCode)
            *windowsCode = windows_socket_code(socket_->error());
        close_sock();
        return false;
    }
    // The TCP link to the proxy is already up here, so without the close connected() would report
    // true after a refused handshake.
    if (socks4 && !socks4_handshake(windowsCode)) {
        close_sock();
        return false;
    }
    return true;
}

// SOCKS4: 04 01 port(BE) IPv4(BE) user-id 00; 4A puts 0.0.0.1 as the
// address and the host name after the user id. The answer is 8 bytes, the
// second 0x5A when the connection is granted.
bool ServiceSock::socks4_handshake(int* windowsCode)
{
    QByteArray req;
    req.append(char(4));
    req.append(char(1));
    // High byte first: port 8080 is 0x1F90 and goes out as 1F 90.
    req.append(char(config_.port >> 8));
    req.append(char(config_.port & 0xFF));
    quint32 ip = 1;
    if (config_.proxyType == ProxyKind::Socks4) {
        // Plain SOCKS4 carries only an IPv4 address, so a host name is resolved here. A literal
        // address skips the lookup; otherwise the first IPv4 result is taken, and a name without
        // one ends as 11001.
        QHostAddress addr(config_.host);
        if (addr.protocol() != QAbstractSocket::IPv4Protocol) {
            addr.clear();
            const QHostInfo info = QHostInfo::fromName(config_.host);
            for (const QHostAddress& a : info.addresses())
                if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                    addr = a;
                    break;
                }
        }
        if (addr.isNull()) {
            if (windowsCode)
                *windowsCode = 11001;
            return false;
        }
        ip = addr.toIPv4Address();
    }
    for (int shift = 24; shift >= 0; shift -= 8)
        req.append(char((ip >> shift) & 0xFF));
    if (config_.proxyAuth)
        req.append(toCp1251(config_.proxyUser));
    // The terminator is needed even when no user id was added.
    req.append(char(0));
    if (config_.proxyType == ProxyKind::Socks4A) {
        req.append(config_.host.toLatin1());
        req.append(char(0));
    }
    if (socket_->write(req) != req.size() || !socket_->waitForBytesWritten(connectTimeoutMs_)) {
        if (windowsCode)
            *windowsCode = windows_socket_code(socket_->error());
        return false;
    }
    // One timer covers the whole answer, so a proxy that sends it byte by byte cannot stretch the
    // limit.
    QElapsedTimer t;
    t.start();
    while (socket_->bytesAvailable() < 8) {
        const qint64 left = connectTimeoutMs_ - t.elapsed();
        if (left <= 0 || !socket_->waitForReadyRead(int(left))) {
            // Still connected means the time ran out; otherwise the proxy dropped the link.
            if (windowsCode)
                *windowsCode = socket_->state() == QAbstractSocket::ConnectedState ? 10060 : 10054;
            return false;
        }
    }
    // Takes exactly 8 bytes; anything after them already belongs to the service and stays in the
    // socket for read_bytes.
    const QByteArray answer = socket_->read(8);
    if (answer.at(1) != char(0x5A)) {
        if (windowsCode)
            *windowsCode = 10061;
        return false;
    }
    return true;
}

bool ServiceSock::write_frame(const QByteArray& frame)
{
    if (!connected() || frame.isEmpty())
        return false;
    if (socket_->write(frame) != frame.size())
        return false;
    // waitForBytesWritten returns false when nothing is left to write, so an empty write buffer
    // has to count as success as well.
    return waitSliced([this](int ms) { return socket_->waitForBytesWritten(ms) || socket_->bytesToWrite() == 0; })
        || socket_->bytesToWrite() == 0;
}

// Calls `wait` with at most kCloseSliceMs at a time, so a closed control is noticed within about
// 20 ms. With 7 ms left the last slice is 7 ms. A slice that fails is retried unless the socket is
// gone or unconnected.
bool ServiceSock::waitSliced(const std::function<bool(int)>& wait)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        if (control_->closed())
            return false;
        const qint64 left = connectTimeoutMs_ - t.elapsed();
        if (left <= 0)
            return false;
        if (wait(int(qMin<qint64>(left, kCloseSliceMs))))
            return true;
        if (!socket_ || socket_->state() == QAbstractSocket::UnconnectedState)
            return false;
    }
}

bool ServiceSock::send_buf(const QByteArray& command)
{
    return write_frame(service_frame_v1(command, txPayload));
}

bool ServiceSock::send_buf2(quint8 command)
{
    return write_frame(service_frame_v5(command, txPayload));
}

bool ServiceSock::wait_bytes(int ms)
{
    if (!socket_)
        return false;
    // waitForReadyRead waits for new data, so bytes already buffered must be reported first or the
    // wait would run out beside them.
    if (socket_->bytesAvailable() > 0)
        return true;
    return socket_->waitForReadyRead(ms);
}

QByteArray ServiceSock::read_bytes(bool decompress, int seconds)
{
    // close() sets the break flag too. It has to stay set then, so that this read ends on its
    // first pass instead of waiting.
    if (!control_->closed())
        control_->clearBreak();
    const qint64 limitMs = qint64(seconds) * 1000;
    QElapsedTimer total;
    total.start();
    QElapsedTimer quiet;
    quiet.start();
    QByteArray buf = carry_;
    carry_.clear();
    constexpr int kSliceMs = 20;  // how soon the break button is seen

    for (;;) {
        if (control_->breakRequested())
            return QByteArrayLiteral("BREAK");
        if (socket_ && socket_->bytesAvailable() > 0) {
            buf.append(socket_->readAll());
            quiet.restart();
        }
        bool waitingForStream = false;
        if (!buf.isEmpty()) {
            // Inflation is tried before the frame shapes. NeedMore skips the shape and quiet
            // checks below, so a pause in the middle of a stream does not cut it short; other
            // unfinished results are examined as a plain reply.
            if (decompress && buf.size() >= 10) {
                QByteArray text;
                const InflateResult r = inflate_reply(buf, &text);
                if (r == InflateResult::Done)
                    return cut_get_reply(text);
                waitingForStream = r == InflateResult::NeedMore;
            }
            if (!waitingForStream) {
                qsizetype size = 0;
                const ReplyShape shape = service_reply_shape(buf, &size);
                if (shape == ReplyShape::Complete) {
                    // With 20 bytes buffered and a frame of 12, the caller gets 12 and the other 8
                    // start the next read.
                    carry_ = buf.mid(size);
                    return buf.left(size);
                }
                // A frame starting with '$' and byte 1 states its own length, so silence does not
                // end it. Other replies are handed over after quietMs_ without a new byte.
                const bool v5 = buf.size() >= 2 && buf.at(0) == '$' && buf.at(1) == char(1);
                if (!v5 && quiet.elapsed() >= quietMs_)
                    return buf;  // a reply this client cannot measure, taken as it came
            }
        }
        // Checked after the buffer was examined, so a reply completed at the last moment is still
        // returned. Partial bytes are dropped on a timeout.
        const qint64 left = limitMs - total.elapsed();
        if (left <= 0)
            return {};
        // The peer is gone and its last bytes are in buf. A reply known to be incomplete is given
        // up as empty, while one of unknown shape cannot grow any more and is returned as it is.
        if (!connected() && (!socket_ || socket_->bytesAvailable() == 0)) {
            const bool measurable = waitingForStream || service_reply_shape(buf) != ReplyShape::Unknown;
            return measurable ? QByteArray() : buf;
        }
        wait_bytes(int(qMin<qint64>(left, kSliceMs)));
    }
}

}  // namespace corvane
