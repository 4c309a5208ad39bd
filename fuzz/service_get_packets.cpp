// split_get_packets on any bytes: the packets are pieces of the reply in
// order, each beginning with "$GET", together the reply from its first
// mark on; every piece but the last ends with a frame CRC that checks.
#include <QByteArray>
#include <cstdint>

#include "intake/service_replies.h"
#include "shell/codings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace corvane;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QVector<QByteArray> packets = split_get_packets(bytes);
    const qsizetype first = bytes.indexOf("$GET");
    if (first < 0) {
        if (!packets.isEmpty())
            __builtin_trap();
        return 0;
    }
    QByteArray joined;
    for (qsizetype i = 0; i < packets.size(); ++i) {
        const QByteArray& p = packets[i];
        if (!p.startsWith("$GET"))
            __builtin_trap();
        if (i + 1 < packets.size()
            && (p.size() < 6 || calc_crc16(p.constData(), p.size() - 2) != be16_at(p, p.size() - 2)))
            __builtin_trap();
        const GetPacket g = read_get_packet(p);
        if (g.device.size() > p.size())
            __builtin_trap();
        joined += p;
    }
    if (joined != bytes.mid(first) || count_get_packets(bytes) != packets.size())
        __builtin_trap();
    return 0;
}
