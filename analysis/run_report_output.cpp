/*
 * Lays out run reports as grids, printable text and sheet blocks. For a single run, runPointsGrid
 * builds the grid, runRowColours gives one colour pair per grid row, and runPrint and runSheet
 * combine both with the header lines. Grid row 0 is the title, so point i sits in row i + 1, and
 * the colours rely on that shift.
 */
#include "analysis/run_report_output.h"

#include "analysis/grid_print.h"
#include "monitor/schedule_runs_control.h"
#include "shell/language.h"

namespace corvane {

ReportGrid runPointsGrid(const QList<QStringList>& pointRows)
{
    ReportGrid g;
    g.columns = 4;
    g.addRow({restr(37), restr(38), restr(39), restr(40)});
    for (const QStringList& r : pointRows)
        g.addRow(r);
    return g;
}

RowColours runRowColours(const RunEvaluation& run, int gridRows)
{
    RowColours out{{QColor(192, 192, 192), QColor(Qt::black)}};
    for (int i = 0; i + 1 < gridRows; ++i)
        out << statusColours(i < run.run.points.size() ? run.run.points[i].status : 0);
    return out;
}

TextReport runPrint(const QStringList& headerLines, const ReportGrid& grid, const RowColours& colours)
{
    TextReport report;
    report.templ = QStringLiteral("fr6");
    report.addLines(headerLines);
    // Measured over the whole grid, so that title and point lines share the same column widths.
    const QList<int> widths = columnWidths(grid, grid.columns);
    for (int r = 0; r < grid.rowCount(); ++r) {
        // Rows without a colour entry print black on white.
        const auto c = r < colours.size() ? colours[r] : std::pair<QColor, QColor>(Qt::white, Qt::black);
        report.addLine(gridLine(grid, r, widths), c.first, c.second);
    }
    return report;
}

SheetBlock runSheet(const QStringList& headerLines, const ReportGrid& grid, const RowColours& colours)
{
    // Sheet rows and columns count from 1, grid ones from 0. With 13 header lines the title row
    // lands in sheet row 14.
    const int h = int(headerLines.size());
    SheetBlock block(h + grid.rowCount(), grid.columns);
    for (int i = 0; i < h; ++i)
        block.setText(i + 1, 1, headerLines[i]);
    for (int r = 0; r < grid.rowCount(); ++r) {
        for (int c = 0; c < grid.columns; ++c)
            block.setText(h + r + 1, c + 1, grid.cell(r, c));
        if (r < colours.size())
            block.setColours(h + r + 1, 1, h + r + 1, grid.columns, colours[r].first, colours[r].second);
    }
    return block;
}

TextReport checkedRunsPrint(const ReportGrid& grid)
{
    return gridReport(QStringLiteral("fr5"), QStringList(), grid);
}

SheetBlock plainSheet(const ReportGrid& grid)
{
    SheetBlock block(grid.rowCount(), grid.columns);
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.columns; ++c)
            block.setText(r + 1, c + 1, grid.cell(r, c));
    return block;
}

}  // namespace corvane
