/*
 * Holds a bounded list of lines in a QStringListModel and keeps their total length in chars_. Each
 * change made here adjusts that total by hand, so rows changed directly through the base class
 * would not be counted.
 */
#include "shell/line_list.h"

namespace corvane {

LineList::LineList(int maxLines, WhenFull whenFull, int maxLineChars, QObject* parent)
    : QStringListModel(parent), maxLines_(maxLines), whenFull_(whenFull), maxLineChars_(maxLineChars)
{
}

QString LineList::fitted(const QString& line) const
{
    // The ellipsis counts towards the limit: with a limit of 10, a 12-character line keeps 9
    // characters plus the ellipsis.
    if (maxLineChars_ > 0 && line.size() > maxLineChars_)
        return line.left(maxLineChars_ - 1) + QChar(0x2026);
    return line;
}

int LineList::makeRoom()
{
    const int n = rowCount();
    if (whenFull_ == WhenFull::Empty && n > maxLines_) {
        clear();
        return 0;
    }
    if (whenFull_ == WhenFull::DropOldest && n >= maxLines_ && n > 0) {
        // The length must be read before the row is removed.
        chars_ -= line(0).size();
        removeRows(0, 1);
        return n - 1;
    }
    return n;
}

void LineList::append(const QString& text)
{
    const int row = makeRoom();
    const QString l = fitted(text);
    insertRows(row, 1);
    setData(index(row), l);
    chars_ += l.size();
}

void LineList::replaceLast(const QString& text)
{
    const int n = whenFull_ == WhenFull::Empty && rowCount() > maxLines_ ? makeRoom() : rowCount();
    if (n == 0) {
        append(text);
        return;
    }
    const QString l = fitted(text);
    // line(n - 1) still returns the old text here, so this must precede setData.
    chars_ += l.size() - line(n - 1).size();
    setData(index(n - 1), l);
}

void LineList::clear()
{
    if (rowCount() > 0)
        removeRows(0, rowCount());
    chars_ = 0;
}

QString LineList::line(int row) const
{
    return data(index(row), Qt::DisplayRole).toString();
}

}  // namespace corvane
