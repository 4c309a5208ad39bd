/*
 * Keeps the entries in m_all and the filtered selection in m_shown as sequence numbers. An entry's
 * number is m_firstSeq plus its place in m_all, so trimming the front moves m_firstSeq and the
 * remaining numbers stay right. Rows count from the newest, so entryAt reads m_shown from its end.
 * Changes to the shown rows sit between Qt's begin and end calls.
 */
#include "intake/messages_model.h"

#include <QSet>

#include "intake/day_time.h"
#include "shell/language.h"

namespace corvane {

MessagesModel::MessagesModel(QObject* parent) : QAbstractTableModel(parent) {}

void MessagesModel::addtotable(const mess_auto_array& entries)
{
    if (entries.isEmpty())
        return;
    // Qt must be told the exact row range before the data changes, so the matches are counted
    // first.
    int matching = 0;
    for (const mess_auto& e : entries)
        if (matches(e))
            ++matching;
    if (matching > 0)
        beginInsertRows(QModelIndex(), 0, matching - 1);
    for (const mess_auto& e : entries) {
        const quint64 seq = m_firstSeq + m_all.size();
        m_all.push_back(e);
        if (matches(e))
            m_shown.push_back(seq);
    }
    if (matching > 0)
        endInsertRows();

    if (m_all.size() <= size_t(kMaxEntries))
        return;
    // With 4998 entries held and 5 added, 5003 exceed the limit by 3 and m_firstSeq moves on by 3.
    const quint64 newFirst = m_firstSeq + (m_all.size() - kMaxEntries);
    int leaving = 0;
    // m_shown is ascending, so the first number that stays ends the count.
    for (quint64 s : m_shown) {
        if (s >= newFirst)
            break;
        ++leaving;
    }
    const int rows = int(m_shown.size());
    // The oldest entries are the bottom rows: with 10 rows and 2 leaving, rows 8 and 9 go.
    if (leaving > 0)
        beginRemoveRows(QModelIndex(), rows - leaving, rows - 1);
    m_shown.erase(m_shown.begin(), m_shown.begin() + leaving);
    m_all.erase(m_all.begin(), m_all.begin() + qsizetype(newFirst - m_firstSeq));
    m_firstSeq = newFirst;
    if (leaving > 0)
        endRemoveRows();
}

void MessagesModel::clear()
{
    beginResetModel();
    m_firstSeq += m_all.size();
    m_all.clear();
    m_shown.clear();
    endResetModel();
}

void MessagesModel::setFilter(int idObj)
{
    beginResetModel();
    m_filter = idObj > 0 ? idObj : 0;
    m_shown.clear();
    for (size_t i = 0; i < m_all.size(); ++i)
        if (matches(m_all[i]))
            m_shown.push_back(m_firstSeq + i);
    endResetModel();
}

QVector<int> MessagesModel::objectIds() const
{
    QVector<int> ids;
    QSet<int> seen;
    // Walks the whole list, not the filtered selection, so the ids do not depend on the filter.
    for (const mess_auto& e : m_all)
        if (!seen.contains(e.idObj)) {
            seen.insert(e.idObj);
            ids.append(e.idObj);
        }
    return ids;
}

// The row must lie in 0 to rowCount() - 1; data() checks this before calling, other callers must
// too.
const mess_auto& MessagesModel::entryAt(int row) const
{
    return bySeq(m_shown[m_shown.size() - 1 - size_t(row)]);
}

int MessagesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int MessagesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

QString MessagesModel::cellText(const mess_auto& e, int column)
{
    switch (column) {
    case ColReceived: return day_display_text(e.recvTime);
    case ColMessageTime: return day_display_text(e.msgTime);
    case ColObject: return QString::number(e.idObj);
    case ColText: return e.text;
    default: return {};
    }
}

QVariant MessagesModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    return cellText(entryAt(index.row()), index.column());
}

QVariant MessagesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section > 3)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Texts 1107 to 1110 follow the order of Column.
    return restr(1107 + section);
}

}  // namespace corvane
