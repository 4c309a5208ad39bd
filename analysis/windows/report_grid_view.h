#pragma once
// Report grids and header boxes as the exports and prints read them: a grid
// widget's title row (its header) and cells as a ReportGrid, a header box's
// lines (get_to_strs), and emptying a grid to its title row and one empty
// row.
#include "analysis/report_grid.h"

#include <QStringList>

class QTableWidget;
class QTextEdit;

namespace corvane {

ReportGrid gridOf(const QTableWidget& grid);
// Every line of the box, in order; an empty box has none.
QStringList headerLinesOf(const QTextEdit& box);
void setHeaderLines(QTextEdit& box, const QStringList& lines);
// The grid back to two rows (the title and one empty row).
void emptyReportGrid(QTableWidget& grid);

}  // namespace corvane
