// The generation-1 reply path on any bytes: the frame measure, the zlib
// inflate with the "$GET" cut, and the device-packet check.
#include <QByteArray>
#include <cstdint>

#include "intake/service_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace corvane;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    qsizetype frame = 0;
    if (service_reply_shape(bytes, &frame) == ReplyShape::Complete && (frame < 0 || frame > bytes.size()))
        __builtin_trap();
    QByteArray text;
    if (inflate_reply(bytes, &text) == InflateResult::Done) {
        const QByteArray cut = cut_get_reply(text);
        if (cut.size() > text.size())
            __builtin_trap();
    }
    valid_packet(bytes, 470913);
    oki(bytes);
    return 0;
}
