// Feeds arbitrary texts and bytes to the decoding side of the settings
// codec: decbytes, dernds and the full value decoder must either decode or
// refuse, never crash; whatever decodes must survive a fresh encoding; and a
// stored text read into any catalogue row either fits the row or leaves the
// value as it was.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "shell/settings_catalogue.h"
#include "shell/settings_codec.h"
#include "shell/settings_values.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char*>(data), qsizetype(size));

    // The hexadecimal layer, on the bytes read as Latin-1 and as UTF-16.
    const QString latin = QString::fromLatin1(raw);
    const QString wide = QString::fromUtf16(reinterpret_cast<const char16_t*>(data),
                                            qsizetype(size / 2));
    for (const QString& text : {latin, wide}) {
        const std::optional<QByteArray> bytes = decbytes(text);
        if (bytes) {
            if (bytes->size() != text.size() / 2)
                __builtin_trap();
            if (encbytes(*bytes) != text.left(bytes->size() * 2).toUpper())
                __builtin_trap();
        }
        const std::optional<QString> value = decodeValue(text);
        if (value && !value->contains(QChar(0xFFFD)) && decodeValue(encodeValue(*value)) != value)
            __builtin_trap();
    }

    // The padded form without the hexadecimal layer.
    const std::optional<QByteArray> inner = dernds(raw);
    if (inner) {
        if (inner->size() > raw.size() - 4)
            __builtin_trap();
        if (dernds(rnds(*inner)) != inner)
            __builtin_trap();
    }
    (void)unscrambleValue(raw);

    // A decoded text into the row chosen by the first byte.
    if (size > 0) {
        const SettingEntry& e = settingsCatalogue()[data[0] % kSettingsRowCount];
        Settings s;
        const QString before = settingText(s, e);
        const QString text = QString::fromLatin1(raw.mid(1));
        if (!setSettingText(s, e, text) && settingText(s, e) != before)
            __builtin_trap();
    }
    return 0;
}
