/*
 * Shows a report grid as a table, with grid row 0 as the column titles and the other rows as data.
 * The model's setters for rows and titles build a new grid and pass it to setGrid, which resets
 * the model. The view clears its note on that reset, so a "no data" note has to be set after the
 * rows. The free functions at the end read and empty both this view and a plain table widget, and
 * convert header text to lines and back.
 */
#include "analysis/windows/report_grid_view.h"

#include <QPainter>
#include <algorithm>

#include "shell/grid_sizing.h"
#include "shell/language.h"
#include "shell/language_windows.h"

#include <QTableWidget>
#include <QTextEdit>

#include <utility>

namespace corvane {

ReportGridModel::ReportGridModel(QObject* parent) : QAbstractTableModel(parent) {}

int ReportGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : std::max(0, grid_.rowCount() - 1);
}

int ReportGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : grid_.columns;
}

QVariant ReportGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // Model row 0 is grid row 1, and the colour rule is given this shifted number, so it sees the
    // first data row as 1.
    const int row = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
        return grid_.cell(row, index.column());
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
        if (colours_)
            if (const std::optional<CellColours> c = colours_(row, index.column()))
                return role == Qt::BackgroundRole ? c->background : c->foreground;
        return {};
    default:
        return {};
    }
}

QVariant ReportGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A column without a title shows its number, as a table widget's does.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && !grid_.cell(0, section).isEmpty())
        return grid_.cell(0, section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool ReportGridModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::EditRole || section < 0 || section >= grid_.columns)
        return false;
    // Row 0 can be relied on because setGrid adds one to a grid without rows. The title is stored
    // in the grid itself, so gridOf returns the changed text.
    grid_.rows[0][section] = value.toString();
    emit headerDataChanged(Qt::Horizontal, section, section);
    return true;
}

void ReportGridModel::setGrid(ReportGrid grid)
{
    beginResetModel();
    grid_ = std::move(grid);
    if (grid_.rows.isEmpty())
        grid_.addRow({});
    endResetModel();
}

// Replaces the data rows but keeps the current titles and column count; row 0 of the given grid is
// skipped.
void ReportGridModel::setRows(const ReportGrid& grid)
{
    ReportGrid g;
    g.columns = grid_.columns;
    g.rows.reserve(grid.rowCount());
    g.addRow(grid_.rows.value(0));
    // The report's rows are kept as they are when they fit (shared, not
    // copied).
    for (int r = 1; r < grid.rowCount(); ++r) {
        if (grid.rows[r].size() == g.columns)
            g.rows.append(grid.rows[r]);
        else
            g.addRow(grid.rows[r]);
    }
    setGrid(std::move(g));
}

void ReportGridModel::setEmptyRows(int rows)
{
    ReportGrid g;
    g.columns = grid_.columns;
    g.addRow(grid_.rows.value(0));
    for (int r = 0; r < rows; ++r)
        g.addRow({});
    setGrid(std::move(g));
}

// Titles can widen the grid but not narrow it. Five titles turn 3 columns into 5; three titles on
// 5 columns leave the last two blank, and headerData then shows 4 and 5 there.
void ReportGridModel::setTitles(const QStringList& titles)
{
    ReportGrid g = grid_;
    if (titles.size() > g.columns)
        g.columns = int(titles.size());
    if (g.rows.isEmpty())
        g.rows.append(QStringList());
    g.rows[0] = titles;
    // Every row cut or padded to the columns.
    for (QStringList& row : g.rows) {
        while (row.size() < g.columns)
            row.append(QString());
        if (row.size() > g.columns)
            row = row.mid(0, g.columns);
    }
    setGrid(std::move(g));
}

void ReportGridModel::setColourRule(ColourRule rule)
{
    colours_ = std::move(rule);
    coloursChanged();
}

// Lets views repaint when the rule's answers change but the grid does not. An empty model has no
// corner cells to name, hence the check.
void ReportGridModel::coloursChanged()
{
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::BackgroundRole, Qt::ForegroundRole});
}

