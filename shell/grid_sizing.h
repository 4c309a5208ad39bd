#pragma once
// Column widths of report grids fitted to their texts.
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>

class QTableView;

namespace corvane {

// Sets the column's width to its widest text (the header title and every
// row, measured in the grid's font) + the grid line width + 12 pixels.
// Works on a QTableWidget and on any table view over a model. The header's
// minimum section size still applies.
void AutoSizeGridColumn(QTableView* grid, int column);
// AutoSizeGridColumn for every column.
void auto_size(QTableView* grid);

// The texts of a column as sizing sees them: each with its digits read as
// '0' (a date, a time or a number of so many digits), once each. Made where
// the texts are made (any thread, no font), so that the grid's thread
// measures a few shapes instead of every cell.
class TextShapes {
public:
    void add(const QString& text);
    const QStringList& shapes() const { return shapes_; }

private:
    QStringList shapes_;
    QSet<QString> seen_;
    std::array<QString, 4> recent_;  // neighbouring rows mostly repeat these
    size_t recentCount_ = 0;
    size_t next_ = 0;
    QString shape_;
    QString last_;  // the text added last
};

// auto_size from the shapes of each column's texts: the widest shape, the
// header title counting when shown. A column whose digits the font tells
// apart (or kerns beside its other characters) is measured text by text.
void fit_columns(QTableView* grid, const QList<TextShapes>& shapes);

}  // namespace corvane
