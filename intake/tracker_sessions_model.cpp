/*
 * Feeds a two-column Qt view from the session table, either from a full set of rows or from a list
 * of changes. Both ways end in setRows, which keeps the true table apart from the rows displayed.
 */
#include "intake/tracker_sessions_model.h"

#include "shell/language.h"

namespace corvane {

TrackerSessionsModel::TrackerSessionsModel(QObject* parent) : QAbstractTableModel(parent) {}

void TrackerSessionsModel::apply(const TrackerSessionChanges& changes)
{
    // Changes are replayed on the table without the blank filler row; otherwise the first Added at
    // row 0 would leave the blank below it.
    TrackerSessionRows table = m_table;
    apply_session_changes(table, changes);
    setRows(table);
}

void TrackerSessionsModel::setRows(const TrackerSessionRows& rows)
{
    m_table = rows;
    const TrackerSessionRows next = rows.isEmpty() ? TrackerSessionRows{TrackerSessionRow{}} : rows;
    // An equal row count needs no reset, so the view keeps its selection and scroll position.
    // Going from an empty table to one session also lands here, as both display one row.
    if (next.size() == m_rows.size()) {
        m_rows = next;
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, 1));
        return;
    }
    beginResetModel();
    m_rows = next;
    endResetModel();
}

int TrackerSessionsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TrackerSessionsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant TrackerSessionsModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    const TrackerSessionRow& r = m_rows[index.row()];
    return index.column() == 0 ? r.object : r.session;
}

QVariant TrackerSessionsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && (section == 0 || section == 1))
        return restr(41 + section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

}  // namespace corvane
