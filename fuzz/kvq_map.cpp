// Feeds arbitrary bytes to the map-file reader, both as a whole archive and
// as the text of its entry: it must never crash, a text it accepts must
// hold only values in their ranges, and writing what it read must read back
// to the same map.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>

#include <cmath>

#include "geo/kvq_file.h"

using namespace corvane;

namespace {

void checkText(const QByteArray& text)
{
    KvqMap map;
    QString error;
    if (!parseKvqText(text, map, &error)) {
        if (!map.groups.empty() || error.isEmpty())
            __builtin_trap();
        return;
    }
    for (const KvqGroup& g : map.groups)
        for (const Primitive& p : g.primitives) {
            if (p.object_type > 3)
                __builtin_trap();
            for (const LonLatPoint& v : p.vertices)
                if (!std::isfinite(v.lon) || !std::isfinite(v.lat))
                    __builtin_trap();
        }
    KvqMap again;
    if (!parseKvqText(writeKvqText(map), again, &error) || again.primitiveCount() != map.primitiveCount() ||
        again.vertexCount() != map.vertexCount() || again.groups.size() != map.groups.size())
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char*>(data), qsizetype(size));
    checkText(raw);
    QByteArray text;
    QString error;
    if (kvqEntryText(raw, QStringLiteral("map.kvq"), text, &error))
        checkText(text);
    return 0;
}
