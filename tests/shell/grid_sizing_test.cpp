#include "shell/grid_sizing.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

int textWidth(const QWidget& w, const QString& s) { return QFontMetrics(w.font()).horizontalAdvance(s); }

TEST(GridSizing, ColumnFitsItsWidestText)
{
    QTableWidget grid(3, 2);
    grid.setHorizontalHeaderLabels({QStringLiteral("Объект"), QStringLiteral("Пробег, км")});
    const QString longest = QStringLiteral("Грузовик КамАЗ-65115 А123ВС");
    grid.setItem(0, 0, new QTableWidgetItem(QStringLiteral("Авто")));
    grid.setItem(1, 0, new QTableWidgetItem(longest));
    grid.setItem(2, 0, new QTableWidgetItem(QStringLiteral("Газель")));
    grid.setItem(0, 1, new QTableWidgetItem(QStringLiteral("12.5")));

    AutoSizeGridColumn(&grid, 0);
    EXPECT_EQ(grid.columnWidth(0), textWidth(grid, longest) + 1 + 12);

    // The header title counts when it is the widest text.
    const int before = grid.columnWidth(1);
    AutoSizeGridColumn(&grid, 1);
    EXPECT_EQ(grid.columnWidth(1), textWidth(grid, QStringLiteral("Пробег, км")) + 1 + 12);
    EXPECT_NE(grid.columnWidth(1), before);

    // The grid's own font is what is measured; without grid lines no extra pixel.
    QFont big = grid.font();
    big.setPointSize(big.pointSize() * 2);
    grid.setFont(big);
    grid.setShowGrid(false);
    AutoSizeGridColumn(&grid, 0);
    EXPECT_EQ(grid.columnWidth(0), textWidth(grid, longest) + 12);

    AutoSizeGridColumn(&grid, 7);  // no such column: nothing happens
    AutoSizeGridColumn(nullptr, 0);
}

TEST(GridSizing, AutoSizeEveryColumnOfAModelView)
{
    QStandardItemModel model(2, 3);
    const QString texts[2][3] = {{QStringLiteral("a"), QStringLiteral("bbbbbbbbbbbbbbbb"), QString()},
                                 {QStringLiteral("ccccccccc"), QStringLiteral("d"), QString()}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            model.setItem(r, c, new QStandardItem(texts[r][c]));
    QTableView view;
    view.setModel(&model);
    view.horizontalHeader()->hide();
    auto_size(&view);
    EXPECT_EQ(view.columnWidth(0), textWidth(view, texts[1][0]) + 13);
    EXPECT_EQ(view.columnWidth(1), textWidth(view, texts[0][1]) + 13);
    // Empty column: line and margin only, but never below the header's minimum.
    EXPECT_EQ(view.columnWidth(2), std::max(13, view.horizontalHeader()->minimumSectionSize()));
}

}  // namespace
}  // namespace corvane
