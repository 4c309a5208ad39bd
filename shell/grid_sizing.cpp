#include "shell/grid_sizing.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>

namespace corvane {

void AutoSizeGridColumn(QTableView* grid, int column)
{
    if (!grid || !grid->model())
        return;
    const QAbstractItemModel* model = grid->model();
    if (column < 0 || column >= model->columnCount())
        return;
    const QFontMetrics metrics(grid->font());
    int widest = 0;
    if (!grid->horizontalHeader()->isHidden())
        widest = metrics.horizontalAdvance(
            model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    const int rows = model->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QString text = model->data(model->index(row, column), Qt::DisplayRole).toString();
        widest = std::max(widest, metrics.horizontalAdvance(text));
    }
    const int gridLine = grid->showGrid() ? 1 : 0;
    grid->setColumnWidth(column, widest + gridLine + 12);
}

void auto_size(QTableView* grid)
{
    if (!grid || !grid->model())
        return;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        AutoSizeGridColumn(grid, column);
}

}  // namespace corvane
