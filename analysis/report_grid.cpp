#include "analysis/report_grid.h"

#include "geo/each_on_threads.h"

#include <algorithm>
#include <thread>
#include <vector>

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

int gridThreads()
{
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

QList<TextShapes> columnShapes(const ReportGrid& grid)
{
    const int columns = std::max(grid.columns, 0);
    // Each piece of consecutive data rows has its shapes found on one of a
    // few threads; added piece after piece they come in the order of their
    // first row, as one pass over the rows finds them (a shape added again
    // is itself).
    const int dataRows = std::max(grid.rowCount() - 1, 0);
    const int pieces = int((dataRows + kRowsPerPiece - 1) / kRowsPerPiece);
    if (pieces == 0)
        return QList<TextShapes>(columns);
    std::vector<QList<TextShapes>> found(static_cast<size_t>(pieces));
    for (QList<TextShapes>& piece : found)
        piece.resize(columns);
    eachOnThreads(pieces, gridThreads(), [&](int k, int) {
        QList<TextShapes>& shapes = found[size_t(k)];
        const int from = 1 + int(k * kRowsPerPiece);
        const int to = std::min(grid.rowCount(), int(from + kRowsPerPiece));
        for (int r = from; r < to; ++r) {
            const QStringList& row = grid.rows[r];
            const int n = std::min(int(row.size()), columns);
            for (int c = 0; c < n; ++c)
                shapes[c].add(row[c]);
            // A short row's missing cells are empty.
            for (int c = n; c < columns; ++c)
                shapes[c].add(QString());
        }
    });
    if (pieces == 1)
        return std::move(found[0]);
    QList<TextShapes> shapes(columns);
    for (const QList<TextShapes>& piece : found)
        for (int c = 0; c < columns; ++c)
            for (const QString& shape : piece[c].shapes())
                shapes[c].add(shape);
    return shapes;
}

}  // namespace corvane
