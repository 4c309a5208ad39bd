/*
 * Builds a coloured text report from a grid: column widths are measured first, then each row
 * becomes one padded line.
 */
#include "analysis/grid_print.h"

namespace corvane {

QString gridLine(const ReportGrid& grid, int row, const QList<int>& widths)
{
    QString line;
    // The number of widths decides how many cells are printed. With width 5, "ab" fills 6
    // characters.
    for (int j = 0; j < widths.size(); ++j)
        line += grid.cell(row, j).trimmed().leftJustified(widths[j] + 1, QLatin1Char(' '));
    return line;
}

QColor gridRowColour(int row)
{
    if (row == 0)
        return QColor(192, 192, 192);
    return row % 2 == 0 ? QColor(219, 253, 254) : QColor(253, 253, 184);
}

TextReport gridReport(const QString& templ, const QStringList& headerLines, const ReportGrid& grid, int columns)
{
    TextReport report;
    report.templ = templ;
    report.addLines(headerLines);
    // A request for more columns than the grid has is cut to the grid's own count.
    const int k = columns > 0 ? std::min(columns, grid.columns) : grid.columns;
    const QList<int> widths = columnWidths(grid, k);
    report.lines.reserve(report.lines.size() + grid.rowCount());
    for (int i = 0; i < grid.rowCount(); ++i)
        report.addLine(gridLine(grid, i, widths), gridRowColour(i));
    return report;
}

}  // namespace corvane
