#pragma once
// The client of the remote service (`sock`): one TCP connection, spoken in
// both protocol generations. Synchronous with time limits: it runs in the
// worker thread of whoever uses it (it must be created and used in that
// one thread); only requestBreak() may be called from another thread.
//
// Replies are read until they are whole: a generation-5 frame until its
// 9 + length bytes are in, a generation-1 frame until its CRC checks or
// kQuietMs pass without a byte, a compressed reply until its zlib stream
// ends. The time limit of read_bytes holds over all of it. Every wait has
// its limit (a connect and a send kConnectTimeoutMs, a reply its own); a
// send and a reply end within a slice once the shared control is closed
// (the program's end), whatever the peer does, and no connect starts after
// that (one under way ends at its limit).
#include "intake/service_config.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QTcpSocket;

namespace corvane {

// Qt's socket error as the Windows Sockets code get_socket_error knows.
int windows_socket_code(QAbstractSocket::SocketError error);

// What the main thread tells the clients running in workers: the break
// button (a copy of the session's flag the workers can read) and the
// shutdown's close. Shared by the program's owner and every client.
class ServiceControl {
public:
    void requestBreak() { break_.store(true); }
    void clearBreak() { break_.store(false); }
    bool breakRequested() const { return break_.load(); }
    // Every client gives up its reply wait and makes no new connection.
    void close() { closed_.store(true); break_.store(true); }
    void reopen() { closed_.store(false); }
    bool closed() const { return closed_.load(); }

private:
    std::atomic<bool> break_{false};
    std::atomic<bool> closed_{false};
};

class ServiceSock {
public:
    static constexpr int kConnectTimeoutMs = 10000;
    static constexpr int kQuietMs = 300;
    // How soon a wait to send sees the control closed.
    static constexpr int kCloseSliceMs = 20;

    // `control` is shared with the main thread; without one the client
    // has its own.
    explicit ServiceSock(ServiceConfig config, std::shared_ptr<ServiceControl> control = {});
    ~ServiceSock();
    ServiceSock(const ServiceSock&) = delete;
    ServiceSock& operator=(const ServiceSock&) = delete;

    const ServiceConfig& config() const { return config_; }
    ServiceConfig& config() { return config_; }

    // The shared buffers of one exchange.
    QByteArray txPayload;         // payload of the next frame
    QString serviceReplyText;     // the last reply as text
    QByteArray serviceReply;      // the last binary reply

    bool connected() const;
    // setup_io_handler, then connect to the service (through the proxy when
    // one is set) within the connect time limit. False with *windowsCode,
    // and at once after the control was closed.
    bool connect_service(int* windowsCode = nullptr);
    // A fresh socket with Nagle's algorithm on and the configured proxy
    // (SOCKS5 and HTTP CONNECT through Qt; SOCKS4 and 4A in connect_service).
    void setup_io_handler();
    // Frees the socket; failures ignored.
    void close_sock();

    // Generation 1: '$', `command` (3 letters), txPayload, CRC. One write.
    bool send_buf(const QByteArray& command);
    // Generation 5: command number with txPayload.
    bool send_buf2(quint8 command);
    // Writes `frame` as it is.
    bool write_frame(const QByteArray& frame);

    // One reply within `seconds`: empty after the time limit or a closed
    // connection, "BREAK" when requestBreak() came meanwhile.
    QByteArray read_bytes(bool decompress, int seconds);

    // Any thread: the break button. read_bytes clears it when it starts.
    void requestBreak() { control_->requestBreak(); }
    const std::shared_ptr<ServiceControl>& control() const { return control_; }

    // Tests shorten the time limits.
    void setConnectTimeoutMs(int ms) { connectTimeoutMs_ = ms; }
    int connectTimeoutMs() const { return connectTimeoutMs_; }
    void setQuietMs(int ms) { quietMs_ = ms; }

private:
    bool socks4_handshake(int* windowsCode);
    bool wait_bytes(int ms);
    // Runs `wait(ms)` in slices up to the send time limit, giving up at
    // once when the control is closed (the program's end); true when a
    // slice's wait succeeded.
    bool waitSliced(const std::function<bool(int)>& wait);

    ServiceConfig config_;
    std::unique_ptr<QTcpSocket> socket_;
    std::shared_ptr<ServiceControl> control_;
    QByteArray carry_;  // bytes read past the end of the last frame
    int connectTimeoutMs_ = kConnectTimeoutMs;
    int quietMs_ = kQuietMs;
};

}  // namespace corvane
