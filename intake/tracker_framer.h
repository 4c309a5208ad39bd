#pragma once
// The receive buffer of one tracker connection. Packets carry no length:
// a packet ends where the CRC over the bytes before it (keyed by the device
// password) checks out. Bytes arrive split and coalesced in any way, so the
// buffer takes a packet only when
//   - its CRC checks out and the next buffered byte starts a new packet
//     ('$'), or
//   - its CRC checks out at the end of the buffer and its length is a whole
//     number of records, or, once the sender has gone quiet (`settled`),
//     any length.
// A buffer whose group id is wrong, which grows beyond the cap without a
// packet, or in which no packet checks out once the sender is quiet, is bad:
// the connection is closed without a reply.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace corvane {

class TrackerFramer {
public:
    TrackerFramer(quint32 password, qint32 groupId, qsizetype maxBuffer = 4096);

    void append(const char* data, qsizetype size);
    void append(const QByteArray& bytes) { append(bytes.constData(), bytes.size()); }

    enum class Status { NeedMore, Packet, Bad };

    // Takes the next packet into *packet. `settled`: no more bytes came for
    // a while. On Bad, *why names the reason.
    Status next(QByteArray* packet, bool settled = false, QString* why = nullptr);

    qsizetype buffered() const { return m_buffer.size(); }
    void clear();
    // The settings changed: bytes still buffered are checked with the new
    // password and group id.
    void setKey(quint32 password, qint32 groupId);

    static constexpr qsizetype kDefaultMaxBuffer = 4096;

private:
    void restartScan();

    quint32 m_password;
    qint32 m_groupId;
    qsizetype m_maxBuffer;
    QByteArray m_buffer;
    // Every candidate length below m_nextLength has been ruled out; m_crc is
    // the CRC register after the first m_crcLength bytes.
    qsizetype m_nextLength = 0;
    qsizetype m_crcLength = 0;
    quint16 m_crc = 0;
};

}  // namespace corvane
