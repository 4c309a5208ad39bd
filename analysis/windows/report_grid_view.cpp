#include "analysis/windows/report_grid_view.h"

#include <QTableWidget>
#include <QTextEdit>

namespace corvane {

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

QStringList headerLinesOf(const QTextEdit& box)
{
    const QString text = box.toPlainText();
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
    grid.clearContents();
    grid.setRowCount(1);
}

}  // namespace corvane
