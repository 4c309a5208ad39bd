#pragma once
// The movement report's speed chart and its mileage above the speed limit,
// from the filtered positions: each point carries the speed of the record
// before it, and a standstill is drawn as a flat zero line.
#include "monitor/gps_point.h"
#include "monitor/speed_chart.h"

namespace corvane {

struct Report1Speeds {
    double tzOffset = 0;
    bool seasonalTime = false;
    double now = 0;  // the local now of the daylight correction; 0: read the clock
    double factor = 1.0;     // 1.852 with speeds in km/h
    double speedLimit = 90;  // compared in the shown unit
};

struct Report1Chart {
    QVector<QPointF> points;   // x local time, y speed, oldest first
    double overLimitKm = 0;    // Xkm
};

// `positions` newest first, as loaded and filtered.
Report1Chart report1Chart(const TrackPoints& positions, const Report1Speeds& speeds);

}  // namespace corvane
