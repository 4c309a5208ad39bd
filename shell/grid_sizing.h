#pragma once
// Column widths of report grids fitted to their texts.
class QTableView;

namespace corvane {

// Sets the column's width to its widest text (the header title and every
// row, measured in the grid's font) + the grid line width + 12 pixels.
// Works on a QTableWidget and on any table view over a model. The header's
// minimum section size still applies.
void AutoSizeGridColumn(QTableView* grid, int column);
// AutoSizeGridColumn for every column.
void auto_size(QTableView* grid);

}  // namespace corvane
