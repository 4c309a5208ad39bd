// The generation-1 reply path on any bytes: the frame measure, the zlib
// inflate with the "$GET" cut, and the device-packet check. The input is
// also compressed and fed back whole and cut short, so the inflate's
// complete and incomplete paths run on real streams.
#include <QByteArray>
#include <cstdint>
#include <zlib.h>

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

    uLongf zsize = compressBound(uLong(size));
    QByteArray z(qsizetype(zsize), '\0');
    if (compress(reinterpret_cast<Bytef*>(z.data()), &zsize, data, uLong(size)) != Z_OK)
        return 0;
    z.resize(qsizetype(zsize));
    QByteArray back;
    if (inflate_reply(z, &back) != InflateResult::Done || back != bytes)
        __builtin_trap();
    if (inflate_reply(z.left(z.size() - 1 - qsizetype(size % 7)), &back) == InflateResult::Done)
        __builtin_trap();
    return 0;
}
