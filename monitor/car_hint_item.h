#pragma once
// The car picture's hint item handed to the map's hints: the one item of
// the last drawn car picture, while the car is not shown at its live
// position (the live position has a vehicle hint of its own).
#include <optional>

#include "map/map_hints.h"
#include "monitor/selection.h"
#include "monitor/track_layer_host.h"

namespace corvane {

class CarHintItem : public HintRecords<HintItem> {
public:
    // Both are read at every call, so the item follows the picture drawn
    // last and the selection's live-position flag.
    CarHintItem(const std::optional<CarHint>& hint, const Selection& selection)
        : hint_(hint), selection_(selection)
    {
    }
    int size() const override { return hint_ && !selection_.carPosValid ? 1 : 0; }
    bool get(int index, HintItem& out) const override;

private:
    const std::optional<CarHint>& hint_;
    const Selection& selection_;
};

inline bool CarHintItem::get(int index, HintItem& out) const
{
    if (index != 0 || !hint_)
        return false;
    out.lon = hint_->lon;
    out.lat = hint_->lat;
    out.text = hint_->text;
    out.named = hint_->named;
    out.date = hint_->date;
    out.time = hint_->time;
    return true;
}

}  // namespace corvane
