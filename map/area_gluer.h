#pragma once
// Gluing an area of the map into pictures ("Склеить и сохранить растр"): the
// two corners and the zoom give the plan; a picture too large for memory is
// refused, the user confirms the size and chooses the file, and every part
// is painted from the tile cache with the vector layers over it and saved
// (with its calibration file on request). The window answers and shows
// progress through GlueWindow.
//
// The run holds the main thread and lets window messages run between tiles;
// the view's zoom is left alone (the zoom is passed in and used throughout).
#include <QString>

#include "map/glue_window.h"
#include "map/mouse_interaction.h"

namespace corvane {

class MapRenderer;
struct Settings;

struct GlueRequest {
    LonLat corner1;
    LonLat corner2;
    int zoom = 1;
    bool fragments = false;  // cut into parts of at most 400 tiles
    bool ozi = false;        // a calibration file with every picture
};

class AreaGluer {
public:
    // root: the data root with trailing '/' (the tile cache and "pictures/").
    AreaGluer(MapRenderer& map, const Settings& settings, QString root);

    // Glues the request's area; nothing happens while a gluing runs or
    // without both corners.
    void glue(const GlueRequest& request, GlueWindow& window);
    bool running() const { return running_; }

private:
    MapRenderer& map_;
    const Settings& settings_;
    QString root_;
    bool running_ = false;
};

}  // namespace corvane
