// The generation-1 object record on any bytes: as a whole reply and behind
// a 12-byte reply head; a record read whole fits in the reply.
#include <QByteArray>
#include <cstdint>

#include "intake/service_replies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace corvane;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    ServiceObjectV1 o;
    parse_object_v1(bytes, &o);
    const QByteArray reply = QByteArray("$GET\0\0\0\1\0\0\0\1", 12) + bytes;
    if (parse_object_v1(reply, &o)) {
        const qsizetype used = 1 + 2 + 1 + 4 + 2 + 2 + 8 + 2 + o.drivers.size() + o.options.size();
        if (o.drivers.size() > bytes.size() || o.options.size() > bytes.size() || used > bytes.size())
            __builtin_trap();
    }
    return 0;
}
