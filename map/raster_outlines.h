#pragma once
// The outlines of the user rasters on the map (refresh_select2): the raster
// being cut, every checked raster of the list with its picture's name, and
// the selected one in red. Drawn as the view's layer in the Select2 slot,
// at the view's zoom.
#include <QString>

#include <vector>

#include "map/map_layer.h"
#include "map/ozi_map_file.h"

namespace corvane {

class MapRenderer;
struct Settings;

struct RasterOutlines {
    bool show = true;              // chRastrs
    crd_map current;               // the raster being cut (rasterCorners)
    std::vector<crd_map> checked;  // the checked lines
    int selected = -1;             // index into `checked`, -1 when none

    // Draws on a canvas whose top-left corner is world pixel (x0, y0) of
    // `zoom`.
    void refresh_select2(QPainter& canvas, qint64 x0, qint64 y0, int zoom, int baseMapType) const;
};

// The outlines as a layer of the view: the renderer's zoom and base map at
// the time of drawing.
class RasterOutlinesLayer : public MapLayer {
public:
    RasterOutlinesLayer(const RasterOutlines& outlines, const MapRenderer& map,
                        const Settings& settings)
        : MapLayer(LayerSlot::Select2), outlines_(outlines), map_(map), settings_(settings)
    {
    }
    void draw(const LayerCanvas& c) override;

private:
    const RasterOutlines& outlines_;
    const MapRenderer& map_;
    const Settings& settings_;
};

}  // namespace corvane
