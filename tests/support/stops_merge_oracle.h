#pragma once
// The stops merge as it was first written: each new standstill compared with
// every record of its list. The tests take it as the oracle of the linear
// merge, and the benchmark prints what it costs beside the linear one.
#include <algorithm>
#include <vector>

#include "analysis/stops.h"

namespace corvane::test {

inline void mergeAgainstEveryRecord(std::vector<crd_st>& list, const crd_st& item)
{
    const double e = item.time_end;
    const double s = item.time_end - item.duration;
    bool overlapped = false;
    for (crd_st& r : list) {
        const double E = r.time_end;
        const double S = r.time_end - r.duration;
        if (S < e && s < E) {
            const double end = std::max(E, e);
            r.time_end = end;
            r.duration = end - std::min(S, s);
            overlapped = true;
        }
    }
    if (!overlapped)
        list.push_back(item);
}

}  // namespace corvane::test
