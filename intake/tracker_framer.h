#pragma once
// The receive buffer of one tracker connection. Packets carry no length:
// a packet ends where the CRC over the bytes before it (keyed by the device
// password) checks out. Bytes arrive split and coalesced in any way, so the
// buffer takes a packet only when its CRC checks out and
//   - it ends at the end of the buffer and its length is a whole number of
//     records, or
//   - its length is a whole number of records and the bytes after it begin
//     a real packet header ('$', the group id in its place), or
//   - a real header follows it and, after that, a whole packet (a packet
//     with stray bytes before its CRC, coalesced with the next), or
//   - the sender has gone quiet (`settled`): then a packet at the end of
//     the buffer, or one followed by a real header, may have any length.
// An inner '$' whose CRC happens to check out is thus no cut, unless what
// follows it is a packet's beginning.
//
// A buffer is bad when its group id is wrong, when it grows beyond the
// longest packet, or when it can no longer become a packet: a whole packet
// with its own header has come after it, or the same bytes have come again
// (a device repeats a packet that was not answered), or, once the sender is
// quiet, it does not start with '$'. A buffer that could still be the
// first part of a packet is kept through any quiet (a mobile link may
// stall for seconds); the session's idle time-out ends it.
//
// A packet cut on a record boundary (plus the two bytes that stand where a
// CRC would) has a CRC that checks out by chance once in 65,536 such cuts:
// its first part is then taken, as nothing can tell it apart from a
// packet. So the bytes of a packet taken at the end of the buffer are held
// until the bytes after it decide: when they do not begin a packet (no '$'
// with the group id in its place) but complete the held one to a checked
// packet of whole records (at the end of the buffer or before a real
// header), that whole packet comes out as Rest, and the records the first
// part did not carry are still to be stored. The hold ends when the bytes
// after it begin a packet, can no longer complete it (more bytes than the
// longest packet, or a real header followed by a whole packet), or stop
// coming for a while (`settled`) before they complete it.
#include <QByteArray>
#include <QString>
#include <QVector>
#include <QtGlobal>

namespace corvane {

class TrackerFramer {
public:
    // maxBuffer: the longest packet taken.
    TrackerFramer(quint32 password, qint32 groupId, qsizetype maxBuffer = 4096);

    void append(const char* data, qsizetype size);
    void append(const QByteArray& bytes) { append(bytes.constData(), bytes.size()); }

    // Rest: *packet is the whole packet whose first part, takenBefore()
    // bytes long, came out before as a packet of its own.
    enum class Status { NeedMore, Packet, Bad, Rest };

    // Takes the next packet into *packet. `settled`: no more bytes came for
    // a while. On Bad, *why names the reason.
    Status next(QByteArray* packet, bool settled = false, QString* why = nullptr);
    // After Rest: the length of the part taken before.
    qsizetype takenBefore() const { return m_takenBefore; }

    qsizetype buffered() const { return m_buffer.size(); }
    // The buffer holds what looks like one whole packet of this group (a
    // header, whole records) whose CRC does not check out with this key:
    // a device keyed with another password. *device: the number in it.
    bool keyedOtherwise(quint16* device) const;
    void clear();
    // The settings changed: bytes still buffered are checked with the new
    // password and group id.
    void setKey(quint32 password, qint32 groupId);

    static constexpr qsizetype kDefaultMaxBuffer = 4096;

private:
    void restartScan();
    Status take(qsizetype length, QByteArray* packet);
    bool headerAt(qsizetype at) const;
    bool wholeRecords(qsizetype length) const;
    // The bytes from `at` to the end are one checked packet of whole records.
    bool packetFrom(qsizetype at) const;
    // The first `at` bytes come again right after themselves.
    bool repeatedAt(qsizetype at) const;
    // The held packet and the buffer: Rest, NeedMore (it may still be
    // completed), or Packet as "not a rest" (the hold is over).
    Status completeHeld(QByteArray* packet);

    quint32 m_password;
    qint32 m_groupId;
    qsizetype m_maxBuffer;
    QByteArray m_buffer;
    // Every length below m_nextLength has been looked at; m_crc is the CRC
    // register after the first m_crcLength bytes.
    qsizetype m_nextLength = 0;
    qsizetype m_crcLength = 0;
    quint16 m_crc = 0;
    // Inner '$' bytes, in order: where a next packet may begin. `candidate`:
    // the CRC of the bytes before it checks out.
    struct Mark {
        qsizetype at = 0;
        bool candidate = false;
    };
    QVector<Mark> m_undecided;  // the header after it has not fully arrived
    QVector<Mark> m_headers;    // a real header follows it
    // The last packet taken at the end of the buffer.
    QByteArray m_held;
    qsizetype m_takenBefore = 0;
};

}  // namespace corvane
