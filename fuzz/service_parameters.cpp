// The object parameters (command 33, 0x10) on any bytes: as a whole reply
// and behind a frame head; the fields read fit in the reply, K <= 2 keeps
// the defaults.
#include <QByteArray>
#include <cstdint>

#include "intake/service_replies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace corvane;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    ServiceParameters p;
    parse_parameters(bytes, &p);
    const QByteArray reply = QByteArray("$\x01\x00\x00\x21\x00\x00", 7) + bytes;
    ServiceParameters q;
    if (parse_parameters(reply, &q)) {
        if (q.drivers.size() + q.options.size() > bytes.size())
            __builtin_trap();
        if (!q.full && (q.maxfuel != 4096 || q.maxspeed != 200 || !q.options.isEmpty()))
            __builtin_trap();
    }
    return 0;
}
