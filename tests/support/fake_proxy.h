#pragma once
// A proxy for tests on loopback: SOCKS4, SOCKS4A, SOCKS5 (with or without
// user and password) and HTTP CONNECT. It checks the handshake, logs it,
// connects to the asked target and forwards bytes both ways. A refusing
// proxy answers every handshake with its refusal.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace corvane::test {

class FakeProxy {
public:
    enum class Kind { Socks4, Socks4A, Socks5, Http };

    FakeProxy(Kind kind, QByteArray user = {}, QByteArray password = {});
    ~FakeProxy();
    FakeProxy(const FakeProxy&) = delete;
    FakeProxy& operator=(const FakeProxy&) = delete;

    bool start();
    quint16 port() const { return port_; }
    // Every handshake is refused.
    void setRefuse(bool refuse) { refuse_ = refuse; }
    // "socks4 user=... target=127.0.0.1:5050", "socks5 auth=user/pw target=host:port",
    // "http target=... auth=Basic ...", or "refused ..." lines, one a handshake.
    QStringList log() const;

private:
    void acceptLoop();
    void serve(int fd);
    bool handshake(int fd, QString* host, quint16* port);
    void note(const QString& line);

    Kind kind_;
    QByteArray user_, password_;
    std::atomic<bool> refuse_{false};
    int listenFd_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread acceptThread_;
    std::vector<std::thread> workers_;
    mutable std::mutex mutex_;
    QStringList log_;
};

}  // namespace corvane::test
