#pragma once
// A tracking device for tests: builds real tracker packets (records
// scrambled with the program's key table), sends them over loopback in one
// write, split over several writes or coalesced with others, and reads the
// replies. Blocking POSIX sockets, so that many peers can run in threads of
// their own; nothing here uses gtest.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <vector>

#include "intake/descramble.h"

namespace corvane::test {

struct TrackerPacketFields {
    int kind = 5;  // 5 online, 6 offline
    qint32 groupId = 1;
    quint16 device = 1;
    quint16 packetNo = 1;
    quint32 password = 0;          // 0: the built-in device password
    std::uint8_t firstSelector = 0x3c;  // scrambling selector of record 0; +29 per record
    QByteArray strayBeforeCrc;     // bytes after the last record
};

// A packet carrying `plainRecords` (scrambled here).
QByteArray build_tracker_packet(const TrackerPacketFields& fields, const std::vector<DeviceRecordBytes>& plainRecords);

// The reply the server must send for a packet, built here from the wire
// format (not by the server's code).
QByteArray expected_tracker_reply(quint16 device, quint16 packetNo);

// A plain position record at the given UTC moment; `salt` varies the
// position so that records differ.
DeviceRecordBytes position_record(double utcDayCount, int salt, bool starter = false);

class TrackerPeer {
public:
    TrackerPeer() = default;
    ~TrackerPeer();
    TrackerPeer(const TrackerPeer&) = delete;
    TrackerPeer& operator=(const TrackerPeer&) = delete;

    // Connects to 127.0.0.1:port.
    bool connectTo(quint16 port, int timeoutMs = 3000);
    void close();
    bool isConnected() const { return m_fd >= 0; }

    // One write of all bytes.
    bool send(const QByteArray& bytes);
    // The bytes in pieces cut at `cuts` (ascending offsets), with a pause
    // between the writes so that they arrive apart.
    bool sendSplit(const QByteArray& bytes, const std::vector<qsizetype>& cuts, int pauseMs = 2);

    enum class ReadResult { Ok, Closed, Timeout, Error };
    // Reads exactly n bytes.
    ReadResult read(qsizetype n, QByteArray* out, int timeoutMs);
    // Waits until the server closes the connection; any byte that arrives
    // first is returned in *unexpected.
    ReadResult waitClosed(int timeoutMs, QByteArray* unexpected = nullptr);

private:
    int m_fd = -1;
};

}  // namespace corvane::test
