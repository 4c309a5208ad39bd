#include "monitor/point_order.h"

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

double micro(double t)
{
    return std::trunc(t * 1000000.0);
}

// The end of a record for the third step: stops and parkings carry their
// duration in lcontr; on every other record lcontr is a distance.
double microEnd(const TrackPoint& p)
{
    return p.isStandstill() ? micro(p.t + p.lcontr) : micro(p.t);
}

}  // namespace

void order_points(std::vector<TrackPoint>& recs)
{
    // 1. Newest first (a list in order already, as most are, stays as it is).
    const auto newer = [](const TrackPoint& a, const TrackPoint& b) { return a.t > b.t; };
    if (!std::is_sorted(recs.begin(), recs.end(), newer))
        std::stable_sort(recs.begin(), recs.end(), newer);

    // 2. Within a run of moments equal to 10^-6 day: rising code. Equal
    // moments are neighbours after step 1, so each run is sorted on its own.
    const size_t n = recs.size();
    for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        const double m = micro(recs[i].t);
        while (j < n && micro(recs[j].t) == m)
            ++j;
        if (j - i > 1)
            std::stable_sort(recs.begin() + qsizetype(i), recs.begin() + qsizetype(j),
                             [](const TrackPoint& a, const TrackPoint& b) { return a.message < b.message; });
        i = j;
    }

    // 3. A stop or parking moves up past the records of higher code that
    // lie before its end. Only these records can move; each goes up as far
    // as it must, which leaves no neighbour pair out of this order.
    for (size_t i = 1; i < n; ++i) {
        if (!recs[i].isStandstill())
            continue;
        size_t j = i;
        while (j > 0) {
            const TrackPoint& newer = recs[j - 1];
            const TrackPoint& cur = recs[j];
            if (micro(newer.t) < microEnd(cur) && newer.message > cur.message) {
                std::swap(recs[j - 1], recs[j]);
                --j;
            } else {
                break;
            }
        }
    }
}

}  // namespace corvane
