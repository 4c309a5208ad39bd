#pragma once
// What the track layers ask of the rest of the program (TrackLayerHost: the
// zoom and base map, the player's slider, the point list's check marks, the
// gauge, the text switches, the object's data, where the car's hint goes and
// whom a new track length concerns), with the two records they pass,
// CarHint and TrackObjectInfo. The owner of the track layer implements it
// (the track monitor).
//
// Main thread only: the layers ask while they draw, never from the worker
// that draws ahead.
#include "monitor/gps_point.h"
#include "monitor/point_texts.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace corvane {

// One hint target on the map (`hintItems` entry) made by refresh_car.
struct CarHint {
    double lon = 0;
    double lat = 0;
    int x = 0;
    int y = 0;
    QString text;  // at most 255 characters
    bool named = false;
    double date = 0;
    double time = 0;
};

// What refresh_car needs of the selected object.
struct TrackObjectInfo {
    int carPictureSet = 0;
    // The object's last known position (`allObjects`), when it has one.
    std::optional<TrackPoint> last;
    QString lastContr;
};

class TrackLayerHost {
public:
    virtual ~TrackLayerHost() = default;
    virtual int zoom() = 0;         // curZoom, 1..24
    virtual int baseMapType() = 0;  // the projection of the base map
    // trTime: maximum (the positions) and position; none: no player.
    virtual std::optional<std::pair<int, int>> slider() = 0;
    virtual bool isChecked(int row) = 0;  // the point list's check marks
    // The checked rows of the point list, ascending; none: the layers ask
    // isChecked row by row.
    virtual std::optional<std::vector<int>> checkedRows() = 0;
    virtual int gaugeMaxSpeed() = 0;  // km/h
    virtual PointTextContext textContext() = 0;
    virtual std::optional<TrackObjectInfo> objectInfo(int objectIndex) = 0;
    virtual void addHint(const CarHint& hint) = 0;
    // After the track length changed: refresh_speedometer, refresh_fuel_level.
    virtual void lengthChanged() = 0;
};

}  // namespace corvane
