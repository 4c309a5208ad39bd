/*
 * Presents the selection's records to Qt views as flat, checkable rows and can cut the checked
 * records out. The records stay in the selection; the model keeps a check byte per row and lists
 * of row numbers derived from them. These go stale when the records change, so refresh_points_gps
 * has to follow such a change, and code that reads records by row tests both lengths. Text, colour
 * and icon are worked out from the record on each request.
 */
#include "monitor/point_list_model.h"

#include <algorithm>

namespace corvane {

// Device messages are coloured by code and have no icon; a position gets icon 1 when named,
// otherwise 0, a parking 2 and a stop 3. A code not listed falls to grey.
PointRowStyle pointRowStyle(const TrackPoint& p)
{
    const QColor white(0xFF, 0xFF, 0xFF);
    const QColor black(0, 0, 0);
    switch (p.message) {
    case 80: case 89: case 91: case 112: case 114: case 117: case 118: case 178: case 189:
        return {QColor(0xFF, 0x00, 0x00), white, -1};
    case 81: case 90: case 113: case 115: case 191:
        return {QColor(0x00, 0xFF, 0x00), black, -1};
    case 4: case 5: case 6:
        return {QColor(0xBD, 0x61, 0x0D), white, -1};
    case 7:
        return {QColor(0xCD, 0xB8, 0xF0), black, -1};
    case 106: case 234:
        return {QColor(0x59, 0x87, 0xD6), white, -1};
    case 107: case 235:
        return {QColor(0x08, 0x3D, 0x97), white, -1};
    case 121:
        return {QColor(0xFF, 0x00, 0xF0), white, -1};
    case 122:
        return {QColor(0x9E, 0x0D, 0xBD), white, -1};
    case kCodePosition:
        return {white, black, p.named ? 1 : 0};
    case kCodeParking:
        return {white, black, 2};
    case kCodeStop:
        return {white, black, 3};
    default:
        return {QColor(0xC0, 0xC0, 0xC0), black, -1};
    }
}

PointListModel::PointListModel(Selection& selection, QObject* parent)
    : QAbstractListModel(parent), selection_(selection)
{
}

void PointListModel::setTextContext(const PointTextContext& ctx)
{
    ctx_ = ctx;
    // Rows keep no text, so having the views fetch it again is enough; an empty list has no index
    // to report.
    if (!checks_.empty())
        emit dataChanged(index(0), index(int(checks_.size()) - 1), {Qt::DisplayRole});
}

void PointListModel::refresh_points_gps()
{
    beginResetModel();
    selection_.carPosValid = false;
    selection_.carPosLat = selection_.carPosLon = kUnsetCoordinate;
    const auto& recs = selection_.trackPoints.records();
    // One unchecked byte per record: earlier checks are lost here, and rowCount follows this
    // length.
    checks_.assign(recs.size(), 0);
    standstillRows_.clear();
    // Filled in rising order, which the binary search in lineText relies on.
    for (size_t i = 0; i < recs.size(); ++i)
        if (recs[i].isStandstill())
            standstillRows_.push_back(int(i));
    // With the newest record first, the first position found is the newest; without one,
    // carPosValid stays false.
    for (const TrackPoint& p : recs) {
        if (p.isPosition()) {
            selection_.carPosLat = p.lat;
            selection_.carPosLon = p.lon;
            selection_.carPosValid = true;
            break;
        }
    }
    endResetModel();
    get_chPointsChecked();
}

int PointListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(checks_.size());
}

QString PointListModel::lineText(int row) const
{
    if (row < 0 || row >= int(checks_.size()) || row >= selection_.trackPoints.size())
        return QString();
    const TrackPoint& p = selection_.trackPoints[row];
    // The newest stop or parking is numbered with their count, the oldest 1.
    const auto before = std::lower_bound(standstillRows_.begin(), standstillRows_.end(), row);
    // With five standstills, the topmost has none before it and gets 5, the last has four and gets
    // 1. pointListLine counts this local copy down, so nothing carries over to another row.
    int number = int(standstillRows_.size()) - int(before - standstillRows_.begin());
    return pointListLine(selection_.trackPoints, p, ctx_, number);
}

QVariant PointListModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    if (!index.isValid() || row >= int(checks_.size()) || row >= selection_.trackPoints.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return lineText(row);
    case Qt::CheckStateRole:
        return checks_[size_t(row)] ? Qt::Checked : Qt::Unchecked;
    case Qt::BackgroundRole:
        return pointRowStyle(selection_.trackPoints[row]).background;
    case Qt::ForegroundRole:
        return pointRowStyle(selection_.trackPoints[row]).text;
    case IconRole:
        return pointRowStyle(selection_.trackPoints[row]).icon;
    default:
        return {};
    }
}

bool PointListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole || index.row() >= int(checks_.size()))
        return false;
    const bool checked = value.toInt() == Qt::Checked;
    setChecked(index.row(), checked);
    // Sent even when the state was already the same; a direct call of setChecked does not send it.
    emit checkToggled(index.row());
    return true;
}

Qt::ItemFlags PointListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

bool PointListModel::isChecked(int row) const
{
    return row >= 0 && row < int(checks_.size()) && checks_[size_t(row)];
}

void PointListModel::setChecked(int row, bool checked)
{
    if (row < 0 || row >= int(checks_.size()) || bool(checks_[size_t(row)]) == checked)
        return;
    checks_[size_t(row)] = checked ? 1 : 0;
    const QModelIndex i = index(row);
    emit dataChanged(i, i, {Qt::CheckStateRole});
}

void PointListModel::setAllChecks(int mode)
{
    // Mode 0 clears, 1 sets and 2 flips each byte, which stays 0 or 1.
    for (quint8& c : checks_)
        c = mode == 2 ? quint8(!c) : quint8(mode);
    if (!checks_.empty())
        emit dataChanged(index(0), index(int(checks_.size()) - 1), {Qt::CheckStateRole});
    get_chPointsChecked();
}

void PointListModel::checkAll()
{
    setAllChecks(1);
}

void PointListModel::uncheckAll()
{
    setAllChecks(0);
}

void PointListModel::invertAll()
{
    setAllChecks(2);
}

std::vector<int> PointListModel::checkedRows() const
{
    std::vector<int> rows;
    for (size_t i = 0; i < checks_.size(); ++i)
        if (checks_[i])
            rows.push_back(int(i));
    return rows;
}

const std::vector<int>& PointListModel::get_chPointsChecked()
{
    checkedPositions_.clear();
    const auto& recs = selection_.trackPoints.records();
    // The list holds until the next call, so a single setChecked does not show in
    // checkedPointIndexes by itself.
    for (size_t i = 0; i < checks_.size() && i < recs.size(); ++i)
        if (checks_[i] && recs[i].isPosition())
            checkedPositions_.push_back(int(i));
    return checkedPositions_;
}

int PointListModel::removeChecked()
{
    auto& recs = selection_.trackPoints.records();
    size_t out = 0;
    for (size_t i = 0; i < recs.size(); ++i) {
        // Kept records slide down over removed ones: with rows 1 and 3 of five checked, 2 moves to
        // 1 and 4 to 2, out ends at 3 and two are removed.
        if (i < checks_.size() && checks_[i])
            continue;
        if (out != i)
            recs[out] = recs[i];
        ++out;
    }
    const int removed = int(recs.size() - out);
    recs.resize(out);
    selection_.changed();
    // The check bytes still describe the old rows; without this rebuild they would mark the wrong
    // records.
    refresh_points_gps();
    return removed;
}

}  // namespace corvane
