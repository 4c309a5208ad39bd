#include "analysis/report_grid.h"

#include <algorithm>

namespace corvane {

QString ReportGrid::cell(int row, int column) const
{
    if (row < 0 || row >= rows.size() || column < 0)
        return QString();
    const QStringList& r = rows[row];
    return column < r.size() ? r[column] : QString();
}

void ReportGrid::addRow(QStringList row)
{
    while (row.size() < columns)
        row.append(QString());
    if (row.size() > columns)
        row = row.mid(0, columns);
    rows.append(std::move(row));
}

QList<int> columnWidths(const ReportGrid& grid, int columns)
{
    QList<int> widths(std::max(columns, 0), 0);
    for (const QStringList& row : grid.rows)
        for (int j = 0; j < columns && j < row.size(); ++j)
            widths[j] = std::max(widths[j], int(row[j].trimmed().size()));
    return widths;
}

QList<TextShapes> columnShapes(const ReportGrid& grid)
{
    QList<TextShapes> shapes(std::max(grid.columns, 0));
    for (int r = 1; r < grid.rowCount(); ++r) {
        const QStringList& row = grid.rows[r];
        const int n = std::min(int(row.size()), grid.columns);
        for (int c = 0; c < n; ++c)
            shapes[c].add(row[c]);
        // A short row's missing cells are empty.
        for (int c = n; c < grid.columns; ++c)
            shapes[c].add(QString());
    }
    return shapes;
}

}  // namespace corvane
