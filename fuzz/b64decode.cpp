// Feeds arbitrary text to the Base64 decoder: it must either decode or throw
// ConvertError, never crash, and its output must match the input's size.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "shell/codings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = QString::fromLatin1(raw);
    try {
        const QByteArray bytes = corvane::B64Decode(text);
        QString stripped = text;
        stripped.remove(QLatin1Char('\r'));
        stripped.remove(QLatin1Char('\n'));
        const qsizetype groups = stripped.size() / 4;
        if (bytes.size() > groups * 3 || bytes.size() < groups * 3 - 2)
            __builtin_trap();
    } catch (const corvane::ConvertError&) {
    }
    // Whatever the bytes, encoding and decoding gives them back.
    if (corvane::B64Decode(corvane::B64Encode(raw)) != raw)
        __builtin_trap();
    return 0;
}
