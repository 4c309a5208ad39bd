#include "map/tile_queue_order.h"

#include <algorithm>

namespace corvane {

void order_tile_queue(TileQueue& queue, int columns, int rows)
{
    const qint64 cx = columns / 2;
    const qint64 cy = rows / 2;
    // Squared distances compare exactly where square roots might not.
    auto distance = [cx, cy](const blk& b) {
        const qint64 dx = b.column - cx;
        const qint64 dy = b.row - cy;
        return dx * dx + dy * dy;
    };
    std::stable_sort(queue.begin(), queue.end(), [&](const blk& a, const blk& b) {
        return distance(a) < distance(b);
    });
}

}  // namespace corvane
