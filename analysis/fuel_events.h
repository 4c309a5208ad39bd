#pragma once
// Fuel fills (the level jumps up) and drains (it jumps down) in report 4's
// readings: spikes of one or two readings are smoothed away, a jump counts
// when the level stays away from where it was, it is extended while the
// level keeps changing within 15 minutes, and no event starts at the first
// reading. The 30-minute switch drops a jump across a gap of 30 minutes.
#include "analysis/report4.h"
#include "analysis/xlsx_export.h"
#include "shell/data_source.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <vector>

namespace corvane {

// A working row: the reading's local and stored time and its level (both
// tanks together).
struct FuelLevelRow {
    double local = 0;
    double stored = 0;
    qint32 level = 0;
};

// One fill or drain: the time of its first row and the amount in litres
// (positive for a fill), and its place.
struct FuelEvent {
    double local = 0;
    double stored = 0;
    qint32 amount = 0;
    double lon = 0;
    double lat = 0;
    bool placed = false;
    QString place;
};

std::vector<FuelLevelRow> fuelLevelRows(const std::vector<FuelReading>& readings);

// The detection with threshold `jump` (litres) and the 30-minute switch.
std::vector<FuelEvent> detectFuelEvents(std::vector<FuelLevelRow> rows, qint32 jump, bool gapFilter);

// The places: the position at the event's stored time, else the last one
// before it; its control point without "[cam]", or its coordinates as
// text; "---" without a position.
void placeFuelEvents(QSqlDatabase& db, DataSource source, qint32 idObj, int coordFormat,
                     std::vector<FuelEvent>& events);

// The sums of the fills (amounts >= 0) and of the drains.
struct FuelTotals {
    qint64 fills = 0;
    qint64 drains = 0;
};
FuelTotals fuelTotals(const std::vector<FuelEvent>& events);
// "Итого заправок:<fills>литров", "Итого сливов:<drains>литров".
QStringList fuelTotalsLines(const FuelTotals& totals);

// The five cells of event j (from 1): j, date, time, amount with "+" in
// front of a value >= 0, place.
QStringList fuelEventCells(int j, const FuelEvent& e);

// The Excel sheet of the list (its title row, then a row per event, as
// the grid shows them): the standard sheet with the amounts as numbers that
// can be summed, a fill's "+" being the column's number format.
SheetBlock fuelEventsSheet(const QStringList& headerLines, const ReportGrid& grid);
// A zero amount shows "+0", as in the list.
inline constexpr char kFuelAmountFormat[] = "+0;-0;+0";

}  // namespace corvane
