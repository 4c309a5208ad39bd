// Feeds arbitrary files to the params.cip reader, in the current format (the
// input behind a "v 2.0" line) and as the earlier enciphered format (the
// input as it is): the reader must always give seven values, never crash,
// and the earlier format's decipher must keep the file's length. Values
// written back are read back unchanged.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "shell/cp1251.h"
#include "shell/legacy_cipher.h"
#include "shell/params_file.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char*>(data), qsizetype(size));
    const ConnectionValues defaults = defaultConnectionValues(false);

    const ParamsRead asIs = parseParamsFile(raw, defaults);
    if (asIs.problems.size() > 7)
        __builtin_trap();
    if (asIs.source == ParamsRead::Source::LegacyDefaults && asIs.values != defaults)
        __builtin_trap();

    const ParamsRead current = parseParamsFile("v 2.0\r\n" + raw, defaults);
    if (current.source != ParamsRead::Source::File || current.problems.size() > 7)
        __builtin_trap();

    static const LegacyCipher cipher;
    if (cipher.decipher(raw).size() != raw.size())
        __builtin_trap();

    // Seven values cut from the input survive a write and a read.
    const QList<QByteArray> parts = raw.split('\n');
    ConnectionValues v;
    QString* texts[] = {&v.host, &v.user, &v.password, &v.port, &v.name, &v.lastUser};
    for (int i = 0; i < 6; ++i)
        *texts[i] = fromCp1251(toCp1251(fromCp1251(parts.value(i))));
    v.embedded = size % 2 == 0;
    if (parseParamsFile(paramsFileBytes(v), defaults).values != v)
        __builtin_trap();
    return 0;
}
