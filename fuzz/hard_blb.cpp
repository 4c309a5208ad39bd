// Feeds arbitrary bytes to the hard.blb reader: it must never crash, and
// what it reads must survive writing and reading again unchanged once the
// writer has cut the texts to the limits of the format.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "data/device_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    corvane::hrd h;
    corvane::load_hard_blb(bytes, h);
    for (const corvane::phone& p : h.gpr.phones)
        if (p.number.size() > corvane::phone::kPhoneLength)
            __builtin_trap();

    corvane::hrd once;
    corvane::load_hard_blb(corvane::create_hard_file(h), once);
    corvane::hrd twice;
    const qint32 id = corvane::load_hard_blb(corvane::create_hard_file(once), twice);
    if (!(once == twice))
        __builtin_trap();
    if (id != once.block[3] + 256 * once.block[4])
        __builtin_trap();
    return 0;
}
