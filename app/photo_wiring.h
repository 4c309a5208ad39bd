#pragma once
// The photo overlay joined to the map: the photo lists of the visible tiles
// read at every redraw into photoPoints, their markers in slot Pano, the
// hints' list, and the click that opens the panorama viewer.
#include <memory>

#include "geo/pano_layer.h"
#include "geo/photo_store.h"
#include "map/map_hints.h"

class QObject;

namespace corvane {

class App;
class MapWiring;

class PhotoWiring : public HintPhotoList {
public:
    PhotoWiring(App& app, MapWiring& map);
    ~PhotoWiring() override;
    PhotoWiring(const PhotoWiring&) = delete;
    PhotoWiring& operator=(const PhotoWiring&) = delete;

    PhotoStore& store() { return store_; }

    // The viewer, stay-on-top and not modal, with the picked points.
    void openPhotoList(const std::vector<int>& photoPoints) override;

private:
    App& app_;
    MapWiring& map_;
    PhotoStore store_;
    PanoLayer layer_;
    bool settingsGiven_ = false;
    std::unique_ptr<QObject> context_;
};

}  // namespace corvane
