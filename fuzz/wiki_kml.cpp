// Feeds arbitrary bytes to the Wikimapia tile reader (remote content): it
// must never crash, and it keeps no vertex of 255 or more.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "geo/wiki_reader.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char*>(data), qsizetype(size));
    wiki_kml_p list;
    const OverlayReadResult r = parse_wiki_bytes(raw, {}, list);
    if (!r.ok && r.error.isEmpty())
        __builtin_trap();
    for (const wik& w : list)
        for (const QPointF& p : w.points)
            if (!(p.x() < 255) || !(p.y() < 255))
                __builtin_trap();
    return 0;
}
