// Feeds arbitrary bytes to the photo-list reader of the photo overlay
// (remote content): it must never crash, a fault must name itself, and no
// two points it keeps share position and name.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QSet>

#include <cmath>

#include "geo/photo_reader.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char*>(data), qsizetype(size));
    std::vector<pano> list;
    const PhotoReadResult r = parse_klm_bytes(raw, list);
    if ((!r.ok && r.error.isEmpty()) || r.added != int(list.size()))
        __builtin_trap();
    QSet<QString> keys;
    for (const pano& p : list) {
        if (std::isnan(p.lon) || std::isnan(p.lat))
            __builtin_trap();
        const QString k = QString::number(p.lon, 'g', 17) + u'|' + QString::number(p.lat, 'g', 17) + u'|' + p.name;
        if (keys.contains(k))
            __builtin_trap();
        keys.insert(k);
    }
    // Reading the same text again adds nothing.
    if (parse_klm_bytes(raw, list).added != 0)
        __builtin_trap();
    return 0;
}
