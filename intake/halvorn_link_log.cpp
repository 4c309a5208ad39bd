/*
 * Holds the log's lines in a deque and reports each change to attached views through the model's
 * begin and end calls, which have to bracket the change itself. append and clear keep chars_ equal
 * to the summed length of the stored lines.
 */
#include "intake/halvorn_link_log.h"

namespace corvane {

HalvornLinkLog::HalvornLinkLog(QObject* parent) : QAbstractListModel(parent) {}

void HalvornLinkLog::append(const QString& line)
{
    if (int(lines_.size()) >= kMaxLines) {
        beginRemoveRows(QModelIndex(), 0, 0);
        chars_ -= lines_.front().size();
        lines_.pop_front();
        endRemoveRows();
    }
    // Taken after the removal: in a full log the new row is 999, not 1000.
    const int row = int(lines_.size());
    beginInsertRows(QModelIndex(), row, row);
    if (line.size() > kMaxLineChars)
        lines_.push_back(line.left(kMaxLineChars - 1) + QChar(0x2026));
    else
        lines_.push_back(line);
    // Counts the stored line, so a cut one adds 400, ellipsis included.
    chars_ += lines_.back().size();
    endInsertRows();
}

void HalvornLinkLog::clear()
{
    if (lines_.empty())
        return;
    beginResetModel();
    lines_.clear();
    chars_ = 0;
    endResetModel();
}

QString HalvornLinkLog::line(int row) const
{
    return row >= 0 && row < int(lines_.size()) ? lines_[size_t(row)] : QString();
}

int HalvornLinkLog::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(lines_.size());
}

QVariant HalvornLinkLog::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= int(lines_.size()))
        return QVariant();
    return lines_[size_t(index.row())];
}

}  // namespace corvane
