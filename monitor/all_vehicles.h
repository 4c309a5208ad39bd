#pragma once
// The all-vehicles view ("Все ТС"): the last known position of every
// object the user ticked, each with a car marker and a label; a vehicle
// outside the visible map is drawn at the border with its distance and a
// green arrow towards it (`refresh_all`, a map layer in the AllObjects
// slot). The entries and the picker's lines are rebuilt from the objects
// (`refresh_all_gps`) on each switching on, at start and after a remote
// download; between those they keep the positions they were built with.
// Main thread only.
#include "data/gps_fix.h"
#include "data/objects.h"
#include "map/map_layer.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace corvane {

struct Settings;

// One entry of `allObjectsPositions`: the object's last position.
struct AllVehicleEntry {
    qint32 idObj = 0;
    QString name;   // at most 64 characters
    QString plate;  // at most 30 characters
    int pictureSet = 0;
    PlacedFix last;  // the last position
    bool shown = false;

    // No position was ever received.
    bool neverReported() const
    {
        return last.date == 0 && last.time == 0 && last.speed == 0 && last.height == 0 && last.lon == 0
               && last.lat == 0;
    }
};

// A line of the picker of shown objects (TfmAllObj).
struct AllVehiclesPickerLine {
    QString text;  // "<id_obj>: <name>"
    bool ticked = true;
};

class AllVehicles {
public:
    explicit AllVehicles(const Settings& settings) : settings_(settings) {}

    std::vector<AllVehicleEntry> entries;       // allObjectsPositions
    std::vector<AllVehiclesPickerLine> picker;  // the picker's list

    // refresh_all_gps: the entries and the picker's lines from the objects'
    // last positions; nothing but emptying while the view is off.
    void refresh_all_gps(const std::vector<all_obj>& objects);
    // The picker closed with OK: each entry is shown as its line is ticked.
    void takePickerTicks();

    // The label of an entry as the switches choose it.
    QString labelText(const AllVehicleEntry& e) const;

    // refresh_all: the shown entries on a canvas whose top-left corner is
    // the world pixel (originX, originY), `size` big;
    // `worldPixel(lon, lat, qint64& x, qint64& y)` gives a place's world
    // pixel (false: none), (curLon, curLat) is the map's current point.
    template <class WorldPixel>
    void refresh_all(QPainter& canvas, qint64 originX, qint64 originY, QSize size, const WorldPixel& worldPixel,
                     double curLon, double curLat) const
    {
        if (!viewOn())
            return;
        for (const AllVehicleEntry& e : entries) {
            if (!e.shown)
                continue;
            qint64 wx = 0, wy = 0;
            if (!worldPixel(e.last.lon, e.last.lat, wx, wy))
                continue;
            drawEntry(canvas, e, wx - originX, wy - originY, size, curLon, curLat);
        }
    }

private:
    bool viewOn() const;  // allObjectsMode
    void drawEntry(QPainter& canvas, const AllVehicleEntry& e, qint64 x0, qint64 y0, QSize size, double curLon,
                   double curLat) const;

    const Settings& settings_;
};

// What the layer reads of the map.
class AllVehiclesMap {
public:
    virtual ~AllVehiclesMap() = default;
    // A place's world pixel at the map's zoom; false when it has none.
    virtual bool worldPixel(double lon, double lat, qint64& x, qint64& y) const = 0;
    // The map's current point (lon, lat).
    virtual std::pair<double, double> currentPoint() const = 0;
};

// The view's layer on the map.
class AllVehiclesLayer : public MapLayer {
public:
    AllVehiclesLayer(AllVehicles& view, std::unique_ptr<AllVehiclesMap> map)
        : MapLayer(LayerSlot::AllObjects), view_(view), map_(std::move(map))
    {
    }
    void draw(const LayerCanvas& c) override;

private:
    AllVehicles& view_;
    std::unique_ptr<AllVehiclesMap> map_;
};

}  // namespace corvane
