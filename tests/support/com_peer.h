#pragma once
// The far end of a virtual COM port for the serial tests: a pseudo-terminal
// whose slave side the program opens as its port (through CORVANE_COM<n>)
// and whose master side this peer holds.
//
// As a device: every poll byte 0x19 that arrives
// is answered with the next queued answer (whole, split over writes, with
// junk, a wrong CRC, or nothing), and every byte received is recorded with
// its time, so a test sees when each "Y" came. As an NMEA feeder: lines are
// written at a set rate, with CR LF or LF only, optionally cut at any byte.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace corvane::test {

class ComPeer {
public:
    using Clock = std::chrono::steady_clock;

    struct Received {
        char byte;
        Clock::time_point at;
    };
    // One answer to a poll: its chunks, each written after `gapMs`.
    struct Answer {
        QList<QByteArray> chunks;
        int gapMs = 30;
    };

    ComPeer();
    ~ComPeer();
    ComPeer(const ComPeer&) = delete;
    ComPeer& operator=(const ComPeer&) = delete;

    // Called on the peer's thread for every byte received, before a poll is
    // answered (set it before open).
    std::function<void(char)> onByte;

    // Opens the pseudo-terminal; false with *error when there is none.
    bool open(QString* error = nullptr);
    // The slave device the program opens.
    QString devicePath() const { return slavePath_; }
    // Points CORVANE_COM<n> at the device.
    void exportAs(int comPort) const;

    // Answers to the next polls, in order; polls beyond them get silence.
    void queue(Answer answer);
    void queue(const QByteArray& whole) { queue(Answer{{whole}, 0}); }

    // Writes bytes now, from the calling thread.
    void write(const QByteArray& bytes);

    // Everything received so far.
    std::vector<Received> received() const;
    int count(char byte) const;

private:
    void run();

    int master_ = -1;
    int slave_ = -1;
    QString slavePath_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::deque<Answer> answers_;
    std::vector<Received> received_;
};

// The bytes of the lines with their endings.
QByteArray nmeaBytes(const QStringList& lines, bool crlf = true);
// An NMEA sentence with its checksum: "$" + body + "*" + two hex digits.
QString nmeaSentence(const QString& body);

}  // namespace corvane::test
