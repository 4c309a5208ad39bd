/*
 * Lays out the movement report as coloured text lines and as a spreadsheet block, from the same
 * header, grid and rows. Both take the colours of states from report1RowColour, but they differ on
 * point rows: the text carries the last state colour down, while the sheet uses the alternating
 * pair.
 */
#include "analysis/report1_print.h"

#include "analysis/grid_print.h"

namespace corvane {

QColor report1RowColour(Rep1State state, int gridRow)
{
    switch (state) {
    case Rep1State::ShiftStart: return QColor(0, 255, 0);
    case Rep1State::ControlPoint: return QColor(248, 195, 0);
    case Rep1State::Stop: return QColor(255, 92, 0);
    case Rep1State::Parking: return QColor(87, 184, 232);
    case Rep1State::Point: break;
    }
    return gridRow % 2 ? QColor(219, 253, 254) : QColor(253, 253, 184);
}

QColor report1TitleColour()
{
    return QColor(192, 192, 192);
}

TextReport report1Print(const QStringList& headerLines, const ReportGrid& grid, const std::vector<rep1Row>& rows,
                        const Report1PrintOptions& options)
{
    TextReport out;
    out.templ = QStringLiteral("fr1");
    out.addLines(headerLines);
    if (!options.points)
        return out;
    constexpr int kColumns = 6;
    const QList<int> widths = columnWidths(grid, kColumns);
    QColor colour = report1TitleColour();
    for (int r = 0; r < grid.rowCount(); ++r) {
        // The colour outlives the iteration: a point row, or a grid row beyond the end of rows,
        // leaves it alone, and until the first other state it is the title's.
        if (r >= 1 && r - 1 < int(rows.size()) && rows[size_t(r - 1)].state != Rep1State::Point)
            colour = report1RowColour(rows[size_t(r - 1)].state, r);
        out.addLine(gridLine(grid, r, widths), options.colours ? colour : QColor());
    }
    return out;
}

SheetBlock report1Sheet(const QStringList& headerLines, const ReportGrid& grid, const std::vector<rep1Row>& rows,
                        const Report1PrintOptions& options)
{
    // Cells are blanked in a copy, titles included, rather than removed, so the row count stays
    // and the fills below still match.
    ReportGrid shown = grid;
    if (!options.points)
        for (QStringList& row : shown.rows)
            for (QString& cell : row)
                cell.clear();
    SheetBlock block = standardSheet(headerLines, shown);
    if (!options.colours)
        return block;
    const int h = int(headerLines.size());
    for (int i = 0; i < grid.rowCount(); ++i) {
        QColor fill = report1TitleColour();
        if (i >= 1) {
            if (i - 1 >= int(rows.size()))
                continue;
            fill = report1RowColour(rows[size_t(i - 1)].state, i);
        }
        // Sheet rows count from 1 and follow the header: with 3 header lines the title is row 4
        // and grid row 2 is row 6.
        block.setColours(h + i + 1, 1, h + i + 1, block.columns(), fill, QColor(Qt::black));
    }
    return block;
}

}  // namespace corvane
