/*
 * Checks and reads device packets and builds their replies, with no state but a constant table.
 * Both directions share tracker_crc, which runs crc16_update over the bytes and then the password,
 * so the key itself is not sent.
 */
#include "intake/tracker_packet.h"

#include "shell/numtext.h"
#include "shell/settings.h"

namespace corvane {

quint32 default_device_password() { return quint32(QByteArray(kDefaultDevicePassword).toUInt()); }

quint32 tracker_device_password(const QString& setting)
{
    bool ok = false;
    const qint64 v = parseInt(setting, &ok);
    // Signed and unsigned 32-bit values both pass: -1 becomes key 4294967295, while 4294967296
    // falls back to the built-in password.
    if (!ok || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<quint32>::max())
        return default_device_password();
    return quint32(v);
}

namespace {

// The register after shifting each possible top byte through eight steps.
struct Crc16Table {
    quint16 v[256];
    constexpr Crc16Table() : v()
    {
        for (int b = 0; b < 256; ++b) {
            quint16 crc = quint16(b << 8);
            // For b = 1, seven shifts take 0x0100 to 0x8000; the eighth pushes the top bit out and
            // leaves 0x1021.
            for (int i = 0; i < 8; ++i)
                crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
            v[b] = crc;
        }
    }
};
constexpr Crc16Table kCrc16Table;

}  // namespace

quint16 crc16_update(quint16 crc, quint8 byte)
{
    return quint16((crc << 8) ^ kCrc16Table.v[(crc >> 8) ^ byte]);
}

quint16 tracker_crc(const char* data, qsizetype size, quint32 password)
{
    quint16 crc = 0;
    for (qsizetype i = 0; i < size; ++i)
        crc = crc16_update(crc, quint8(data[i]));
    for (int shift = 24; shift >= 0; shift -= 8)
        crc = crc16_update(crc, quint8(password >> shift));
    return crc;
}

TrackerHeader tracker_header(const QByteArray& p)
{
    TrackerHeader h;
    if (p.size() < kTrackerMinPacket)
        return h;
    // Without the quint8 step a byte from 0x80 up could be sign-extended and overwrite the higher
    // bytes in the ORs below.
    auto b = [&](int i) { return quint32(quint8(p[i])); };
    h.kind = int(b(1));
    h.groupId = qint32(b(11) | b(12) << 8 | b(13) << 16 | b(14) << 24);
    h.device = quint16(b(15) << 8 | b(16));
    h.packetNo = quint16(b(17) << 8 | b(18));
    // Division drops a partial record: 39 to 55 bytes give 1, 56 give 2.
    h.recordCount = int((p.size() - kTrackerMinPacket) / kTrackerRecordSize);
    return h;
}

TrackerCheck check_tracker_packet(const QByteArray& p, quint32 password, qint32 groupId)
{
    const qsizetype L = p.size();
    if (L < kTrackerMinPacket)
        return TrackerCheck::TooShort;
    const quint16 stored = quint16(quint8(p[L - 2]) << 8 | quint8(p[L - 1]));
    if (tracker_crc(p.constData(), L - 2, password) != stored)
        return TrackerCheck::BadCrc;
    // The group is compared only after the CRC holds, so a damaged packet reports BadCrc.
    if (tracker_header(p).groupId != groupId)
        return TrackerCheck::BadGroup;
    return TrackerCheck::Ok;
}

QByteArray tracker_reply(quint16 device, quint16 packetNo)
{
    QByteArray r(kTrackerReplySize, '\0');
    r[0] = '$';
    r[1] = 3;
    r[2] = 4;
    r[3] = char(device >> 8);
    r[4] = char(device);
    r[5] = char(packetNo >> 8);
    r[6] = char(packetNo);
    // Covers the seven bytes set above, so it must follow them.
    const quint16 crc = tracker_crc(r.constData(), 7, default_device_password());
    r[7] = char(crc >> 8);
    r[8] = char(crc);
    return r;
}

}  // namespace corvane
