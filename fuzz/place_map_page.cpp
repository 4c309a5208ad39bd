// Feeds arbitrary bytes to the place search's reader of the map search page
// (remote content): it must never crash, and a fault must name itself.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "geo/place_search.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char*>(data), qsizetype(size));
    const PlaceReadResult r = readPlaceAnswer(PlaceService::MapPage, raw);
    if (!r.ok && r.error.isEmpty())
        __builtin_trap();
    return 0;
}
