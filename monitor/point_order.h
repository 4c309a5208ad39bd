#pragma once
// The order of a selection's records (and of the track drawing's working
// copies): newest first; records whose moments agree to 10^-6 day by rising
// message code, so device messages come before the position of the same
// moment; and a stop or parking record (253, 254) moved up past the records
// of higher code that lie before its end (its start plus its duration).
#include "monitor/gps_point.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace corvane {

namespace point_order_detail {

inline double micro(double t)
{
    return std::trunc(t * 1000000.0);
}

// The end of a record for the third step: stops and parkings carry their
// duration in lcontr; on every other record lcontr is a distance.
inline double microEnd(const TrackPoint& p)
{
    return p.isStandstill() ? micro(p.t + p.lcontr) : micro(p.t);
}

}  // namespace point_order_detail

// The same order for items that each stand for a record, at(item): the
// records themselves, or their numbers in a list that stays as it is.
template <typename Item, typename At>
void order_points_by(std::vector<Item>& recs, const At& at)
{
    // 1. Newest first (a list in order already, as most are, stays as it is).
    const auto newer = [&at](const Item& a, const Item& b) { return at(a).t > at(b).t; };
    if (!std::is_sorted(recs.begin(), recs.end(), newer))
        std::stable_sort(recs.begin(), recs.end(), newer);

    // 2. Within a run of moments equal to 10^-6 day: rising code. Equal
    // moments are neighbours after step 1, so each run is sorted on its own.
    const size_t n = recs.size();
    for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        const double m = point_order_detail::micro(at(recs[i]).t);
        while (j < n && point_order_detail::micro(at(recs[j]).t) == m)
            ++j;
        if (j - i > 1)
            std::stable_sort(recs.begin() + qsizetype(i), recs.begin() + qsizetype(j),
                             [&at](const Item& a, const Item& b) { return at(a).message < at(b).message; });
        i = j;
    }

    // 3. A stop or parking moves up past the records of higher code that
    // lie before its end. Only these records can move; each goes up as far
    // as it must, which leaves no neighbour pair out of this order.
    for (size_t i = 1; i < n; ++i) {
        if (!at(recs[i]).isStandstill())
            continue;
        size_t j = i;
        while (j > 0) {
            const TrackPoint& newer = at(recs[j - 1]);
            const TrackPoint& cur = at(recs[j]);
            if (point_order_detail::micro(newer.t) < point_order_detail::microEnd(cur) && newer.message > cur.message) {
                std::swap(recs[j - 1], recs[j]);
                --j;
            } else {
                break;
            }
        }
    }
}

// Puts the item that was at order[k] at place k, for every k, in place: one
// cycle of moves at a time, no second list. `order` (a permutation of the
// places) is used up: each place ends marked by its own number.
template <typename Item>
void apply_order(std::vector<Item>& items, std::vector<quint32>& order)
{
    const size_t n = items.size();
    for (size_t start = 0; start < n; ++start) {
        if (order[start] == start)
            continue;
        Item first = std::move(items[start]);
        size_t at = start;
        for (;;) {
            const size_t from = order[at];
            order[at] = quint32(at);
            if (from == start) {
                items[at] = std::move(first);
                break;
            }
            items[at] = std::move(items[from]);
            at = from;
        }
    }
}

// The records in the order above. The order is found on the records'
// numbers and then applied in place: sorting the records themselves would
// take a scratch copy of the whole list (fresh memory) for its merges.
void order_points(std::vector<TrackPoint>& records);
inline void order_points(TrackPoints& points)
{
    order_points(points.records());
}

}  // namespace corvane
