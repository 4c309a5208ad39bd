#include "shell/grid_sizing.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QTableView>

#include <optional>

namespace corvane {

namespace {

// The widths of many texts in one font, as QFontMetrics::horizontalAdvance
// gives them, with each text shaped at most once. Report columns hold tens
// of thousands of numbers, dates and times that differ only in their
// digits; in a font whose ten digits share one advance and are kerned
// against neither each other nor the other characters of a text, such
// texts have the width of their digit pattern ("00:00:00"), so each pattern
// is measured once. The font is checked for that (in 1/64 pixel, the
// shaper's own unit) before a pattern stands for a text; a text with a
// character that fails the check is measured itself.
class TextWidths {
public:
    explicit TextWidths(const QFont& font) : metrics_(font), exact_(font) {}

    int width(const QString& text)
    {
        bool digits = false;
        for (const QChar ch : text)
            if (isDigit(ch)) {
                digits = true;
                break;
            }
        if (digits && digitsAlike(text)) {
            QString pattern = text;
            for (QChar& ch : pattern)
                if (isDigit(ch))
                    ch = QLatin1Char('0');
            return measured(pattern);
        }
        return measured(text);
    }

private:
    static bool isDigit(QChar ch) { return ch >= QLatin1Char('0') && ch <= QLatin1Char('9'); }

    int measured(const QString& text)
    {
        auto it = widths_.constFind(text);
        if (it == widths_.constEnd())
            it = widths_.insert(text, metrics_.horizontalAdvance(text));
        return *it;
    }

    qreal advance(const QString& text) { return exact_.horizontalAdvance(text); }
    qreal advance(QChar a, QChar b)
    {
        const QChar pair[2] = {a, b};
        return exact_.horizontalAdvance(QString(pair, 2));
    }

    // The ten digits share one advance and no pair of them is kerned.
    bool tabularDigits()
    {
        if (!tabular_) {
            digit_ = advance(QStringLiteral("0"));
            bool alike = true;
            for (char a = '0'; a <= '9' && alike; ++a) {
                alike = advance(QString(QLatin1Char(a))) == digit_;
                for (char b = '0'; b <= '9' && alike; ++b)
                    alike = advance(QLatin1Char(a), QLatin1Char(b)) == 2 * digit_;
            }
            tabular_ = alike;
        }
        return *tabular_;
    }

    // `ch` is kerned against no digit, on either side.
    bool unkernedBesideDigits(QChar ch)
    {
        auto it = besideDigits_.constFind(ch);
        if (it != besideDigits_.constEnd())
            return *it;
        const qreal own = advance(QString(ch));
        bool alike = true;
        for (char d = '0'; d <= '9' && alike; ++d)
            alike = advance(ch, QLatin1Char(d)) == own + digit_
                && advance(QLatin1Char(d), ch) == own + digit_;
        besideDigits_.insert(ch, alike);
        return alike;
    }

    bool digitsAlike(const QString& text)
    {
        if (!tabularDigits())
            return false;
        for (const QChar ch : text)
            if (!isDigit(ch) && !unkernedBesideDigits(ch))
                return false;
        return true;
    }

    QFontMetrics metrics_;
    QFontMetricsF exact_;
    QHash<QString, int> widths_;
    std::optional<bool> tabular_;
    qreal digit_ = 0;
    QHash<QChar, bool> besideDigits_;
};

void sizeColumn(QTableView* grid, int column, TextWidths& widths)
{
    const QAbstractItemModel* model = grid->model();
    if (column < 0 || column >= model->columnCount())
        return;
    int widest = 0;
    if (!grid->horizontalHeader()->isHidden())
        widest = widths.width(model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    const int rows = model->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QString text = model->data(model->index(row, column), Qt::DisplayRole).toString();
        widest = std::max(widest, widths.width(text));
    }
    const int gridLine = grid->showGrid() ? 1 : 0;
    grid->setColumnWidth(column, widest + gridLine + 12);
}

}  // namespace

void AutoSizeGridColumn(QTableView* grid, int column)
{
    if (!grid || !grid->model())
        return;
    TextWidths widths(grid->font());
    sizeColumn(grid, column, widths);
}

void auto_size(QTableView* grid)
{
    if (!grid || !grid->model())
        return;
    TextWidths widths(grid->font());
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        sizeColumn(grid, column, widths);
}

}  // namespace corvane
