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
#include "tests/support/test_caps.h"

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

// A valid packet that hides a false end: the bytes before offset `innerEnd`
// carry a CRC of their own (keyed like the packet) and byte `innerEnd` is
// '$', so that the first `innerEnd` bytes look like a packet of their own.
enum class FalseEnd {
    OddBeforeHeader,  // an odd length, a real header (group id in place) after it
    OddBeforeOther,   // an odd length, no header after it
    WholeBeforeOther, // a whole number of records, no header after it
};
struct PacketWithFalseEnd {
    QByteArray bytes;
    qsizetype innerEnd = 0;
    int records = 0;  // every one a valid position record
};
// `records` (at least 4) position records from `utcDayCount` on, a second
// apart (one of them moved to another day of 2024 for WholeBeforeOther).
PacketWithFalseEnd packet_with_false_end(TrackerPacketFields fields, int records, double utcDayCount, FalseEnd kind);

class TrackerPeer {
public:
    TrackerPeer() = default;
    ~TrackerPeer();
    TrackerPeer(const TrackerPeer&) = delete;
    TrackerPeer& operator=(const TrackerPeer&) = delete;

    // Connects to 127.0.0.1:port (from the source address when one is set).
    // A connect the server does not take in time fails.
    bool connectTo(quint16 port, int timeoutMs = testCapMs(kHangCapMs));
    // The loopback address the next connections come from ("127.0.0.3").
    void setSource(const char* ipv4);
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
    bool openSocket(int timeoutMs);

    int m_fd = -1;
    quint32 m_source = 0;  // network order; 0: any
};

}  // namespace corvane::test
