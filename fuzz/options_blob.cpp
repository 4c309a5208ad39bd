// Feeds arbitrary bytes to the reader of the object options text: it must
// never crash, a refused text must leave the target as it was, and what it
// reads must give the same text when written, read and written again.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "data/object_options_blob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    corvane::ObjectOptions o;
    const QByteArray before = corvane::writeObjectOptions(o);
    const corvane::OptionsReadResult r = corvane::readObjectOptions(bytes, o);
    const QByteArray written = corvane::writeObjectOptions(o);
    if (!r.ok) {
        if (written != before || r.error.isEmpty())
            __builtin_trap();
        return 0;
    }
    if (r.items < 0 || r.items > 20 || (r.oldLayout && r.items != 9))
        __builtin_trap();

    corvane::ObjectOptions again;
    const corvane::OptionsReadResult r2 = corvane::readObjectOptions(written, again);
    if (!r2.ok || r2.items != 20)
        __builtin_trap();
    corvane::ObjectOptions third;
    const QByteArray rewritten = corvane::writeObjectOptions(again);
    if (!corvane::readObjectOptions(rewritten, third).ok || corvane::writeObjectOptions(third) != rewritten)
        __builtin_trap();
    return 0;
}
