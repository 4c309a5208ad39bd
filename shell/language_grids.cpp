/*
 * Puts translated header rows into grids and then sizes their columns. refreshGridHeaders takes
 * the names from captionGrids(), looks the grids up by object name in the given windows, and hands
 * those it finds to writeGridHeader and then fitGridColumns. Writing comes first because the
 * fitted widths depend on the new texts. Nothing is kept between calls, so the pass can be
 * repeated after a language switch.
 */
#include "shell/language_grids.h"

#include "shell/grid_sizing.h"
#include "shell/language_headers.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QMetaObject>
#include <QTableWidget>
#include <QTreeWidget>
#include <QWidget>

#include <algorithm>

namespace corvane {

void writeGridHeader(QAbstractItemView* grid, const QStringList& headers)
{
    if (!grid)
        return;
    if (auto* table = qobject_cast<QTableWidget*>(grid)) {
        const int n = std::min<int>(table->columnCount(), headers.size());
        for (int c = 0; c < n; ++c) {
            // A column may have no header item yet; the table takes ownership of the one made
            // here.
            if (QTableWidgetItem* item = table->horizontalHeaderItem(c))
                item->setText(headers.at(c));
            else
                table->setHorizontalHeaderItem(c, new QTableWidgetItem(headers.at(c)));
        }
        return;
    }
    if (auto* tree = qobject_cast<QTreeWidget*>(grid)) {
        const int n = std::min<int>(tree->columnCount(), headers.size());
        for (int c = 0; c < n; ++c)
            tree->headerItem()->setText(c, headers.at(c));
        return;
    }
    QAbstractItemModel* model = grid->model();
    if (!model)
        return;
    const int n = std::min<int>(model->columnCount(), headers.size());
    bool refused = false;
    for (int c = 0; c < n; ++c)
        if (!model->setHeaderData(c, Qt::Horizontal, headers.at(c)))
            refused = true;
    // One signal covers the whole range, even if a single column refused; views then ask the model
    // for its header texts again.
    if (refused && n > 0)
        emit model->headerDataChanged(Qt::Horizontal, 0, n - 1);
}

void fitGridColumns(QAbstractItemView* grid, int fitted)
{
    if (!grid)
        return;
    // Handled before the column loops, since kWindowFitting is 0 and would otherwise read as "no
    // leading columns". The method lookup keeps Qt from logging a warning for windows without
    // auto_size().
    if (fitted == kWindowFitting) {
        QWidget* window = grid->window();
        if (window && window->metaObject()->indexOfMethod("auto_size()") >= 0)
            QMetaObject::invokeMethod(window, "auto_size");
        return;
    }
    if (auto* table = qobject_cast<QTableView*>(grid)) {
        if (fitted == kAllColumns) {
            auto_size(table);
        } else {
            for (int c = 0; c < fitted; ++c)
                AutoSizeGridColumn(table, c);
        }
        return;
    }
    if (auto* tree = qobject_cast<QTreeView*>(grid)) {
        const int columns = tree->model() ? tree->model()->columnCount() : 0;
        // The request is cut to what exists: 5 fitted columns on a tree with 3 give 3, and a tree
        // without a model gives 0.
        const int n = fitted == kAllColumns ? columns : std::min(fitted, columns);
        for (int c = 0; c < n; ++c)
            tree->resizeColumnToContents(c);
    }
}

QStringList refreshGridHeaders(const QList<QWidget*>& windows)
{
    QStringList written;
    for (const QString& name : captionGrids()) {
        const qsizetype dot = name.indexOf(u'.');
        const QString windowName = dot < 0 ? QStringLiteral("Form1") : name.left(dot);
        const QString gridName = dot < 0 ? name : name.mid(dot + 1);
        for (QWidget* window : windows) {
            if (!window || window->objectName() != windowName)
                continue;
            auto* grid = window->findChild<QAbstractItemView*>(gridName);
            if (!grid)
                continue;
            writeGridHeader(grid, gridHeaderTexts(name));
            fitGridColumns(grid, gridFittedColumns(name));
            written.append(name);
            // The first window of that name that holds the grid wins; a namesake without it is
            // passed over above.
            break;
        }
    }
    return written;
}

}  // namespace corvane
