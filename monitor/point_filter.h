#pragma once
// The point filter (`filtered_mas_gps`): turns loaded records into a
// cleaned list of copies, under the filter set in force (`activeFilter`)
// and the master switch `gpsFilterOn`.
//
// First stage, record by record in input order: the period cut, the
// position check (an invalid position and a jump faster than twice the
// speedometer's maximum are dropped for good), the ignition-off repeats,
// the radius test, the false-jump tests, the speed-0 and exact repeats,
// the ignition-off moves, the speed and height limits; a kept record gets
// the place of the last valid position, or its own coordinates when that
// place is "-" or "NOP". Second stage, when the false-jump filter applies:
// four pattern passes (drift triple, ignition blip, standing pair, drift
// quadruple) and the cut of standing positions at the end.
//
// Unlike the first versions of this filter:
// - a record dropped as an invalid position or as a jump stays dropped;
//   the later steps that take a record back ("replace the previous one")
//   do not bring it back;
// - positions in the southern and western hemispheres are positions like
//   any other: only 0/0 and invalid positions are dropped as such;
// - "in the future" compares with the present in stored time, daylight
//   correction included.
#include "monitor/gps_point.h"
#include "shell/form_defaults.h"

namespace corvane {

struct Settings;

struct FilterContext {
    gpsFilter filter;          // activeFilter
    bool gpsFilterOn = true;   // master switch
    int gaugeMaxSpeed = 200;   // km/h, the speedometer's scale maximum
    double nowStored = 0;      // the present in stored time
    double todayStart = 0;     // today's date (local) at 00:00
};

// Copies of the records of `points` whose stored time lies in [t1, t2]
// and that pass the filter, in input order (callers pass newest first).
// The copies share the input's place pool.
TrackPoints filtered_mas_gps(double t1, double t2, const TrackPoints& points, const FilterContext& ctx);

// The same filter done in the list itself, for a caller that needs the
// records as loaded no more: the kept records take the first places, in
// input order, and the rest is cut off; the list keeps its room.
void filter_in_place(double t1, double t2, TrackPoints& points, const FilterContext& ctx);

// `refresh_filters`: the object's preset (0..2, clamped) as the filter in
// force.
gpsFilter refresh_filters(const Settings& settings, int selObjFilterPreset);

}  // namespace corvane
