#pragma once
// The Excel export of a report: the sheet block (header lines in column 1,
// then every grid cell, title row included), the borders as the automation
// would set them, and the .xlsx file written with libxlsxwriter with the
// one sheet "Отчёт".
//
// Cell typing: a text that is exactly the shortest text of a decimal number
// ("12.5", "-3", "0.25") is written as a number; everything else, dates
// and "12.50" or "007" included, as text. A cell given a number format
// also takes a plus sign in front of such a number ("+30"): the sign is the
// format's, the value the number. Column widths are estimated from
// the longest text (there is no auto-fit in a file). Cells that carry a
// border or a colour but no text are written blank with their format.
#include "analysis/report_grid.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <vector>

namespace corvane {

// Border weights as the automation passes them: 1 hairline, 2 thin, 3 the
// standard fill's outer edges (written as medium), 4 thick; 0 none.
inline constexpr quint8 kBorderNone = 0;
inline constexpr quint8 kBorderThin = 2;
inline constexpr quint8 kBorderMedium = 3;

struct SheetCell {
    QString text;
    quint8 left = kBorderNone;
    quint8 top = kBorderNone;
    quint8 bottom = kBorderNone;
    quint8 right = kBorderNone;
    QColor fill;  // invalid: none
    QColor font;  // invalid: automatic
    QString numberFormat;  // Excel's format code of a number; empty: general
};

// A block of cells; rows and columns count from 1 as in the sheet.
class SheetBlock {
public:
    SheetBlock(int rows, int columns);

    int rows() const { return rows_; }
    int columns() const { return columns_; }

    void setText(int row, int column, const QString& text);
    const SheetCell& cell(int row, int column) const;

    // ExcelRangeBorders, in its parameter order: each flagged border of the
    // range (row1, col1)-(row2, col2) gets its weight, the four edges the
    // outer weight and the two inside borders the inner one. A later call
    // overwrites only the sides it sets.
    void ExcelRangeBorders(int row1, int col1, int row2, int col2, quint8 outer, quint8 inner, bool left,
                           bool right, bool insideVertical, bool top, bool bottom, bool insideHorizontal);
    // Fill and font colour of a range.
    void setColours(int row1, int col1, int row2, int col2, const QColor& fill, const QColor& font);
    // The number format of a range ("+0;-0;0": whole numbers with their sign).
    void setNumberFormat(int row1, int col1, int row2, int col2, const QString& format);

private:
    SheetCell& at(int row, int column);

    int rows_;
    int columns_;
    std::vector<SheetCell> cells_;
};

// The standard sheet fill: a block of H + R rows and C columns, the header
// lines in column 1, the grid below them, the grid part (without the header
// lines) bordered with outer weight 3 and inner weight 2 on all six sides.
// An empty grid (no rows) leaves the header alone and no border.
SheetBlock standardSheet(const QStringList& headerLines, const ReportGrid& grid);

// The block of one column (the SAT-data list): the lines as they are, no
// borders.
SheetBlock columnSheet(const QStringList& lines);

// Whether a text is written as a number (the typing rule above).
bool isNumberText(const QString& text);
// The same for a cell of `numberFormat` (a leading "+" allowed when it is
// not empty); the number in *value.
bool cellNumber(const QString& text, const QString& numberFormat, double* value);

// Estimated column widths (Excel's character units), column 1 first.
std::vector<double> sheetColumnWidths(const SheetBlock& block);

// The sheet's name.
QString reportSheetName();

// Writes the block as an .xlsx file with the one sheet "Отчёт". The file is
// written whole or not at all; false with a clear *error otherwise.
bool writeXlsx(const QString& path, const SheetBlock& block, QString* error = nullptr);

// Where a report's Excel file goes in the exports folder (its path with the
// separator at the end, or empty): "Отчёт yyyy-MM-dd hh-mm-ss.xlsx", with
// " (2)", " (3)" and so on before the suffix while that name is taken.
QString newReportXlsxPath(const QString& folder);

}  // namespace corvane
