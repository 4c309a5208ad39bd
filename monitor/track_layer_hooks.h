#pragma once
// What the track layers ask of the rest of the program: the ten hook
// members of TrackLayer (the zoom and base map, the player's slider, the
// point list's check marks, the gauge, the text switches, the object's data,
// where the car's hint goes and whom a new track length concerns), with the
// two records they pass, CarHint and TrackObjectInfo.
//
// Main thread only: the layers call the hooks while they draw, never from
// the worker that draws ahead. The program sets them when it is wired
// together; forEachHook lists them for the whole-program check.
#include "monitor/gps_point.h"
#include "monitor/point_texts.h"
#include "shell/hook_list.h"

#include <QString>

#include <functional>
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

struct TrackLayerHooks {
    std::function<int()> zoom;         // curZoom, 1..24
    std::function<int()> baseMapType;  // the projection of the base map
    // trTime: maximum (the positions) and position; none: no player.
    std::function<std::pair<int, int>()> slider;
    std::function<bool(int row)> isChecked;  // the point list's check marks
    // The checked rows of the point list, ascending (when given, read
    // in place of isChecked).
    std::function<std::vector<int>()> checkedRows;
    std::function<int()> gaugeMaxSpeed;      // km/h
    std::function<PointTextContext()> textContext;
    std::function<std::optional<TrackObjectInfo>(int objectIndex)> objectInfo;
    std::function<void(const CarHint& hint)> addHint;
    // After the track length changed: refresh_speedometer, refresh_fuel_level.
    std::function<void()> lengthChanged;

    template <class Visit>
    void forEachHook(Visit&& visit) const
    {
        using enum HookUse;
        visit("zoom", bool(zoom), Needed);
        visit("baseMapType", bool(baseMapType), Needed);
        visit("slider", bool(slider), Needed);
        visit("isChecked", bool(isChecked), Needed);
        visit("checkedRows", bool(checkedRows), HasDefault);
        visit("gaugeMaxSpeed", bool(gaugeMaxSpeed), Needed);
        visit("textContext", bool(textContext), Needed);
        visit("objectInfo", bool(objectInfo), Needed);
        visit("addHint", bool(addHint), Needed);
        visit("lengthChanged", bool(lengthChanged), Needed);
    }
};

}  // namespace corvane
