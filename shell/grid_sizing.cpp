#include "shell/grid_sizing.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <array>
#include <optional>

namespace corvane {

namespace {

bool isDigit(QChar ch)
{
    return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
}

// `text` with its digits read as '0', into `shape` (whose room is kept
// from text to text).
void writeShape(const QString& text, QString& shape)
{
    const QChar* in = text.constData();
    const qsizetype n = text.size();
    shape.resize(n);
    QChar* out = shape.data();
    for (qsizetype i = 0; i < n; ++i)
        out[i] = isDigit(in[i]) ? QLatin1Char('0') : in[i];
}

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
        if (std::none_of(text.begin(), text.end(), isDigit) || !tabularDigits())
            return measured(text);
        writeShape(text, pattern_);
        return standsForItsDigits(pattern_) ? measured(pattern_) : measured(text);
    }

    // A text of this shape (digits as '0') has the width of the shape: it
    // has no digits, or the font's digits share one advance and none of its
    // other characters is kerned beside a digit.
    bool standsForItsDigits(const QString& shape)
    {
        if (std::none_of(shape.begin(), shape.end(), isDigit))
            return true;
        if (!tabularDigits())
            return false;
        return std::all_of(shape.begin(), shape.end(),
                           [this](QChar ch) { return isDigit(ch) || unkernedBesideDigits(ch); });
    }

private:
    // Latin and Cyrillic characters: what unkernedBesideDigits found for
    // them is kept in a table, for the rest by hash.
    static constexpr char16_t kNearChars = 0x500;
    static std::array<qint8, kNearChars> notAskedYet()
    {
        std::array<qint8, kNearChars> a;
        a.fill(-1);
        return a;
    }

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
        const bool near = ch.unicode() < kNearChars;
        if (near && nearChars_[ch.unicode()] >= 0)
            return nearChars_[ch.unicode()];
        if (!near) {
            auto it = besideDigits_.constFind(ch);
            if (it != besideDigits_.constEnd())
                return *it;
        }
        const qreal own = advance(QString(ch));
        bool alike = true;
        for (char d = '0'; d <= '9' && alike; ++d)
            alike = advance(ch, QLatin1Char(d)) == own + digit_
                && advance(QLatin1Char(d), ch) == own + digit_;
        if (near)
            nearChars_[ch.unicode()] = alike;
        else
            besideDigits_.insert(ch, alike);
        return alike;
    }

    QFontMetrics metrics_;
    QFontMetricsF exact_;
    QHash<QString, int> widths_;
    std::optional<bool> tabular_;
    qreal digit_ = 0;
    std::array<qint8, kNearChars> nearChars_ = notAskedYet();  // -1: not asked yet
    QHash<QChar, bool> besideDigits_;
    QString pattern_;
};

int headerWidth(QTableView* grid, int column, TextWidths& widths)
{
    if (grid->horizontalHeader()->isHidden())
        return 0;
    return widths.width(grid->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
}

void setFittedWidth(QTableView* grid, int column, int widest)
{
    const int gridLine = grid->showGrid() ? 1 : 0;
    grid->setColumnWidth(column, widest + gridLine + 12);
}

void sizeColumn(QTableView* grid, int column, TextWidths& widths)
{
    const QAbstractItemModel* model = grid->model();
    if (column < 0 || column >= model->columnCount())
        return;
    int widest = headerWidth(grid, column, widths);
    const int rows = model->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QString text = model->data(model->index(row, column), Qt::DisplayRole).toString();
        widest = std::max(widest, widths.width(text));
    }
    setFittedWidth(grid, column, widest);
}

}  // namespace

void TextShapes::add(const QString& text)
{
    // The very characters added last (a copy of the same text, as the rows
    // of a report share a date or a figure; `last_` keeps them unchanged):
    // their shape is among the recent ones already.
    if (recentCount_ > 0 && text.constData() == last_.constData() && text.size() == last_.size())
        return;
    last_ = text;
    writeShape(text, shape_);
    for (size_t i = 0; i < recentCount_; ++i)
        if (recent_[i] == shape_)
            return;
    recent_[next_] = shape_;
    next_ = (next_ + 1) % recent_.size();
    recentCount_ = std::max(recentCount_, next_ == 0 ? recent_.size() : next_);
    if (!seen_.contains(shape_)) {
        seen_.insert(shape_);
        shapes_.append(shape_);
    }
}

void fit_columns(QTableView* grid, const QList<TextShapes>& shapes)
{
    if (!grid || !grid->model())
        return;
    TextWidths widths(grid->font());
    const int columns = std::min(grid->model()->columnCount(), int(shapes.size()));
    for (int column = 0; column < columns; ++column) {
        const QStringList& each = shapes[column].shapes();
        if (!std::all_of(each.begin(), each.end(), [&widths](const QString& s) { return widths.standsForItsDigits(s); })) {
            sizeColumn(grid, column, widths);  // the font tells the digits apart: every text counts
            continue;
        }
        int widest = headerWidth(grid, column, widths);
        for (const QString& shape : each)
            widest = std::max(widest, widths.width(shape));
        setFittedWidth(grid, column, widest);
    }
}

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
