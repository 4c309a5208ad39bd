// split_v5_reply on any bytes: every record lies inside the reply, a
// 16-byte record comes back as "$", 1 and its 16 bytes.
#include <QByteArray>
#include <cstdint>

#include "intake/service_replies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace corvane;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const V5Records r = split_v5_reply(bytes);
    qsizetype total = 0;
    for (const V5Record& rec : r.records) {
        const qsizetype data = rec.packet.size() == 18 && rec.packet.startsWith(QByteArray("$\x01", 2))
                                   ? 16
                                   : rec.packet.size();
        total += 6 + data;
    }
    if (total > qMax<qsizetype>(0, bytes.size() - 12))
        __builtin_trap();
    return 0;
}
