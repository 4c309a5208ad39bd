/*
 * Sorts a list of record numbers first, then moves the records to match the finished order.
 */
#include "monitor/point_order.h"

#include <numeric>

namespace corvane {

void order_points(std::vector<TrackPoint>& recs)
{
    std::vector<quint32> order(recs.size());
    std::iota(order.begin(), order.end(), quint32(0));
    order_points_by(order, [&recs](quint32 i) -> const TrackPoint& { return recs[i]; });
    apply_order(recs, order);
}

}  // namespace corvane
