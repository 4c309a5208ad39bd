#pragma once
// The shift rows of table `races`: the shift windows of a day, the first
// day to compute, the delete of the rows that a recompute replaces, one
// row written with bound values in the table's column order, and the rows
// read back for the grid.
//
// The day loop (RacesComputation) goes one day at a time so that its
// caller can show progress and honour a break between days; the days
// already written stay when it stops.
#include "analysis/window_figures.h"

#include <QSqlDatabase>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace corvane {

// One working shift: computed when on, from `start` to `end` (fractions of
// a day); an end before the start runs past midnight.
struct ShiftTime {
    bool on = false;
    double start = 0;
    double end = 0;
    int number = 1;
};
using ShiftTimes = std::array<ShiftTime, 3>;

// The planned window of a shift on the local day `day`, local times.
struct ShiftWindow {
    double start = 0;
    double end = 0;
};
ShiftWindow shiftWindow(double day, const ShiftTime& shift);

// One row of `races`, in the table's column order.
struct RaceRow {
    qint64 id = 0;
    qint32 idObj = 0;
    double begin = 0;   // planned window (stored)
    double end = 0;
    double beginr = 0;  // actual start and end
    double endr = 0;
    double length = 0;  // days
    double length_r = 0;
    double speed = 0;
    double speed_sr = 0;
    double path = 0;
    double hours = 0;
    double fuel = 0;
    int smena = 1;
    bool signal = false;
    bool battery = false;
    double moto = 0;
    double fuel1 = 0;  // level at the END of the shift
    double fuel2 = 0;  // level at the START
};

RaceRow raceRowOf(qint32 idObj, int shiftNumber, const PeriodBounds& window, const WindowFigures& f);

// "insert into races values (0, ...)" with the 18 further values bound.
bool insertRace(const QSqlDatabase& db, const RaceRow& row, QString* error = nullptr);

// The rows of an object whose planned start is at or after `fromStored`,
// in `begin` order; without `withZero` only those with a distance above 0.
bool readRaces(const QSqlDatabase& db, qint32 idObj, double fromStored, bool withZero, std::vector<RaceRow>& out,
               QString* error = nullptr);
// One row by its id.
std::optional<RaceRow> readRace(const QSqlDatabase& db, qint64 id);

// What the day loop needs, copied at its start.
struct RacesRequest {
    WindowRequest window;  // source, object, filter, fuel values, tanks; bounds set per shift
    ShiftTimes shifts;
    double startDate = 0;  // dt1_1 (local)
    double now = 0;        // the local now: the last day computed is today
};

class RacesComputation {
public:
    explicit RacesComputation(RacesRequest request);

    // Finds the first position at or after the day before the start date
    // and deletes the object's rows from that day's first planned window
    // on. False when there is nothing to compute (no shift on, no such
    // position: nothing deleted) or on a failure (*error set).
    bool start(const QSqlDatabase& db, QString* error = nullptr);
    // Days left to compute, and the total from start().
    int dayCount() const { return days_; }
    int daysDone() const { return done_; }
    bool finished() const { return done_ >= days_; }
    // Computes and writes the enabled shifts of the next day. False with
    // *error when a query fails; the days before stay written.
    bool step(const QSqlDatabase& db, QString* error = nullptr);
    // The local day the next step computes.
    double nextDay() const { return day_; }

private:
    RacesRequest r_;
    double day_ = 0;
    int days_ = 0;
    int done_ = 0;
};

}  // namespace corvane
