#pragma once
// Grid-to-text printing: a report grid as the lines of a text report. The
// header box's lines come first, uncoloured; then one line per grid row from
// the first K columns, each trimmed cell padded with blanks to the widest
// trimmed cell of its column + 1. Row 0 (the title row) is silver, every
// other even row RGB(219, 253, 254), every odd row RGB(253, 253, 184).
#include "analysis/report_grid.h"
#include "analysis/text_report.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

namespace corvane {

// The line of grid row `row` with the given column widths.
QString gridLine(const ReportGrid& grid, int row, const QList<int>& widths);
// The alternating row colour.
QColor gridRowColour(int row);

// The report `templ` with the header lines and the grid's first `columns`
// columns (all when columns <= 0).
TextReport gridReport(const QString& templ, const QStringList& headerLines, const ReportGrid& grid,
                      int columns = 0);

}  // namespace corvane
