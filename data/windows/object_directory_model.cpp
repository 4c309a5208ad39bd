/*
 * Holds the directory's rows for a table view and keeps ticks and the selected row across reloads.
 * setRows replaces the list under a model reset, matching old state to new rows by id_obj; smaller
 * changes to rows are made in place and emit dataChanged for just the cells and roles affected, so
 * a view need not refresh the whole table. The selected row is an index into the current rows or
 * -1, and it affects what data() returns only through the colours.
 */
#include "data/windows/object_directory_model.h"

#include "data/object_directory_colours.h"

namespace corvane {
namespace {

// Order and count must match the cases in data() and the 6 of columnCount().
const char* const kHeaders[] = {"Группа", "Номер", "Имя", "Пробег", "ID/IMEI", "Тип"};

}  // namespace

ObjectDirectoryModel::ObjectDirectoryModel(QObject* parent) : QAbstractTableModel(parent)
{
    for (const char* h : kHeaders)
        m_headers << QString::fromUtf8(h);
}

void ObjectDirectoryModel::setRows(const std::vector<all_obj>& objects, const QVector<DirectoryRow>& texts)
{
    // Ticks and selection are read out before the rows are cleared. If object 7 was ticked in row
    // 2 and now comes in row 5, row 5 is ticked.
    QSet<qint32> ticked;
    for (const Row& r : m_rows)
        if (r.ticked)
            ticked.insert(r.idObj);
    const qint32 selectedId = m_selected >= 0 && m_selected < m_rows.size() ? m_rows[m_selected].idObj : -1;

    beginResetModel();
    m_rows.clear();
    m_selected = -1;
    // Should the two lists differ in length, the surplus is left out: 10 objects with 8 texts give
    // 8 rows.
    const int n = int(std::min<std::size_t>(objects.size(), std::size_t(texts.size())));
    for (int i = 0; i < n; ++i) {
        const obj& o = objects[std::size_t(i)].obj;
        Row r;
        r.text = texts[i];
        r.idObj = o.id_obj;
        r.rowId = o.row_id;
        r.active = o.active;
        r.ticked = ticked.contains(o.id_obj);
        if (o.id_obj == selectedId)
            m_selected = i;
        m_rows.append(r);
    }
    endResetModel();
}

int ObjectDirectoryModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat, so a valid parent has no rows under it.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ObjectDirectoryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 6;
}

QVariant ObjectDirectoryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& r = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0: return r.text.group;
        case 1: return r.text.number;
        case 2: return r.text.name;
        case 3: return r.text.mileage;
        case 4: return r.text.imei;
        case 5: return r.text.type;
        default: return {};
        }
    case Qt::CheckStateRole:
        // The empty QVariant leaves the other columns without a check box.
        return index.column() == 0 ? QVariant(r.ticked ? Qt::Checked : Qt::Unchecked) : QVariant();
    case Qt::BackgroundRole:
        return directoryRowColours(r.active, index.row() == m_selected).background;
    case Qt::ForegroundRole:
        return directoryRowColours(r.active, index.row() == m_selected).text;
    default:
        return {};
    }
}

bool ObjectDirectoryModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    // Only Qt::Checked (2) ticks the row; Qt::PartiallyChecked (1) counts as unticked.
    m_rows[index.row()].ticked = value.toInt() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags ObjectDirectoryModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ObjectDirectoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers[section];
    return {};
}

bool ObjectDirectoryModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    // EditRole is the default role of QAbstractItemModel::setHeaderData, so both roles set the
    // same caption.
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) || section < 0
        || section >= m_headers.size())
        return false;
    m_headers[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

void ObjectDirectoryModel::setSelectedRow(int r)
{
    // Both the row losing the selection and the one gaining it need new colours; -1 on either side
    // means no such row.
    const int before = m_selected;
    m_selected = r >= 0 && r < m_rows.size() ? r : -1;
    for (int x : {before, m_selected})
        if (x >= 0)
            emit dataChanged(index(x, 0), index(x, 5), {Qt::BackgroundRole, Qt::ForegroundRole});
}

int ObjectDirectoryModel::rowOf(qint32 idObj) const
{
    // Scans from the top, so the first match wins if an id occurs twice.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].idObj == idObj)
            return i;
    return -1;
}

void ObjectDirectoryModel::setActive(int r, bool active)
{
    if (r < 0 || r >= m_rows.size())
        return;
    m_rows[r].active = active;
    emit dataChanged(index(r, 0), index(r, 5), {Qt::BackgroundRole, Qt::ForegroundRole});
}

void ObjectDirectoryModel::setMileage(int r, const QString& text)
{
    if (r < 0 || r >= m_rows.size())
        return;
    m_rows[r].text.mileage = text;
    emit dataChanged(index(r, 3), index(r, 3), {Qt::DisplayRole});
}

void ObjectDirectoryModel::tickAll(bool ticked)
{
    for (Row& r : m_rows)
        r.ticked = ticked;
    // With no rows the last index would be row -1, so nothing is emitted.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, 0), {Qt::CheckStateRole});
}

void ObjectDirectoryModel::invertTicks()
{
    for (Row& r : m_rows)
        r.ticked = !r.ticked;
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, 0), {Qt::CheckStateRole});
}

QVector<int> ObjectDirectoryModel::tickedRows() const
{
    // Row numbers hold until the next setRows, which may reorder the list.
    QVector<int> out;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].ticked)
            out.append(i);
    return out;
}

}  // namespace corvane