ReportGridView::ReportGridView(int rows, int columns, QWidget* parent)
    : QTableView(parent), model_(new ReportGridModel(this))
{
    ReportGrid g;
    g.columns = columns;
    for (int r = 0; r <= rows; ++r)
        g.addRow({});
    model_->setGrid(std::move(g));
    setModel(model_);
    // The column captions are window texts: the language switch reads and
    // writes them through the model, as it did a table widget's header items.
    setProperty(kModelHeaderProperty, true);
    // The row sent is the model's, counted from 0 without the titles; a handler that counts the
    // title row as 0 must add 1.
    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { emit cellClicked(index.row(), index.column()); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { setNote(QString()); });
    connect(&Language::instance(), &Language::languageChanged, this, [this] {
        if (noData_)
            showNoData();
    });
}

QString noDataForPeriodText()
{
    return Language::instance().windowText(QStringLiteral("Form1"), QLatin1String(kNoDataForPeriodKey),
                                           QString::fromUtf8(kNoDataForPeriod));
}

void ReportGridView::setNote(const QString& text)
{
    // Cleared before the early return, so even an unchanged text stops being refreshed on a
    // language switch; showNoData sets the flag again after this call.
    noData_ = false;
    if (note_ == text)
        return;
    note_ = text;
    viewport()->update();
}

void ReportGridView::showNoData()
{
    setNote(noDataForPeriodText());
    noData_ = true;
}

void ReportGridView::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    if (note_.isEmpty())
        return;
    // Below the grid's (empty) first row when there is room, across the
    // visible width.
    QPainter painter(viewport());
    QRect r = viewport()->rect();
    // With a 30-pixel first row at position 0 the note starts at 34. If a line of text does not
    // fit below that, it starts at the top of the viewport.
    const int below = rowViewportPosition(0) + std::max(rowHeight(0), 0) + 4;
    if (below + fontMetrics().height() <= r.bottom())
        r.setTop(below);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(r.adjusted(8, 0, -8, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, note_);
}

void ReportGridView::autoSize()
{
    autoSize(columnShapes(model_->grid()));
}

// The shapes must belong to the grid now shown. Taking them ready-made lets a worker do the
// measuring pass over the texts.
void ReportGridView::autoSize(const QList<TextShapes>& shapes)
{
    fit_columns(this, shapes);
}

// Gives a table widget's contents the form the view's grid has: titles in row 0, table row r in
// row r + 1, missing items as empty texts.
ReportGrid gridOf(const QTableWidget& grid)
{
    ReportGrid g;
    g.columns = grid.columnCount();
    QStringList title;
    for (int c = 0; c < g.columns; ++c) {
        const QTableWidgetItem* h = grid.horizontalHeaderItem(c);
        title.append(h ? h->text() : QString());
    }
    g.addRow(title);
    for (int r = 0; r < grid.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < g.columns; ++c) {
            const QTableWidgetItem* item = grid.item(r, c);
            row.append(item ? item->text() : QString());
        }
        g.addRow(row);
    }
    return g;
}

ReportGrid gridOf(const ReportGridView& grid)
{
    return grid.gridModel().grid();
}

QStringList headerLinesOf(const QTextEdit& box)
{
    const QString text = box.toPlainText();
    // Splitting an empty text would give one empty line instead of none.
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('\n'));
}

void setHeaderLines(QTextEdit& box, const QStringList& lines)
{
    box.setPlainText(lines.join(QLatin1Char('\n')));
}

void emptyReportGrid(QTableWidget& grid)
{
    // clearContents leaves the column headers in place, so the titles survive above the one blank
    // row.
    grid.clearContents();
    grid.setRowCount(1);
}

void emptyReportGrid(ReportGridView& grid)
{
    grid.gridModel().setEmptyRows(1);
}

}  // namespace corvane
