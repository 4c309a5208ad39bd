#pragma once
// Summary report 5 ("Сводный"): the figures of every checked object over
// one period, one grid row per object (expanded layout) or two (brief),
// with the print by rows or pairs of rows and the sheet with its period
// line and pair frames.
//
// The figures of an object are those of one shift window (window_figures.h)
// over the period, computed from the object's own values: the selected
// object's values are never touched.
#include "analysis/report_grid.h"
#include "analysis/text_report.h"
#include "analysis/window_figures.h"

#include <QString>
#include <QStringList>

namespace corvane {

class SheetBlock;
struct obj;
struct Settings;

struct Report5View {
    bool brief = false;
    bool speedInKmh = false;
    bool avgSpeedWithStops = false;
    bool engineHoursByIgnition = false;
};

// The request of one object: its id, fuel values, tanks, and its filter
// preset in `filter` (the rest of `filter` as given).
WindowRequest report5Request(const obj& o, const Settings& settings, DataSource source, const PeriodBounds& bounds,
                             const TimeRule& rule, FilterContext filter);

// The list item of an object in the object mode of lbDrivers.
QString report5ObjectItem(const obj& o);

// The title row of a layout.
QStringList report5Titles(bool brief);
// Appends the row (expanded) or the two rows (brief) of one object.
void addReport5Rows(ReportGrid& grid, const obj& o, const WindowFigures& f, const Report5View& view);
// An empty grid of the layout: the titles and one empty row.
ReportGrid report5EmptyGrid(bool brief);

// The period line of the print, the sheet and the CSV file.
QStringList report5Header(double start, double end);
// The print ("fr7"): the period line and an empty line; row colours by
// rows (expanded) or by pairs of rows (brief).
TextReport report5Print(double start, double end, const ReportGrid& grid, bool brief);
// The sheet: the period line in row 1, row 2 empty, the grid from row 3;
// the brief layout frames every object's pair of rows.
SheetBlock report5Sheet(double start, double end, const ReportGrid& grid, bool brief);

}  // namespace corvane
