#pragma once
// The order in which the missing tiles of a redraw are fetched: nearest the
// centre cell of the visible grid first, so that the view fills from its
// middle outwards.
#include "map/tile_cache.h"

namespace corvane {

// Sorts the queue by the Euclidean distance of each job's (column, row) from
// the centre cell (columns/2, rows/2), both cut to whole numbers. The sort
// is stable: jobs at equal distance keep their queueing order.
void order_tile_queue(TileQueue& queue, int columns, int rows);

}  // namespace corvane
