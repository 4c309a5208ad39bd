// Feeds arbitrary bytes to the KML import's reader (a file the user picks,
// from anywhere): it must never crash, a refusal names itself and keeps
// nothing, and a tree it keeps is no deeper than its limit allows, with
// every node once in its order.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "geo/kml_import.h"
#include "geo/kml_reader.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char*>(data), qsizetype(size));
    KmlTree tree;
    if (!tree.read(raw)) {
        if (tree.error().isEmpty() || !tree.isEmpty() || tree.points() != 0)
            __builtin_trap();
        return 0;
    }
    const std::vector<int> order = tree.order();
    if (int(order.size()) != tree.size())
        __builtin_trap();
    std::vector<bool> seen(order.size(), false);
    for (int n : order) {
        if (n < 0 || n >= tree.size() || seen[size_t(n)])
            __builtin_trap();
        seen[size_t(n)] = true;
        // Below kml every element is at most kKmlMaxDepth deep; a text or
        // coordinate node sits one level below its element.
        int depth = 0;
        for (int a = n; a >= 0; a = tree.node(a).parent)
            if (++depth > kKmlMaxDepth + 1)
                __builtin_trap();
    }
    for (const KmlPlacemark& p : kmlPlacemarks(tree))
        if (p.name.isEmpty() || p.group.isEmpty())
            __builtin_trap();
    return 0;
}
