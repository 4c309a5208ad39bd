#pragma once
// Stops and parkings: where an object stood still within a list of its
// positions (newest first), each standstill classed as a short stop or a
// long parking, returned as records and as pseudo points (code 254 for a
// parking, 253 for a stop, the duration in days in lcontr) that the
// callers append to their point lists.
//
// A point stands still when its speed is 0 (a position), or when it creeps
// (0 < speed < 20) over less than half the distance its speed would cover
// since the next newer point. Its standstill runs from the next older point
// (the period start for the oldest) to the next newer point (now, or the
// period end with cutEdgeStops, for the newest). It is a parking when it
// lasts longer than minStopSeconds seconds at a place with non-zero
// coordinates, or when it is the oldest point and a position; otherwise a
// stop. With dupStops, overlapping standstills of one class merge.
#include "map/map_layer.h"
#include "monitor/gps_point.h"
#include "monitor/selection.h"
#include "monitor/selection_run.h"

#include <QPainter>

#include <vector>

namespace corvane {

struct arrayof_stops {
    TrackPoints points;            // parkings first, then stops
    std::vector<crd_st> parkings;  // newest standstill first
    std::vector<crd_st> stops;
};

struct StopsContext {
    int minStopSeconds = 60;   // a parking lasts longer than this
    bool cutEdgeStops = false; // the newest standstill ends at the period end when earlier than now
    bool dupStops = false;     // merge overlapping standstills of one class
    double tzOffset = 0;
    bool seasonalTime = false;
    double nowLocal = 0;  // the workstation's local date and time
    int coordFormat = 1;  // for places given as coordinates
};

// The records of one class with dupStops on. A new standstill [s, e]
// (s = time_end - duration) widens every record [S, E] that it overlaps
// (S < e and s < E; touching is no overlap) to their union, each record
// taken on its own; when it overlaps none it is appended. Positions come
// newest first, so a new standstill meets the newest record and lies behind
// all older ones: the older records are looked at only when the new one
// reaches into the span they cover, which keeps a run of positions linear.
class MergedStandstills {
public:
    explicit MergedStandstills(std::vector<crd_st>& records);
    void add(const crd_st& item);

private:
    void coverOlder(const crd_st& r);

    std::vector<crd_st>& records_;
    // The span covered by every record but the newest.
    double olderStart_;
    double olderEnd_;
};

// periodStart and periodEnd: the period's edges in local time. Fills
// `result` (whose lists are expected empty); the pseudo points are on the
// pool of `points`.
void refresh_stops_and_parkings(const TrackPoints& points, arrayof_stops& result, double periodStart,
                                double periodEnd, const StopsContext& ctx);

// The stop detection as the selection calls it (SelectionRequest::stops),
// with the values of `ctx` taken when the request is made.
std::shared_ptr<const StopsDetection> selectionStops(const StopsContext& ctx);

struct Settings;
class TrackLayer;

// `refresh_stop`: the marks of the selection's stops (stopMarks) that
// began by the player's point (all of them while the whole track is
// drawn): with showStopSigns the stop sign (24 x 24 from zoom 15 on, 8 x 8
// below), otherwise the stop lamp (4 x 4 with hideTrackNodes, else 8 x 8).
class StopMarksLayer : public MapLayer {
public:
    StopMarksLayer(const Selection& selection, TrackLayer& track, const Settings& settings);
    void refresh_stop(QPainter& canvas, qint64 originX, qint64 originY);
    void draw(const LayerCanvas& c) override { refresh_stop(c.painter, c.originX, c.originY); }

private:
    const Selection& selection_;
    TrackLayer& track_;
    const Settings& settings_;
};

}  // namespace corvane
