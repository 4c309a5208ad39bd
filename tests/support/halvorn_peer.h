#pragma once
// The security program's map service for tests: a loopback listener that
// takes one connection at a time, answers 6005 with 1006 (unless told to
// stay silent), writes every packet it receives decoded into its log, and
// sends events (1010) and coordinate requests (1011) on command: whole,
// split over several writes, or several in one write. Blocking POSIX
// sockets on its own thread; the packets are built here from the wire
// format, not with the client's code.
//
// A test program started under the name "halvorn.exe" runs this peer
// instead of its tests (runHalvornPeerProgram): "halvorn.exe --port N
// --log FILE" serves port N and appends "listening" and then every decoded
// packet to FILE.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace corvane::test {

// Packets as the security program sends them.
QByteArray halvorn_peer_packet(quint16 command, const QByteArray& payload);
QByteArray halvorn_peer_event(quint16 code, quint16 object, quint8 partition, float lat, float lon,
                              const QByteArray& name, const QByteArray& address);
QByteArray halvorn_peer_request(quint16 object, quint8 partition);
// Random bytes, the same for the same seed (a peer gone wrong).
QByteArray halvorn_peer_junk(qsizetype size, quint32 seed);

class HalvornPeer {
public:
    HalvornPeer();
    ~HalvornPeer();
    HalvornPeer(const HalvornPeer&) = delete;
    HalvornPeer& operator=(const HalvornPeer&) = delete;

    // Listens on 127.0.0.1 (port 0: any free port).
    bool start(quint16 port = 0);
    void stop();
    quint16 port() const { return port_; }

    // false: the ping gets no answer.
    void setAnswerPing(bool answer) { answerPing_.store(answer); }
    // Every decoded line is also appended to this file.
    void setLogFile(const QString& path) { logFile_ = path; }

    // Writes to the connection in `parts` pieces, `delayMs` apart.
    bool send(const QByteArray& bytes, int parts = 1, int delayMs = 20);
    // Closes the current connection from this side.
    void closeConnection();

    bool connected() const { return fd_.load() >= 0; }
    int connections() const { return connections_.load(); }
    // The decoded packets received, in order: "6005", "6009 format 2",
    // "6012 lat 55.75 lon 37.62 object 12 partition 3", "other 88 ..." and
    // the connection events "connected", "closed".
    QStringList log() const;
    // Waits until the log holds `line`.
    bool waitFor(const QString& line, int timeoutMs) const;

private:
    void acceptLoop();
    void serve(int fd);
    void note(const QString& line);

    int listenFd_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> answerPing_{true};
    std::atomic<int> fd_{-1};
    std::atomic<int> connections_{0};
    std::thread thread_;
    QString logFile_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::mutex writeMutex_;
    QStringList log_;
};

// The peer as a program: true when argv[0] is called halvorn.exe; then it
// has served until SIGTERM and *exitCode is its exit code.
bool runHalvornPeerProgram(int argc, char** argv, int* exitCode);

}  // namespace corvane::test
