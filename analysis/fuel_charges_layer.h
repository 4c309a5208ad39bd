#pragma once
// refresh_charges: the fuel fills and drains of the last detection as
// markers on the map (top left at the event's pixel less 8, 8), and the
// same events as hint targets (their amount and moment in the hint).
#include "analysis/fuel_events.h"
#include "map/hint_texts.h"
#include "map/map_hints.h"
#include "map/map_layer.h"

#include <QImage>

#include <vector>

namespace corvane {

class FuelChargesLayer : public MapLayer, public HintRecords<HintFuelEvent> {
public:
    // `zoom` and `baseMapType` are read at every draw.
    FuelChargesLayer(const int& zoom, const quint8& baseMapType);

    // fuelEvents: the events drawn (those without a place are left out).
    void setEvents(const std::vector<FuelEvent>& events);
    const std::vector<HintFuelEvent>& events() const { return events_; }

    void draw(const LayerCanvas& canvas) override;

    // HintRecords
    int size() const override { return int(events_.size()); }
    bool get(int index, HintFuelEvent& out) const override;

    // The 16 x 16 marker: a fill or a drain.
    static const QImage& marker(bool fill);

private:
    const int& zoom_;
    const quint8& baseMapType_;
    std::vector<HintFuelEvent> events_;
};

}  // namespace corvane
