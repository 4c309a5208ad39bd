#include "intake/tracker_framer.h"

#include <cstring>

#include "intake/tracker_packet.h"

namespace corvane {

namespace {
constexpr qsizetype kGroupEnd = 15;  // the group id ends before this byte
}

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
    m_undecided.clear();
    m_headers.clear();
}

void TrackerFramer::clear()
{
    m_buffer.clear();
    m_held.clear();
    restartScan();
}

void TrackerFramer::setKey(quint32 password, qint32 groupId)
{
    m_password = password;
    m_groupId = groupId;
    m_held.clear();
    restartScan();
}

void TrackerFramer::append(const char* data, qsizetype size) { m_buffer.append(data, size); }

bool TrackerFramer::headerAt(qsizetype at) const
{
    const auto b = [&](qsizetype i) { return quint32(quint8(m_buffer[at + i])); };
    return m_buffer[at] == '$' && qint32(b(11) | b(12) << 8 | b(13) << 16 | b(14) << 24) == m_groupId;
}

bool TrackerFramer::wholeRecords(qsizetype length) const
{
    return length >= kTrackerMinPacket && (length - kTrackerMinPacket) % kTrackerRecordSize == 0;
}

bool TrackerFramer::packetFrom(qsizetype at) const
{
    const qsizetype length = m_buffer.size() - at;
    if (!wholeRecords(length))
        return false;
    const char* p = m_buffer.constData() + at;
    const quint16 crc = tracker_crc(p, length - 2, m_password);
    return crc == quint16(quint8(p[length - 2]) << 8 | quint8(p[length - 1]));
}

bool TrackerFramer::keyedOtherwise(quint16* device) const
{
    const qsizetype size = m_buffer.size();
    if (size < kTrackerMinPacket || !headerAt(0))
        return false;
    // One packet, or the same packet sent again after it.
    const bool whole = wholeRecords(size) || (size % 2 == 0 && repeatedAt(size / 2) && wholeRecords(size / 2));
    if (!whole)
        return false;
    const qsizetype length = wholeRecords(size) ? size : size / 2;
    const char* p = m_buffer.constData();
    if (tracker_crc(p, length - 2, m_password) == quint16(quint8(p[length - 2]) << 8 | quint8(p[length - 1])))
        return false;
    *device = tracker_header(m_buffer.left(length)).device;
    return true;
}

bool TrackerFramer::repeatedAt(qsizetype at) const
{
    return m_buffer.size() >= 2 * at && std::memcmp(m_buffer.constData(), m_buffer.constData() + at, size_t(at)) == 0;
}

TrackerFramer::Status TrackerFramer::take(qsizetype length, QByteArray* packet)
{
    *packet = m_buffer.left(length);
    m_buffer.remove(0, length);
    restartScan();
    // Taken at the end of the buffer: it may be the first part of a longer
    // packet (see completeHeld).
    m_held.clear();
    if (m_buffer.isEmpty())
        m_held = *packet;
    return Status::Packet;
}

