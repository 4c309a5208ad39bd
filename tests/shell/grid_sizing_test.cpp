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

// Texts that differ only in their digits are measured by their digit
// pattern when the font allows it: the widths must be what measuring every
// text gives, for numbers, dates, times, digits beside letters and marks.
TEST(GridSizing, ManyNumberTextsGetTheWidthOfTheirWidestText)
{
    const QList<QStringList> columns = {
        {QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("11"), QStringLiteral("40000"),
         QStringLiteral("19999")},
        {QStringLiteral("01-03-2024"), QStringLiteral("31-12-1999"), QStringLiteral("11-11-1111")},
        {QStringLiteral("00:00:00"), QStringLiteral("23:59:59"), QStringLiteral("11:11:11")},
        {QStringLiteral("U бортовое=12.5в"), QStringLiteral("U бортовое=1.75в"), QStringLiteral("1E-6"),
         QStringLiteral("Склад 7"), QStringLiteral("A1V1W1Y1"), QStringLiteral("1T1f1r1")},
    };
    QStandardItemModel model(5, int(columns.size()));
    for (int c = 0; c < columns.size(); ++c)
        for (int r = 0; r < columns[c].size(); ++r)
            model.setItem(r, c, new QStandardItem(columns[c][r]));
    QTableView view;
    view.setModel(&model);
    view.horizontalHeader()->hide();
    for (const int pointSize : {9, 13}) {
        QFont font = view.font();
        font.setPointSize(pointSize);
        view.setFont(font);
        auto_size(&view);
        for (int c = 0; c < columns.size(); ++c) {
            int widest = 0;
            for (const QString& text : columns[c])
                widest = std::max(widest, textWidth(view, text));
            EXPECT_EQ(view.columnWidth(c), std::max(widest + 13, view.horizontalHeader()->minimumSectionSize()))
                << "column " << c << ", " << pointSize << " pt";
        }
    }
}

// Fitting from the shapes of the texts, found apart from the grid, gives
// the widths measuring every text gives, for the same columns as above,
// with the header shown and hidden, and in a font twice the size.
TEST(GridSizing, FittingFromTextShapesEqualsMeasuringEveryText)
{
    const QList<QStringList> columns = {
        {QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("40000"), QStringLiteral("19999"), QString()},
        {QStringLiteral("01-03-2024"), QStringLiteral("31-12-1999"), QStringLiteral("11-11-1111")},
        {QStringLiteral("---"), QStringLiteral("U бортовое=12.5в"), QStringLiteral("---"),
         QStringLiteral("U бортовое=1.75в"), QStringLiteral("A1V1W1Y1"), QStringLiteral("1T1f1r1")},
        {QStringLiteral("x")},
    };
    QStandardItemModel model(6, int(columns.size()));
    model.setHorizontalHeaderLabels({QStringLiteral("№"), QStringLiteral("Дата"), QStringLiteral("Напряжение бортовой сети"),
                                     QStringLiteral("Очень длинный заголовок столбца")});
    QList<TextShapes> shapes(columns.size());
    for (int c = 0; c < columns.size(); ++c)
        for (int r = 0; r < columns[c].size(); ++r) {
            model.setItem(r, c, new QStandardItem(columns[c][r]));
            shapes[c].add(columns[c][r]);
        }
    for (int r = columns[3].size(); r < 6; ++r)
        shapes[3].add(QString());
    EXPECT_EQ(shapes[1].shapes(), QStringList{QStringLiteral("00-00-0000")});
    EXPECT_EQ(shapes[0].shapes(), (QStringList{QStringLiteral("0"), QStringLiteral("00000"), QString()}));

    QTableView view;
    view.setModel(&model);
    for (const bool header : {true, false})
        for (const int pointSize : {9, 18}) {
            view.horizontalHeader()->setHidden(!header);
            QFont font = view.font();
            font.setPointSize(pointSize);
            view.setFont(font);
            auto_size(&view);
            QList<int> measured;
            for (int c = 0; c < columns.size(); ++c)
                measured.append(view.columnWidth(c));
            for (int c = 0; c < columns.size(); ++c)
                view.setColumnWidth(c, 500);
            fit_columns(&view, shapes);
            for (int c = 0; c < columns.size(); ++c)
                EXPECT_EQ(view.columnWidth(c), measured[c])
                    << "column " << c << ", " << pointSize << " pt, header " << header;
        }
}

// Copies of one text (as report rows share a date or a figure) give the
// shapes that separate texts of the same characters give, in the same
// order: repeated at once, after others, after enough others to leave the
// recent ones, empty and null, static and built.
TEST(GridSizing, SharedTextsGiveTheShapesOfSeparateOnes)
{
    const QString date = QStringLiteral("05-03-2024").toUpper();  // built, not static
    const QString none = QStringLiteral("---");
    const QString figure = QString::number(120);
    const QList<QList<QString>> sequences = {
        {QString(), QString(), QStringLiteral("1"), QString()},
        {QStringLiteral(""), QString(), QStringLiteral("")},
        {date, date, figure, date, date},
        {none, none, figure, none},
        {date, QStringLiteral("a"), QStringLiteral("b1"), QStringLiteral("c22"), QStringLiteral("d333"), date, date,
         figure, figure, QStringLiteral("999"), figure},
    };
    for (const QList<QString>& texts : sequences) {
        TextShapes shared, separate;
        for (const QString& t : texts) {
            shared.add(t);
            separate.add(t.isNull() ? QString() : QString(t.constData(), t.size()));
        }
        EXPECT_EQ(shared.shapes(), separate.shapes()) << texts.join(QLatin1Char('|')).toStdString();
    }
}

}  // namespace
}  // namespace corvane
