#pragma once
// The remote service for tests: one loopback listener that speaks both
// protocol generations (told apart by byte 1 of a frame: a letter in
// generation 1, 1 in generation 5). It answers HAN, AUT, command 32 (the
// object login) and command 48 (the account login, answered by the
// command-49 object list, every record encrypted on its own), keeps a JSON
// log of every decoded request and connection event, and has a switchboard
// of faults. Blocking POSIX sockets, a thread per connection; built from the
// wire format here, not from the client's code (only the shared constants
// are taken from the client's headers).
#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace corvane::test {

struct FakeServiceFaults {
    int splitParts = 1;       // every reply written in this many pieces ...
    int splitDelayMs = 0;     // ... this far apart
    int replyDelayMs = 0;     // a late reply
    bool closeMidReply = false;  // half the reply, then the connection closes
    bool refuseLogin = false;    // AUT, 32 and 48 are refused
    bool silent = false;         // no reply at all
    int truncateList = 0;        // the object list loses this many bytes at its end
    bool listOverrun = false;    // the last record's length runs past the end
};

struct FakeServiceObject {
    QByteArray serviceId;  // 8 bytes
    quint8 version = 5;
    QByteArray password;
    QByteArray bcd;        // 8 bytes
};

// CRC-16/XMODEM, kept here apart from the client's own.
quint16 peer_crc16(const QByteArray& bytes);
QByteArray peer_frame_v1(const QByteArray& command, const QByteArray& payload);
QByteArray peer_frame_v5(quint8 command, const QByteArray& payload);
QByteArray peer_aes(const QByteArray& in, bool encrypt);
QByteArray peer_zlib(const QByteArray& plain);

class FakeService {
public:
    FakeService();
    ~FakeService();
    FakeService(const FakeService&) = delete;
    FakeService& operator=(const FakeService&) = delete;

    // Listens on 127.0.0.1, any free port.
    bool start();
    void stop();
    quint16 port() const { return port_; }

    void setFaults(const FakeServiceFaults& f);
    void setAccount(const QByteArray& login, const QByteArray& password);
    // The object login that command 32 accepts: 8 identity bytes and password.
    void setObjectLogin(const QByteArray& identity, const QByteArray& password);
    void setObjects(const std::vector<FakeServiceObject>& objects);
    // The next reply, whatever the request, is these bytes (split by the
    // faults like any other).
    void setNextReply(const QByteArray& bytes);

    // Every decoded request and connection event, in order.
    QJsonArray log() const;
    QByteArray logJson() const;
    int connections() const { return connections_.load(); }
    // Waits until `n` connections have ended.
    bool waitClosed(int n, int timeoutMs) const;

private:
    void acceptLoop();
    void serve(int fd, int conn);
    void reply(int fd, QByteArray bytes);
    void note(const QJsonObject& entry);
    QByteArray answer(int conn, const QByteArray& frame, bool* close);

    int listenFd_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::atomic<int> closed_{0};
    std::thread acceptThread_;
    std::vector<std::thread> workers_;
    mutable std::mutex mutex_;
    FakeServiceFaults faults_;
    QByteArray login_ = "demo";
    QByteArray password_ = "secret";
    QByteArray objIdentity_ = QByteArray(8, '\0');
    QByteArray objPassword_;
    std::vector<FakeServiceObject> objects_;
    QByteArray nextReply_;
    QJsonArray log_;
};

// A listener whose queue is full, so that a connect never completes.
class BlackHoleListener {
public:
    BlackHoleListener();
    ~BlackHoleListener();
    bool start();
    quint16 port() const { return port_; }

private:
    int fd_ = -1;
    std::vector<int> fillers_;
    quint16 port_ = 0;
};

}  // namespace corvane::test
