// Feeds arbitrary bytes to the calibration file reader: it must never
// crash, and whatever corners it takes must come back from a file written
// with them.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>

#include <cmath>

#include "map/ozi_map_file.h"

using namespace corvane;

// Parses the input as a calibration text, checks what must hold for any bytes, then writes corners
// 0 and 2 into a new text and parses that too. A broken rule traps, which the fuzzer records as a
// crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char*>(data), qsizetype(size));
    const MapFileText t = parseMapFileText(raw);
    if (!t.header && (!t.imageLine.isEmpty() || t.corners.cornerSet(0)))
        __builtin_trap();
    // Set or not, all four corners must hold finite numbers.
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(t.corners.lon[i]) || !std::isfinite(t.corners.lat[i]))
            __builtin_trap();
    mapImageFileName(t.imageLine);
    // The round trip needs both corners set, with each value below 1e6 in size; 1e6 itself skips
    // it.
    if (t.corners.cornerSet(0) && t.corners.cornerSet(2) && std::fabs(t.corners.lon[0]) < 1e6
        && std::fabs(t.corners.lat[0]) < 1e6 && std::fabs(t.corners.lon[2]) < 1e6
        && std::fabs(t.corners.lat[2]) < 1e6) {
        MapFileCorners c;
        c.imageName = QStringLiteral("a.jpg");
        c.width = 256;
        c.height = 256;
        c.lon1 = t.corners.lon[0];
        c.lat1 = t.corners.lat[0];
        c.lon2 = t.corners.lon[2];
        c.lat2 = t.corners.lat[2];
        const MapFileText back = parseMapFileText(mapFileBytes(c));
        // This asks only that both corners are set again, without comparing their values.
        if (!back.header || !back.corners.cornerSet(0) || !back.corners.cornerSet(2))
            __builtin_trap();
    }
    return 0;
}
