#pragma once
// A report grid as plain text: row 0 is the title row, every row has the
// same number of columns. The exports and the grid-to-text printing work on
// this, so they are testable without a window (report_grid_view.h reads one
// from a grid widget).
#include "shell/grid_sizing.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace corvane {

struct ReportGrid {
    QList<QStringList> rows;
    int columns = 0;

    int rowCount() const { return int(rows.size()); }
    // The cell, empty outside the grid or past a short row.
    QString cell(int row, int column) const;
    // Appends a row, cut or padded to the columns.
    void addRow(QStringList row);
};

// The longest trimmed cell of each of the first `columns` columns, over all
// rows (title row included). Widths are ints: a cell past 255 characters
// keeps its length.
QList<int> columnWidths(const ReportGrid& grid, int columns);

// The shapes of each column's texts over the data rows (from row 1), for
// fitting the columns on screen. A long grid is gone through in pieces of
// kRowsPerPiece rows on up to gridThreads() threads.
QList<TextShapes> columnShapes(const ReportGrid& grid);

// The rows a grid's texts are made or read in on one thread at a time, and
// how many threads share such work.
constexpr qsizetype kRowsPerPiece = 4096;
int gridThreads();

}  // namespace corvane
