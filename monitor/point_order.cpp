#include "monitor/point_order.h"

namespace corvane {

void order_points(std::vector<TrackPoint>& recs)
{
    order_points_by(recs, [](const TrackPoint& p) -> const TrackPoint& { return p; });
}

}  // namespace corvane
