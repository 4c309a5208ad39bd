#pragma once
// The order of a selection's records (and of the track drawing's working
// copies): newest first; records whose moments agree to 10^-6 day by rising
// message code, so device messages come before the position of the same
// moment; and a stop or parking record (253, 254) moved up past the records
// of higher code that lie before its end (its start plus its duration).
#include "monitor/gps_point.h"

#include <vector>

namespace corvane {

void order_points(std::vector<TrackPoint>& records);
inline void order_points(TrackPoints& points)
{
    order_points(points.records());
}

}  // namespace corvane
