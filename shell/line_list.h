#pragma once
// A list model of text lines with a bound, for the logs that outside input
// fills (the status log, the security link's log): a line is appended as
// one inserted row, or replaces the last one, so a view lays out only what
// changed. When a line arrives while the list is full, either the oldest
// line leaves at the top (one removed row: at most maxLines lines), or the
// whole list is emptied first (the status log's documented rule: emptied
// once it holds more than maxLines lines). A line longer than maxLineChars
// (when not 0) is kept cut, ending with "…".
#include <QStringListModel>

namespace corvane {

class LineList : public QStringListModel {
    Q_OBJECT
public:
    enum class WhenFull { DropOldest, Empty };

    LineList(int maxLines, WhenFull whenFull, int maxLineChars = 0, QObject* parent = nullptr);

    // A new last line.
    void append(const QString& line);
    // Replaces the last line (appends to an empty list).
    void replaceLast(const QString& line);
    void clear();

    int maxLines() const { return maxLines_; }
    int maxLineChars() const { return maxLineChars_; }
    int lineCount() const { return rowCount(); }
    QString line(int row) const;
    // The characters of all lines.
    qsizetype textSize() const { return chars_; }

private:
    // Makes room for one line as WhenFull says; the row it goes to.
    int makeRoom();
    QString fitted(const QString& line) const;

    int maxLines_;
    WhenFull whenFull_;
    int maxLineChars_;
    qsizetype chars_ = 0;
};

}  // namespace corvane
