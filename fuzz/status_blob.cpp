// Feeds arbitrary bytes to the reader of the object status text: it must
// never crash, a refused text must leave the state as it was, and an
// accepted one must read back from its own writing.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "data/object_blobs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    corvane::all_obj o;
    o.fuel_now1 = 12345;
    const QByteArray before = corvane::writeStatusBlob(o);
    if (!corvane::readStatusBlob(bytes, o)) {
        if (corvane::writeStatusBlob(o) != before)
            __builtin_trap();
        return 0;
    }
    const QByteArray written = corvane::writeStatusBlob(o);
    corvane::all_obj back;
    if (!corvane::readStatusBlob(written, back))
        __builtin_trap();
    const QByteArray again = corvane::writeStatusBlob(back);
    corvane::all_obj third;
    if (!corvane::readStatusBlob(again, third) || corvane::writeStatusBlob(third) != again)
        __builtin_trap();

    corvane::readDriversBlob(bytes);
    return 0;
}
