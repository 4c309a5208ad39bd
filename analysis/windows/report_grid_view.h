#pragma once
// Report grids and header boxes as the exports and prints read them.
//
// A report grid on screen is a table view over a model that keeps the
// report's texts as one ReportGrid (row 0 the title row, shown as the
// header): filling it is one hand-over of the texts, with no widget or
// item per cell, so a grid of tens of thousands of rows appears at once.
// A page that colours its cells gives the model a colour rule, asked only
// for the cells on screen.
//
// gridOf reads a grid back as a ReportGrid (the title row and the cells),
// headerLinesOf a header box's lines (get_to_strs); emptyReportGrid takes
// a grid back to its title row and one empty row.
#include "analysis/report_grid.h"
#include "shell/grid_sizing.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <QTableView>

#include <functional>
#include <optional>

class QTableWidget;
class QTextEdit;

namespace corvane {

// The colours of one data cell: background and text.
struct CellColours {
    QColor background;
    QColor foreground;
};

class ReportGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The colours of the cell at `row` (data rows from 1, as in ReportGrid)
    // and `column`; none for the view's own.
    using ColourRule = std::function<std::optional<CellColours>(int row, int column)>;

    explicit ReportGridModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;

    // The title row and the cells, as they are.
    const ReportGrid& grid() const { return grid_; }
    // Everything (title row included) replaced by `grid`.
    void setGrid(ReportGrid grid);
    // The data rows replaced by rows 1.. of `grid` (cut or padded to the
    // columns); the title row stays.
    void setRows(const ReportGrid& grid);
    // `rows` empty data rows.
    void setEmptyRows(int rows);
    void setTitles(const QStringList& titles);

    void setColourRule(ColourRule rule);
    // The colour rule's answers changed (a row was chosen): the cells are
    // painted again.
    void coloursChanged();

private:
    ReportGrid grid_;
    ColourRule colours_;
};

// A report grid: a read-only table view over its own ReportGridModel, with
// the calls the report pages make of it.
class ReportGridView : public QTableView {
    Q_OBJECT
public:
    ReportGridView(int rows, int columns, QWidget* parent = nullptr);

    ReportGridModel& gridModel() const { return *model_; }
    int rowCount() const { return model_->rowCount(); }
    int columnCount() const { return model_->columnCount(); }
    // The text of data cell (row, column), rows from 0; empty outside.
    QString cellText(int row, int column) const { return model_->grid().cell(row + 1, column); }
    QString headerText(int column) const { return model_->grid().cell(0, column); }
    // What the model gives data cell (row, column) for `role` (colours).
    QVariant cellData(int row, int column, int role) const { return model_->data(model_->index(row, column), role); }
    void setHorizontalHeaderLabels(const QStringList& titles) { model_->setTitles(titles); }
    // auto_size, measuring each shape of text once (see TextShapes).
    void autoSize();
    // The same with the shapes of the cells' texts found already (by the
    // report's worker, from the grid it handed over).
    void autoSize(const QList<TextShapes>& shapes);

    // A line shown in the grid's place (a report with no rows says so
    // rather than showing an empty grid); it goes when the grid is filled
    // or emptied again.
    void setNote(const QString& text);
    QString note() const { return note_; }
    // The note of a report built over a period without data, in the
    // interface's language (it follows a switch while shown).
    void showNoData();

signals:
    // A click on a data cell (rows from 0), as QTableWidget gives it.
    void cellClicked(int row, int column);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ReportGridModel* model_;
    QString note_;
    bool noData_ = false;  // note_ is the no-data note
};

// The note of a report built over a period without data, and the main
// window's text that translates it.
inline constexpr char kNoDataForPeriod[] = "нет данных за период";
inline constexpr char kNoDataForPeriodKey[] = "reportGrid.noData";
QString noDataForPeriodText();

ReportGrid gridOf(const QTableWidget& grid);
ReportGrid gridOf(const ReportGridView& grid);
// Every line of the box, in order; an empty box has none.
QStringList headerLinesOf(const QTextEdit& box);
void setHeaderLines(QTextEdit& box, const QStringList& lines);
// The grid back to two rows (the title and one empty row).
void emptyReportGrid(QTableWidget& grid);
void emptyReportGrid(ReportGridView& grid);

}  // namespace corvane
