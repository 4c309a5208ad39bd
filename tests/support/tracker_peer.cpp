/*
 * Plays a tracking device towards a server on loopback. The free functions turn plain records into
 * packet bytes: a 20-byte header, the scrambled records, and a CRC that also covers a password.
 * packet_with_false_end starts from such a packet and patches it. TrackerPeer carries the bytes
 * over one blocking socket: setSource takes effect at the next connectTo, which must succeed
 * before anything is sent or read. Connecting and reading work against deadlines taken from the
 * steady clock.
 */
#include "tracker_peer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "shell/codings.h"
#include "shell/daycount.h"
#include "shell/settings.h"

namespace corvane::test {

namespace {

void put_password(QByteArray& b, quint32 pw)
{
    b.append(char(pw >> 24));
    b.append(char(pw >> 16));
    b.append(char(pw >> 8));
    b.append(char(pw));
}

// The password is appended, high byte first, to a copy only: it enters the CRC but is not part of
// the bytes sent.
quint16 keyed_crc(const QByteArray& data, quint32 pw)
{
    QByteArray b = data;
    put_password(b, pw);
    return calc_crc16(b);
}

quint32 builtin_password() { return QByteArray(kDefaultDevicePassword).toUInt(); }

qint64 now_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Byte order is mixed: the group id goes low byte first, while device, packet number and CRC go
// high byte first.
QByteArray build_tracker_packet(const TrackerPacketFields& fields, const std::vector<DeviceRecordBytes>& plainRecords)
{
    QByteArray p(20, '\0');
    p[0] = '$';
    p[1] = char(fields.kind);
    for (int i = 2; i <= 10; ++i)
        p[i] = char(0xA0 + i);  // not read by the server
    p[11] = char(fields.groupId);
    p[12] = char(fields.groupId >> 8);
    p[13] = char(fields.groupId >> 16);
    p[14] = char(fields.groupId >> 24);
    p[15] = char(fields.device >> 8);
    p[16] = char(fields.device);
    p[17] = char(fields.packetNo >> 8);
    p[18] = char(fields.packetNo);
    // The count is a single byte, so a packet can state at most 255 records.
    p[19] = char(plainRecords.size());
    std::uint8_t selector = fields.firstSelector;
    for (DeviceRecordBytes r : plainRecords) {
        // Byte 14 of the plain record is overwritten by the selector, which steps by 29 modulo
        // 256: from 0x3c (60) record 1 gets 89, and record 7 gets 263 - 256 = 7.
        r[14] = selector;
        selector = std::uint8_t(selector + 29);
        // Scrambling is an XOR with a key picked by the selector, so the descrambling function
        // also scrambles.
        const DeviceRecordBytes s = descramble_record(r);
        p.append(reinterpret_cast<const char*>(s.data()), 17);
    }
    p.append(fields.strayBeforeCrc);
    const quint16 crc = keyed_crc(p, fields.password ? fields.password : builtin_password());
    p.append(char(crc >> 8));
    p.append(char(crc));
    return p;
}

// Nine bytes, with the CRC keyed by the built-in password even if the packet itself used another
// one.
QByteArray expected_tracker_reply(quint16 device, quint16 packetNo)
{
    QByteArray r;
    r.append('$');
    r.append(char(3));
    r.append(char(4));
    r.append(char(device >> 8));
    r.append(char(device));
    r.append(char(packetNo >> 8));
    r.append(char(packetNo));
    const quint16 crc = keyed_crc(r, builtin_password());
    r.append(char(crc >> 8));
    r.append(char(crc));
    return r;
}

// The month is split over the top two bits of bytes 2 and 3: November (11) gives 11 >> 2 = 2 in
// the minutes byte and 11 & 3 = 3 in the seconds byte. Bit 5 of byte 0 marks record type 1. Bytes
// 14 to 16 stay zero here.
DeviceRecordBytes position_record(double t, int salt, bool starter)
{
    int y, mo, d, h, mi, s, ms;
    DecodeDate(t, y, mo, d);
    DecodeTime(t, h, mi, s, ms);
    DeviceRecordBytes r{};
    r[0] = std::uint8_t(d | 1 << 5);
    r[1] = std::uint8_t(h);
    r[2] = std::uint8_t(mi | (mo >> 2) << 6);
    r[3] = std::uint8_t(s | (mo & 3) << 6);
    r[4] = std::uint8_t(y - 2000);
    // Clearing the sign bit keeps the remainders below from going negative for a negative salt.
    const int u = salt & 0x7fffffff;
    r[5] = std::uint8_t(40 + u % 30) | 0x80;          // latitude degrees, satellite class bit 2
    r[6] = std::uint8_t((u / 30) % 60) | 0x40;        // minutes, class bit 0: class 5
    r[7] = std::uint8_t((u / 1800) % 100);            // hundredths
    r[8] = std::uint8_t(20 + (u / 7) % 100);          // longitude degrees
    r[9] = std::uint8_t((u / 11) % 60) | (starter ? 0x40 : 0);
    r[10] = std::uint8_t((u / 13) % 100);
    r[11] = std::uint8_t(u % 120);                    // speed
    r[12] = 0;
    r[13] = std::uint8_t(u % 251);                    // height
    return r;
}

// The order of the steps matters: build the packet, drop its CRC, plant the inner CRC and the '$',
// adjust the bytes after them, and only then compute the outer CRC over the final bytes.
PacketWithFalseEnd packet_with_false_end(TrackerPacketFields fields, int records, double t, FalseEnd kind)
{
    const quint32 pw = fields.password ? fields.password : builtin_password();
    std::vector<DeviceRecordBytes> plain;
    for (int i = 0; i < records; ++i)
        plain.push_back(position_record(t + i / 86400.0, 7 * i + 3));
    // With 4 records k is 1 and record k starts at 20 + 17 = 37, so the false end lies at 50 for
    // the odd kinds and at 54 for WholeBeforeOther. Record k+1 must exist, as the bytes after the
    // '$' reach into it.
    const int k = records / 2 - 1;  // the record that holds the false end
    const qsizetype recK = 20 + 17 * qsizetype(k);
    PacketWithFalseEnd out;
    out.records = records;
    if (kind == FalseEnd::WholeBeforeOther) {
        // The false end falls between records k and k+1: the '$' is byte 0
        // of record k+1 as sent. Choose its scrambling selector so that the
        // plain byte under that '$' is a position record of a valid day.
        int selector = 1;
        std::uint8_t first = 0;
        for (; selector < 256; ++selector) {
            first = std::uint8_t('$' ^ record_key(std::uint8_t(selector))[0]);
            // Days up to 28 exist in every month, so the record's own month can stay as it is.
            const int type = (first >> 5) & 3, day = first & 0x1f;
            if ((type == 1 || type == 3) && day >= 1 && day <= 28)
                break;
        }
        DeviceRecordBytes& r = plain[size_t(k + 1)];
        r[0] = first;
        r[4] = 24;  // 2024: every day of a month before now
        // Steps back so that the builder arrives at the chosen selector: for selector 1 and k = 1,
        // 1 - 58 wraps to 199, then 228, then 257, which is 1 again.
        fields.firstSelector = std::uint8_t(selector - 29 * (k + 1));
        out.innerEnd = recK + 17;
    } else {
        // Inside record k: its speed and height bytes become the CRC and the '$'.
        out.innerEnd = recK + 13;
    }
    QByteArray p = build_tracker_packet(fields, plain);
    p.chop(2);
    const qsizetype e = out.innerEnd;
    // Uses the packet's own password, so the first e bytes pass the same CRC check as the whole
    // packet.
    const quint16 inner = keyed_crc(p.left(e - 2), pw);
    p[e - 2] = char(inner >> 8);
    p[e - 1] = char(inner);
    p[e] = '$';
    // Tells whether the bytes after the '$' happen to match the group id at the offsets a real
    // header has, 11 to 14. The kinds without a header must not match, so one bit is flipped below
    // in that case.
    const bool header = p[e + 11] == char(fields.groupId) && p[e + 12] == char(fields.groupId >> 8)
        && p[e + 13] == char(fields.groupId >> 16) && p[e + 14] == char(fields.groupId >> 24);
    if (kind == FalseEnd::OddBeforeHeader) {
        // Record k+1's longitude bytes, as sent, carry the group id.
        for (int i = 0; i < 4; ++i)
            p[e + 11 + i] = char(fields.groupId >> (8 * i));
    } else if (header) {
        p[e + 12] = char(p[e + 12] ^ 0x10);  // a free byte of record k+1
    }
    const quint16 crc = keyed_crc(p, pw);
    p.append(char(crc >> 8));
    p.append(char(crc));
    out.bytes = p;
    return out;
}

TrackerPeer::~TrackerPeer() { close(); }

// Text that is not an IPv4 address resets the source to 0, and the system then chooses it.
void TrackerPeer::setSource(const char* ipv4)
{
    in_addr a{};
    m_source = ::inet_pton(AF_INET, ipv4, &a) == 1 ? a.s_addr : 0;
}

// On failure the descriptor may still be open; connectTo closes it.
bool TrackerPeer::openSocket(int timeoutMs)
{
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_fd < 0)
        return false;
    // Without this, small writes could be held back and merged, and the pieces of sendSplit would
    // not leave separately.
    int one = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // A connect blocks no longer than this (a listener that takes nothing).
    timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    if (m_source != 0) {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = m_source;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0)
            return false;
    }
    return true;
}

