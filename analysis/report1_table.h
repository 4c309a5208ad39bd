#pragma once
// The event table of the movement report: one row per event of the period
// in time order (the shift start, stops, parkings, control points passed
// and, when asked, single positions or blocks of movement) with its place,
// the distance driven since the shift start, arrival, departure and
// duration; the distinct control points passed (the trips' choice boxes);
// and the grid texts.
#include "analysis/report_grid.h"
#include "analysis/report_period.h"
#include "monitor/gps_point.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace corvane {

// The row states (the grid colours go by them).
enum class Rep1State : quint8 { ShiftStart = 0, Point = 1, ControlPoint = 2, Stop = 3, Parking = 4 };

struct rep1Row {
    Rep1State state = Rep1State::Point;
    quint8 flag = 0;    // 1: the name is a place's name
    QString name;
    double lon = 0;
    double lat = 0;
    double start = 0;    // stored time
    double end = 0;
    double duration = 0; // days
    double mileage = 0;  // km from the shift start
    bool isStandstill() const { return state == Rep1State::Stop || state == Rep1State::Parking; }
};

// The page's option boxes that shape the table.
struct Report1TableOptions {
    bool chStops = true;        // "Отобразить остановки"
    bool chP = true;            // "Отобразить стоянки"
    bool chStopControl = false; // "Только контрольные"
    bool chRun = true;          // "Отобразить точки движения"
    bool chRunControl = true;   // "Только контрольные точки"
    bool chBlock = false;       // "Неконтрольные едиными блоками"
};

struct Report1Table {
    std::vector<rep1Row> rows;
    QStringList controlPoints;  // distinct names passed, sorted by character code
};

// A stop or parking row stands at a named place: a row whose place is a
// place's name (its flag), or a standstill with no place at all (the
// default name). A coordinates text is no place, whatever letters a real
// name may hold.
bool is_named_place(const rep1Row& row);

// The table of the event list `events` (newest first, ordered), `mileage`
// the report's mileage M and `ignitionIndex` b' (the oldest position with
// the ignition not off, or the last index). `events` must not be empty.
Report1Table report1Table(const TrackPoints& events, double mileage, int ignitionIndex,
                          const Report1TableOptions& options, int coordFormat);

// The grid: the title row and one row per table row; times in local time,
// with the date only when `multiDay`.
ReportGrid report1Grid(const std::vector<rep1Row>& rows, const TimeRule& rule, bool multiDay);

}  // namespace corvane
