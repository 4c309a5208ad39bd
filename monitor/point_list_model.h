#pragma once
// The point list (`chPoints`): one row per record of the selection, in the
// same order, with its check state kept in a vector beside the records.
// Texts are made when a row is shown, so a list of a million records costs
// no more than its check states. Colours and icons by message code.
#include "monitor/point_texts.h"
#include "monitor/selection.h"

#include <QAbstractListModel>
#include <QColor>

#include <vector>

namespace corvane {

// Background and text colour of a list row, and its icon in ImageList1
// (-1: none).
struct PointRowStyle {
    QColor background;
    QColor text;
    int icon = -1;
};
PointRowStyle pointRowStyle(const TrackPoint& p);

class PointListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // Role of the ImageList1 icon number (int, -1 none).
    static constexpr int IconRole = Qt::UserRole + 1;

    explicit PointListModel(Selection& selection, QObject* parent = nullptr);

    void setTextContext(const PointTextContext& ctx);
    const PointTextContext& textContext() const { return ctx_; }

    // refresh_points_gps: rebuilds the rows from the selection (checks
    // cleared), sets the car sprite position to the newest position and
    // collects the checked positions.
    void refresh_points_gps();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The text of row i (chPointsDrawItem's line).
    QString lineText(int row) const;

    bool isChecked(int row) const;
    void setChecked(int row, bool checked);
    // TeButton21Click / TeButton23Click / TeButton24Click (the caller then
    // redraws the map).
    void checkAll();
    void uncheckAll();
    void invertAll();

    // Every checked row, ascending.
    std::vector<int> checkedRows() const;

    // get_chPointsChecked: the rows of checked positions, rebuilt.
    const std::vector<int>& get_chPointsChecked();
    const std::vector<int>& checkedPointIndexes() const { return checkedPositions_; }

    // TeButton25Click: the unchecked records stay, in order; the rows are
    // rebuilt. Returns how many records were removed.
    int removeChecked();

signals:
    // A row's check changed by the user (chPointsClickCheck).
    void checkToggled(int row);

private:
    void setAllChecks(int mode);

    Selection& selection_;
    PointTextContext ctx_;
    std::vector<quint8> checks_;
    std::vector<int> standstillRows_;  // rows of stops and parkings, ascending
    std::vector<int> checkedPositions_;
};

}  // namespace corvane
