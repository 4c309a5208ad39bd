// Feeds arbitrary bytes to the people's-map tile reader (remote content):
// it must never crash, and every object it makes has a finite point list
// and a type from 0 to 3.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include <cmath>

#include "geo/people_map_reader.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char*>(data), qsizetype(size));
    wiki_kml_p list;
    const OverlayReadResult r = parse_yandex_bytes(raw, {}, list);
    if (!r.ok && r.error.isEmpty())
        __builtin_trap();
    for (const wik& w : list) {
        if (w.type > 3)
            __builtin_trap();
        for (const QPointF& p : w.points)
            if (std::isnan(p.x()) || std::isnan(p.y()))
                __builtin_trap();
    }
    return 0;
}
