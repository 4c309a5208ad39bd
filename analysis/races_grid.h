#pragma once
// The shifts grid of the shifts panel as text: two grid rows per shift,
// the newest shift on top with the highest counter; its header lines; the
// print with colours by pairs of rows; the compact export (the grid as
// shown, the shift number in column 0 of each second row) and the expanded
// export (one line per shift, 13 columns, filled from the row values); the
// sheet borders of both.
#include "analysis/races.h"
#include "analysis/report_grid.h"
#include "analysis/report_header.h"
#include "analysis/text_report.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <vector>

namespace corvane {

class SheetBlock;

struct RacesView {
    bool speedInKmh = false;
    bool avgSpeedWithStops = false;
    bool engineHoursByIgnition = false;
    TimeRule rule;
};

// "dd-mm-yyyy hh:mm:ss Пн": the local time of a stored time with the short
// weekday name (Пн, Вт, Ср, Чт, Пт, Сб, Вс).
QString racesTimeText(double stored, const TimeRule& rule);
QString shortWeekday(double local);

// The mean speed of a row in the shown unit: the distance over the hours
// (avgSpeedWithStops) or over the time in motion, 1 hour when that is 0;
// km/h, or knots when the unit is "миль/ч".
double racesMeanSpeed(const RaceRow& row, const RacesView& view);

// The grid: the title row, then shift k (k = 1 the newest) in rows 2k-1
// and 2k. `rows` come in `begin` order, as read.
ReportGrid racesGrid(const std::vector<RaceRow>& rows, const RacesView& view);

// The header lines of the shifts page (refresh_report2).
QStringList racesHeader(double startDate, double now, const HeaderObject& object, const QStringList& tickedDrivers,
                        const SignalLosses& losses);

// The compact export grid: the shown grid with the shift numbers in
// column 0 of the second rows.
ReportGrid racesCompact(const ReportGrid& shown, const std::vector<RaceRow>& rows);
// The expanded export grid: 13 columns, one line per shift.
ReportGrid racesExpanded(const std::vector<RaceRow>& rows, const RacesView& view);
// The sheet of either export, with its borders.
SheetBlock racesSheet(const QStringList& headerLines, const ReportGrid& grid, bool compact);

// The print ("fr2"): the header lines and one empty line, then the grid
// with the shift numbers, the colours going by pairs of rows.
TextReport racesPrint(const QStringList& headerLines, const ReportGrid& shown, const std::vector<RaceRow>& rows);
// The colour of grid row `row` in the print and the pair colours: silver
// title, then RGB 253, 253, 184 and RGB 219, 253, 254 by shifts.
QColor racesPairColour(int row);

}  // namespace corvane
