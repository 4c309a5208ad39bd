#pragma once
// The grid part of refresh_sgs: the translated header row written into the
// report grids that the window re-translation does not reach (their headers
// are set by the program, not captured from the window).
#include <QList>
#include <QString>
#include <QStringList>

class QAbstractItemView;
class QWidget;

namespace corvane {

// Writes headers, column 0 onward, into the columns the grid has (a header
// longer than the grid is cut, a shorter one leaves the other columns as
// they are). Works on a QTableWidget, a QTreeWidget and any view over a
// model: a model that takes no header data is told that its header changed,
// so it shows its own texts of the moment.
void writeGridHeader(QAbstractItemView* grid, const QStringList& headers);

// Fits a grid's columns as its table says (language_headers.h): all
// columns, the leading ones, or the window's own fitting, which is its
// invokable auto_size() when it has one.
void fitGridColumns(QAbstractItemView* grid, int fitted);

// For every grid of captionGrids(): finds it in the window it belongs to
// ("fmSliv.sgSliv" in the window named fmSliv; a bare name in the main
// window "Form1"), writes its header in the current language and fits it.
// Returns the grids written, as named in captionGrids().
QStringList refreshGridHeaders(const QList<QWidget*>& windows);

}  // namespace corvane
