#pragma once
// The parkings or stops of the selection handed to the map's hints: each
// mark's place, end and duration as a standstill hint record.
#include <vector>

#include "map/map_hints.h"
#include "monitor/gps_point.h"

namespace corvane {

class StandstillHints : public HintRecords<HintStandstill> {
public:
    // The list is read at every call, so it follows a new selection.
    explicit StandstillHints(const std::vector<crd_st>& marks) : marks_(marks) {}
    int size() const override { return int(marks_.size()); }
    bool get(int index, HintStandstill& out) const override;

private:
    const std::vector<crd_st>& marks_;
};

inline bool StandstillHints::get(int index, HintStandstill& out) const
{
    if (index < 0 || size_t(index) >= marks_.size())
        return false;
    const crd_st& m = marks_[size_t(index)];
    out.lon = m.lon;
    out.lat = m.lat;
    out.end = m.time_end;
    out.duration = m.duration;
    return true;
}

}  // namespace corvane
