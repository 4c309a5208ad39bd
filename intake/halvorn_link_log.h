#pragma once
// The lines of the link log (the settings window's list `memo`), as a list
// model: at most kMaxLines lines, oldest first, each cut to kMaxLineChars.
// A new line is inserted at the end and the oldest leaves at the top, so a
// view lays out only what changed, and whatever the peer sends, the log
// holds at most kMaxLines x kMaxLineChars characters.
#include <QAbstractListModel>
#include <QString>

#include <deque>

namespace corvane {

class HalvornLinkLog : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 1000;
    // Room for the time, an event's line with its two 100-character texts,
    // and the hexadecimal line of kHalvornLogBytes bytes with its note.
    static constexpr int kMaxLineChars = 400;

    explicit HalvornLinkLog(QObject* parent = nullptr);

    // Appends the line (a longer one is cut and ends with "…"); the oldest
    // line goes once there are kMaxLines.
    void append(const QString& line);
    void clear();

    int lineCount() const { return int(lines_.size()); }
    QString line(int row) const;
    // The characters of all lines.
    qsizetype textSize() const { return chars_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::deque<QString> lines_;
    qsizetype chars_ = 0;
};

}  // namespace corvane
