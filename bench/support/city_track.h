// The track the track benchmarks draw: a vehicle in a city of 30 x 20 km
// driving a street grid, one message every 10 seconds (a million of them
// are about four months), standing a third of the time, with a few metres
// of GPS noise. Newest first, every record a position.
#pragma once

#include "monitor/gps_point.h"

namespace corvane {

struct CityTrack {
    static constexpr double kLat0 = 55.70, kLon0 = 37.40;  // south-west corner of the city
    static constexpr double kStreetLat = 0.003, kStreetLon = 0.005;
    static constexpr int kRows = 60, kCols = 70;  // about 20 x 22 km of streets

    // The middle of the street grid.
    static double centreLon() { return kLon0 + kCols * kStreetLon / 2; }
    static double centreLat() { return kLat0 + kRows * kStreetLat / 2; }
};

// `points` records of the city track into `pts` (emptied first), always the
// same for the same count.
void makeCityTrack(TrackPoints& pts, int points);

}  // namespace corvane
