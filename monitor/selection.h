#pragma once
// The loaded selection of the selected object (the `Selection` state of the
// program): its records newest first with the stop and parking records, the
// parking and stop marks, the idle time and the gauge seeds, the newest
// position for the car sprite, the last position before the period, and the
// track length the drawing last summed. Owned by the App's monitor state;
// read by the point list, the track drawing, the player and the reports.
// Main thread only.
#include "monitor/gps_point.h"

#include <QString>

#include <vector>

namespace corvane {

// What the selection leaves for the instruments panel and the player.
struct SelectionGauges {
    int speed = 0;      // gaugeSpeed: Round(speed x factor) of the newest position
    int ignition = 1;   // gaugeIgnition
    int height = 0;     // gaugeHeight
    int satellites = 0; // gaugeSatellites
    // gaugeSpeedUnit: the named text of the unit (0: none yet), looked up
    // when the speedometer is drawn so that it follows the language.
    int speedUnitText = 0;
    bool periodUsedGps = false;
    bool periodUsedGlonass = false;

    bool operator==(const SelectionGauges&) const = default;
};

struct Selection {
    TrackPoints trackPoints;
    std::vector<crd_st> pointMarks;  // parkings
    std::vector<crd_st> stopMarks;   // stops
    double idleDays = 0;             // ignition on while standing, days
    SelectionGauges gauges;

    // The newest position of the list (the car sprite of the lamp timer).
    bool carPosValid = false;
    double carPosLon = kUnsetCoordinate;
    double carPosLat = kUnsetCoordinate;

    // The selection's object and period (stored time).
    int objectIndex = -1;
    qint32 idObj = 0;
    double t1 = 0;
    double t2 = 0;
    // The object's last position at or before the period's start, read
    // once per selection (one record, or none).
    TrackPoints lastBefore;

    // Written by the track drawing.
    double trackLengthKm = 0;
    double trackLengthExact = 0;

    // Changes whenever trackPoints changes (a selection, a removal); the
    // drawing's caches key on it.
    quint64 generation = 0;

    void clear()
    {
        trackPoints = TrackPoints();
        pointMarks.clear();
        stopMarks.clear();
        idleDays = 0;
        carPosValid = false;
        carPosLon = carPosLat = kUnsetCoordinate;
        lastBefore = TrackPoints();
        ++generation;
    }
    void changed() { ++generation; }
};

}  // namespace corvane
