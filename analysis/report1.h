#pragma once
// The movement report (report 1) of one object over a period: the header
// and summary lines, the speed chart, the fuel-level figures, the event
// table with the control points passed, and the two fuel figures of the
// waybill. buildReport1 runs on any thread with its own connection and
// works on copies of its inputs: it loads the period's messages
// (loadReport1Data) and computes the report from them (computeReport1).
#include "analysis/report1_fuel.h"
#include "analysis/report1_table.h"
#include "analysis/report_header.h"
#include "analysis/report_period.h"
#include "analysis/stops.h"
#include "data/objects.h"
#include "monitor/point_filter.h"
#include "monitor/speed_chart.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace corvane {

struct Report1Request {
    DataSource source = kDefaultDataSource;
    obj object;  // its fuel tables convert the level messages
    ReportPeriod period;
    TimeRule rule;
    bool speedInKmh = false;
    double speedLimit = 90;
    bool avgSpeedWithStops = false;
    bool engineHoursByIgnition = true;
    bool reportFuelByLevel = false;
    // The selected object's fuel values.
    double selChargeFuel = 0;  // litres per 100 km
    double selIdleFuel = 1.0;  // litres per hour
    double selFuelCoef = 1.0;
    qint32 selFuelJump1 = 5;
    FilterContext filter;
    StopsContext stops;
    QStringList tickedDrivers;
    Report1TableOptions options;
    int coordFormat = 1;
};

// A flow-counter reading (code 5, speed > 0).
struct CounterRow {
    double stored = 0;
    qint64 value = 0;
};

// The period's messages as loaded, each group newest first except the
// level messages (oldest first).
struct Report1Data {
    TrackPoints positions;  // P
    TrackPoints others;     // R, on the positions' pool
    std::vector<LevelMessage> levels;
    std::vector<CounterRow> counters;
};

// The figures behind the summary lines.
struct Report1Figures {
    qint64 nGSM = 0, nSAT = 0, nPower = 0;
    double idle = 0;      // G, days
    double trip = 0;      // K, days
    double movement = 0;  // H, days
    double vmax = 0;      // stored units
    double overLimitKm = 0;
    double mileage = 0;   // M, km
    double engine = 0;    // Q, days
    double counted = 0;   // C, litres
    qint64 counterRows = 0;
    double workFuel = 0;
    double idleFuel = 0;
    FuelLevelFigures level;
    bool levelLinesShown = false;
};

struct Report1 {
    QStringList lines;  // richrep1 and reportHeaderLines
    SpeedChartData chart;
    std::vector<rep1Row> rows;  // rep1Rows
    QStringList controlPoints;
    ReportGrid grid;
    bool multiDay = false;
    bool empty = false;  // no event in the period: the header only
    Report1Figures figures;
    qint32 totalFuelUsed = 0;
    std::optional<qint32> sensorFuelUsed;  // set only with the level lines
    QString error;  // a query failed: nothing else is set
    bool ok() const { return error.isEmpty(); }
};

// The stored period edges of a request.
PeriodBounds report1Bounds(const Report1Request& request);

// Loads the four groups (positions, other messages, level messages,
// counter readings), one period query each; a row is kept only when its
// stored time lies within the bounds. `progress` (may be empty) gets the
// stage done, 1..4. False with *error when a query fails.
bool loadReport1Data(QSqlDatabase& db, const Report1Request& request, Report1Data& data, QString* error);

Report1 computeReport1(Report1Data data, const Report1Request& request);

Report1 buildReport1(QSqlDatabase& db, const Report1Request& request);

// The speed factor and the unit words of the summary.
struct SpeedUnits {
    double factor = 1.0;
    QString axis;  // "миль/час" / "км/час"
    QString line;  // "миль/ч" / "км/ч"
};
SpeedUnits speedUnits(bool speedInKmh);

// Whole days, hours, minutes and seconds of a span as decimal hours
// (milliseconds dropped).
double spanHours(double days);

}  // namespace corvane
