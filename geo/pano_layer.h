#pragma once
// refresh_pano: the marker of every photo point of the visible view (slot
// Pano), an 8 x 8 picture centred on the point.
#include <QImage>

#include "map/map_layer.h"

namespace corvane {

class PhotoStore;
struct Settings;

// The 8 x 8 marker of a photo point.
const QImage& photoPointMarker();

class PanoLayer : public MapLayer {
public:
    // `zoom`: the map's current zoom, read at every draw.
    PanoLayer(const PhotoStore& store, const int& zoom, const Settings& settings);
    void draw(const LayerCanvas& c) override;

private:
    const PhotoStore& store_;
    const int& zoom_;
    const Settings& settings_;
};

}  // namespace corvane
