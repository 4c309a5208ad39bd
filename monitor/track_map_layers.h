#pragma once
// The track's three layers of the map view: the legs (refresh_groute), the
// parking marks (refresh_p) and the car marker (refresh_car, with its hint
// on the visible picture only). TrackLayer owns them.
#include "map/map_layer.h"

namespace corvane {

class MapLayers;
class TrackLayer;

class TrackLegsLayer : public MapLayer {
public:
    explicit TrackLegsLayer(TrackLayer& track) : MapLayer(LayerSlot::Groute), track_(track) {}
    void draw(const LayerCanvas& c) override;

private:
    TrackLayer& track_;
};

class ParkingMarksLayer : public MapLayer {
public:
    explicit ParkingMarksLayer(TrackLayer& track) : MapLayer(LayerSlot::P), track_(track) {}
    void draw(const LayerCanvas& c) override;

private:
    TrackLayer& track_;
};

class CarMarkerLayer : public MapLayer {
public:
    explicit CarMarkerLayer(TrackLayer& track) : MapLayer(LayerSlot::Car), track_(track) {}
    void draw(const LayerCanvas& c) override;

private:
    TrackLayer& track_;
};

}  // namespace corvane