TrackerFramer::Status TrackerFramer::completeHeld(QByteArray* packet)
{
    const qsizetype size = m_buffer.size();
    const qsizetype held = m_held.size();
    // The whole packet's data are the held bytes and then these, up to its
    // CRC; the lengths that make whole records come every 17 bytes.
    quint16 crc = 0;
    for (char c : m_held)
        crc = crc16_update(crc, quint8(c));
    qsizetype fed = 0;
    qsizetype m = 2;
    while (!wholeRecords(held + m) && m < 2 + kTrackerRecordSize)
        ++m;
    for (; m <= size; m += kTrackerRecordSize) {
        while (fed < m - 2)
            crc = crc16_update(crc, quint8(m_buffer[fed++]));
        quint16 keyed = crc;
        for (int shift = 24; shift >= 0; shift -= 8)
            keyed = crc16_update(keyed, quint8(m_password >> shift));
        if (keyed != quint16(quint8(m_buffer[m - 2]) << 8 | quint8(m_buffer[m - 1])))
            continue;
        if (m < size && m_buffer[m] != '$')
            continue;
        if (m < size && m + kGroupEnd > size)
            return Status::NeedMore;  // what follows decides
        if (m < size && !headerAt(m))
            continue;
        *packet = m_held + m_buffer.left(m);
        m_takenBefore = held;
        m_buffer.remove(0, m);
        restartScan();
        // The whole packet may in turn be the first part of a longer one.
        m_held.clear();
        if (m_buffer.isEmpty())
            m_held = *packet;
        return Status::Rest;
    }
    // Not complete yet. It can no longer be completed when it would grow
    // beyond the longest packet, or when a whole packet with its own header
    // has come after it (the device has gone on to its next packet).
    if (held + size > m_maxBuffer)
        return Status::Packet;
    for (qsizetype at = m_buffer.indexOf('$', 1); at > 0 && at + kGroupEnd <= size; at = m_buffer.indexOf('$', at + 1))
        if (headerAt(at) && packetFrom(at))
            return Status::Packet;
    return Status::NeedMore;
}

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
    // Bytes after a packet taken at the end of the buffer: its rest, unless
    // they begin a packet of their own. ('$' and less than a header: wait.)
    if (!m_held.isEmpty()) {
        const bool ownStart = size >= kGroupEnd ? headerAt(0) : m_buffer[0] == '$';
        if (size >= kGroupEnd && ownStart) {
            m_held.clear();
        } else if (!ownStart) {
            // Quiet ends the hold: a rest comes with its first part, bar
            // the splits of the network, not after a pause.
            const Status st = completeHeld(packet);
            if (st == Status::Rest || (st == Status::NeedMore && !settled))
                return st;
            m_held.clear();  // no rest: judged as they stand
        }
    }
    if (size >= kGroupEnd) {
        const auto b = [&](int i) { return quint32(quint8(m_buffer[i])); };
        if (qint32(b(11) | b(12) << 8 | b(13) << 16 | b(14) << 24) != m_groupId)
            return bad("group id");
    }

    // An inner '$' is a packet boundary only when a real header follows it.
    // Take the first that is one, in order, as soon as its header is there.
    auto decide = [&](const Mark& m) {
        if (!headerAt(m.at))
            return false;
        if (m.candidate && wholeRecords(m.at))
            return true;
        m_headers.append(m);
        return false;
    };
    while (!m_undecided.isEmpty() && m_undecided.first().at + kGroupEnd <= size) {
        const Mark m = m_undecided.takeFirst();
        if (decide(m))
            return take(m.at, packet);
    }
    bool atEndChecks = false;
    for (qsizetype length = m_nextLength; length <= size; ++length) {
        while (m_crcLength < length - 2)
            m_crc = crc16_update(m_crc, quint8(m_buffer[m_crcLength++]));
        const bool atEnd = length == size;
        if (!atEnd && m_buffer[length] != '$')
            continue;
        quint16 crc = m_crc;
        for (int shift = 24; shift >= 0; shift -= 8)
            crc = crc16_update(crc, quint8(m_password >> shift));
        const bool checks = crc == quint16(quint8(m_buffer[length - 2]) << 8 | quint8(m_buffer[length - 1]));
        if (atEnd) {
            // Looked at again when more bytes come: '$' may follow then.
            m_nextLength = length;
            atEndChecks = checks;
            break;
        }
        const Mark m{length, checks};
        if (!m_undecided.isEmpty() || length + kGroupEnd > size)
            m_undecided.append(m);
        else if (decide(m))
            return take(length, packet);
    }

    // A whole packet at the end of the buffer is taken. (An inner candidate
    // whose header has not fully arrived cannot be a whole packet before it:
    // a whole packet and fewer than 15 bytes after it never add up to whole
    // records.)
    if (atEndChecks && wholeRecords(size))
        return take(size, packet);
    // A whole packet after a header settles what came before it: an odd
    // length whose CRC checks out is a packet (stray bytes before its CRC);
    // anything else can no longer become one. So do bytes that come again
    // right after themselves: the sender has repeated a packet that did not
    // check out.
    for (const Mark& m : m_headers) {
        if (packetFrom(m.at)) {
            if (m.candidate)
                return take(m.at, packet);
            return bad("packet check");
        }
        if (repeatedAt(m.at))
            return bad("packet check");
    }
    if (settled) {
        // Nothing longer is coming for now: the first packet that checks out
        // before a header, or the whole buffer with any length.
        for (const Mark& m : m_headers)
            if (m.candidate)
                return take(m.at, packet);
        if (atEndChecks)
            return take(size, packet);
    }
    if (size > m_maxBuffer)
        return bad("buffer overflow");
    // Only bytes that could still be the first part of a packet are kept.
    if (settled && m_buffer[0] != '$')
        return bad(size < kTrackerMinPacket ? "short packet" : "packet check");
    return Status::NeedMore;
}

}  // namespace corvane
