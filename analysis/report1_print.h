#pragma once
// The print and the Excel sheet of the movement report: the grid-to-text
// printing and the standard sheet fill, with the grid rows only when the
// report's points are shown ("Отображать точки отчета") and the colours of
// the row states only when asked ("Использовать цветовое оформление отчета
// при выводе на печать").
#include "analysis/report1_table.h"
#include "analysis/report_grid.h"
#include "analysis/text_report.h"
#include "analysis/xlsx_export.h"

#include <QColor>
#include <QStringList>

#include <vector>

namespace corvane {

// The colour of a row state in the grid and the sheet; a point row's
// alternates by grid row (odd and even).
QColor report1RowColour(Rep1State state, int gridRow);
// The title row's colour in print and sheet.
QColor report1TitleColour();

struct Report1PrintOptions {
    bool points = true;   // chPointsRep1
    bool colours = true;  // chColorRep1
};

// `grid` row 0 is the title row; grid row r >= 1 shows rows[r - 1]. In the
// print a point row takes the colour of the nearest coloured row above it.
TextReport report1Print(const QStringList& headerLines, const ReportGrid& grid, const std::vector<rep1Row>& rows,
                        const Report1PrintOptions& options);
SheetBlock report1Sheet(const QStringList& headerLines, const ReportGrid& grid, const std::vector<rep1Row>& rows,
                        const Report1PrintOptions& options);

}  // namespace corvane