// Drops any earlier connection first. A refused attempt is repeated every 20 ms until the
// deadline; EINPROGRESS means the send timeout ran out during the connect, which ends the
// attempts.
bool TrackerPeer::connectTo(quint16 port, int timeoutMs)
{
    close();
    if (!openSocket(timeoutMs)) {
        close();
        return false;
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const qint64 deadline = now_ms() + timeoutMs;
    while (::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (errno == EINTR)
            continue;
        if (now_ms() > deadline || errno == EINPROGRESS || errno == EAGAIN) {
            close();
            return false;
        }
        // Refused (a listener being restarted): try again on a new socket.
        ::close(m_fd);
        m_fd = -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!openSocket(timeoutMs)) {
            close();
            return false;
        }
    }
    // A zero time removes the timeout, so later sends block as long as they need.
    timeval none{0, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &none, sizeof none);
    return true;
}

void TrackerPeer::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Marks the peer unconnected, so that a second close does nothing.
    m_fd = -1;
}

// Repeats after partial writes until all is handed over. MSG_NOSIGNAL turns a write to a closed
// connection into a false result instead of a SIGPIPE that would end the test program.
bool TrackerPeer::send(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(m_fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return true;
}

// Cuts that would give an empty piece are skipped: 10 bytes with cuts 4, 4, 12 go out as 4 bytes,
// a pause, then 6.
bool TrackerPeer::sendSplit(const QByteArray& bytes, const std::vector<qsizetype>& cuts, int pauseMs)
{
    qsizetype from = 0;
    for (qsizetype cut : cuts) {
        if (cut <= from || cut >= bytes.size())
            continue;
        if (!send(bytes.mid(from, cut - from)))
            return false;
        from = cut;
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
    return send(bytes.mid(from));
}

// The timeout covers the whole read, not each chunk. On any result but Ok, *out keeps the bytes
// received so far.
TrackerPeer::ReadResult TrackerPeer::read(qsizetype n, QByteArray* out, int timeoutMs)
{
    out->clear();
    const qint64 deadline = now_ms() + timeoutMs;
    char buf[512];
    while (out->size() < n) {
        const qint64 left = deadline - now_ms();
        if (left <= 0)
            return ReadResult::Timeout;
        pollfd p{m_fd, POLLIN, 0};
        const int r = ::poll(&p, 1, int(left));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return r == 0 ? ReadResult::Timeout : ReadResult::Error;
        // Never asks for more than is still missing, so bytes of a following reply stay in the
        // socket for the next read.
        const ssize_t got = ::recv(m_fd, buf, size_t(std::min<qsizetype>(n - out->size(), sizeof buf)), 0);
        if (got == 0)
            return ReadResult::Closed;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno == ECONNRESET ? ReadResult::Closed : ReadResult::Error;
        }
        out->append(buf, got);
    }
    return ReadResult::Ok;
}

// Closed is the result hoped for; a byte that arrives first counts as Error.
TrackerPeer::ReadResult TrackerPeer::waitClosed(int timeoutMs, QByteArray* unexpected)
{
    QByteArray got;
    const ReadResult r = read(1, &got, timeoutMs);
    if (unexpected)
        *unexpected = got;
    if (r == ReadResult::Ok)
        return ReadResult::Error;  // the server sent something
    return r;
}

}  // namespace corvane::test
