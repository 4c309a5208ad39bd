#pragma once
// The figures of one object over one time window, as the shift rows and the
// summary report both make them: idle time, the ignition-on bounds, the
// time in motion over the filtered positions, the maximum and mean speed,
// the distance, the hours, the fuel levels at both ends, the fuel counter
// (or the norms when it counted nothing) and the engine hours.
//
// Everything is computed from copies: the object's own values (made with
// selectedFrom, never the selected-object values) and the filter in force,
// so it runs on any thread with its own connection. Queries select the
// window's whole seconds with bound values (report_period.h).
#include "analysis/report_period.h"
#include "data/fuel_conversion.h"
#include "monitor/point_filter.h"

#include <QSqlDatabase>
#include <QString>

#include <utility>
#include <vector>

namespace corvane {

struct WindowRequest {
    DataSource source = kDefaultDataSource;
    qint32 idObj = 0;
    PeriodBounds bounds;       // the window, stored times
    FilterContext filter;      // the filter the positions go through
    TimeRule rule;             // for the level readings' local moments
    double fuelCoef = 1.0;     // selFuelCoef of the object
    double chargeFuel = 0;     // litres per 100 km
    double idleFuel = 1.0;     // litres per hour
    TankParams tank1;
    TankParams tank2;
    bool flagsAndLevels = true;  // the power and signal flags and the fuel levels (shift rows)
    bool boundsFromWindow = false;  // shiftTimesFromSchedule: the actual bounds are the window
    // The norms stand in when the counter counted nothing (the summary);
    // otherwise when its litres are 0 (a shift: also a coefficient of 0).
    bool normsWhenNothingCounted = false;
};

struct WindowFigures {
    double beginr = 0;     // actual start (stored)
    double endr = 0;       // actual end
    double length = 0;     // |endr - beginr|, days
    double idle = 0;       // days
    double motion = 0;     // time in motion, days
    double maxSpeed = 0;   // stored units (knots)
    double meanSpeed = 0;  // mean of the speeds above 0
    double path = 0;       // km
    double hours = 0;      // length in hours, milliseconds dropped
    double counterSum = 0; // the counted fuel values (duplicates left out)
    double fuelWork = 0;   // litres: the counter, or the driving norm
    double fuelIdle = 0;   // litres: the idle norm when the counter gave nothing
    double moto = 0;       // motion + idle, days
    double fuel1 = 0;      // level at the end (mean of the four newest levels)
    double fuel2 = 0;      // level at the start (mean of the four oldest)
    int positions = 0;     // raw positions loaded
    bool signal = false;   // a loaded message (ignition, positions, levels, counter) with online 0
    bool battery = false;  // a message 112 or 114 in the window

    double fuel() const { return fuelWork + fuelIdle; }
};

// Whole days x 24 + hours + minutes / 60 + seconds / 3600 of a duration in
// days, milliseconds dropped.
double durationHours(double days);

// The fuel level figures of accepted levels in order (newest first): with
// at least eight, the rounded means of the first four and the last four;
// fewer give 0 and 0. Returns {end, start}.
std::pair<double, double> levelMeans(const std::vector<double>& levels);

// Computes the figures. False with *error when a query fails (nothing
// partial is handed back then).
bool computeWindow(const QSqlDatabase& db, const WindowRequest& request, WindowFigures& out, QString* error = nullptr);

}  // namespace corvane
