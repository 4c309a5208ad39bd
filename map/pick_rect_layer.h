#pragma once
// The download area and the cache-deletion rectangle on the map
// (refresh_select3, refresh_select4): the picking rectangle of one tool,
// filled pale green and outlined green, drawn while its first corner is set.
#include <QPainter>

#include "map/map_layer.h"
#include "map/mouse_interaction.h"

namespace corvane {

class MapRenderer;
struct Settings;

// Draws the rectangle between two corners at `zoom` on the base map's grid;
// nothing while corner 1 is unset; an unset corner 2 first takes corner 1.
void drawPickRect(QPainter& canvas, LonLat& corner1, LonLat& corner2, int zoom, int baseMapType,
                  qint64 originX, qint64 originY);

class PickRectLayer : public MapLayer {
public:
    PickRectLayer(LayerSlot slot, PickTool tool, MapMouse& mouse, const MapRenderer& map,
                  const Settings& settings);
    void draw(const LayerCanvas& c) override;

private:
    PickTool tool_;
    MapMouse& mouse_;
    const MapRenderer& map_;
    const Settings& settings_;
};

}  // namespace corvane
