#include "intake/tracker_framer.h"

#include "intake/tracker_packet.h"

namespace corvane {

TrackerFramer::TrackerFramer(quint32 password, qint32 groupId, qsizetype maxBuffer)
    : m_password(password), m_groupId(groupId), m_maxBuffer(maxBuffer)
{
    restartScan();
}

void TrackerFramer::restartScan()
{
    m_nextLength = kTrackerMinPacket;
    m_crcLength = 0;
    m_crc = 0;
}

void TrackerFramer::clear()
{
    m_buffer.clear();
    restartScan();
}

void TrackerFramer::setKey(quint32 password, qint32 groupId)
{
    m_password = password;
    m_groupId = groupId;
    restartScan();
}

void TrackerFramer::append(const char* data, qsizetype size) { m_buffer.append(data, size); }

TrackerFramer::Status TrackerFramer::next(QByteArray* packet, bool settled, QString* why)
{
    const qsizetype size = m_buffer.size();
    if (size == 0)
        return Status::NeedMore;
    auto bad = [&](const char* reason) {
        if (why)
            *why = QString::fromLatin1(reason);
        return Status::Bad;
    };
    if (size >= 15) {
        const auto b = [&](int i) { return quint32(quint8(m_buffer[i])); };
        const qint32 group = qint32(b(11) | b(12) << 8 | b(13) << 16 | b(14) << 24);
        if (group != m_groupId)
            return bad("group id");
    }

    for (qsizetype length = m_nextLength; length <= size; ++length) {
        while (m_crcLength < length - 2)
            m_crc = crc16_update(m_crc, quint8(m_buffer[m_crcLength++]));
        const bool atEnd = length == size;
        // A packet ends at the end of the buffer or before the next '$'.
        if (!atEnd && m_buffer[length] != '$') {
            m_nextLength = length + 1;
            continue;
        }
        quint16 crc = m_crc;
        for (int shift = 24; shift >= 0; shift -= 8)
            crc = crc16_update(crc, quint8(m_password >> shift));
        const quint16 stored = quint16(quint8(m_buffer[length - 2]) << 8 | quint8(m_buffer[length - 1]));
        if (crc == stored) {
            const bool wholeRecords = (length - kTrackerMinPacket) % kTrackerRecordSize == 0;
            if (!atEnd || wholeRecords || settled) {
                *packet = m_buffer.left(length);
                m_buffer.remove(0, length);
                restartScan();
                return Status::Packet;
            }
            // It may still be the packet: wait for more bytes or quiet.
            m_nextLength = length;
            return Status::NeedMore;
        }
        m_nextLength = length + 1;
    }
    if (size > m_maxBuffer)
        return bad("buffer overflow");
    if (settled)
        return bad(size < kTrackerMinPacket ? "short packet" : "packet check");
    return Status::NeedMore;
}

}  // namespace corvane
