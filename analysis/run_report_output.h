#pragma once
// The outputs of the run reports: the single run's grid (title row and one
// row per point) with the row colours (silver title, then each point's
// status colours), its print (header lines, then the padded grid lines in
// their colours, on the portrait "fr6" page) and its sheet (header lines in
// column A, the grid below, each grid row filled and coloured); the checked
// runs' print on the landscape "fr5" page with alternating colours and its
// plain sheet.
#include "analysis/report_grid.h"
#include "analysis/run_evaluation.h"
#include "analysis/text_report.h"
#include "analysis/xlsx_export.h"

#include <QColor>
#include <QVector>

#include <utility>

namespace corvane {

using RowColours = QVector<std::pair<QColor, QColor>>;  // background, text

ReportGrid runPointsGrid(const QList<QStringList>& pointRows);
// One entry per grid row; a row past the run's points is white on black.
RowColours runRowColours(const RunEvaluation& run, int gridRows);
TextReport runPrint(const QStringList& headerLines, const ReportGrid& grid, const RowColours& colours);
SheetBlock runSheet(const QStringList& headerLines, const ReportGrid& grid, const RowColours& colours);

TextReport checkedRunsPrint(const ReportGrid& grid);
SheetBlock plainSheet(const ReportGrid& grid);

}  // namespace corvane
