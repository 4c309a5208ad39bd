#pragma once
// The list of the objects directory (`lbObjects`): one row per loaded
// object, with its tick, its six columns and the colours of its
// synchronisation flag. Every row carries its object's id_obj and gps_objects
// row id; the selected row (the object the details show) is held here
// apart from the ticks (the batch that delete acts on).
#include "data/objects_tree_model.h"

#include <QAbstractTableModel>
#include <QSet>
#include <QVector>

namespace corvane {

class ObjectDirectoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Row {
        DirectoryRow text;
        qint32 idObj = 0;
        qint64 rowId = 0;
        bool active = true;
        bool ticked = false;
    };

    explicit ObjectDirectoryModel(QObject* parent = nullptr);

    // The rows of `objects` with the texts of `texts` (same order, one per
    // object). Ticks and the selected row stay with their objects (by
    // id_obj) where those are still listed.
    void setRows(const std::vector<all_obj>& objects, const QVector<DirectoryRow>& texts);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The column captions (the language switch rewrites them).
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;

    const Row& row(int r) const { return m_rows[r]; }
    int selectedRow() const { return m_selected; }
    void setSelectedRow(int r);
    // The row of an id_obj, -1 when none.
    int rowOf(qint32 idObj) const;
    void setActive(int r, bool active);
    // The "Пробег" column of row `r` after a recalculation.
    void setMileage(int r, const QString& text);

    void tickAll(bool ticked);
    void invertTicks();
    // The ticked rows, first to last.
    QVector<int> tickedRows() const;

private:
    QVector<Row> m_rows;
    int m_selected = -1;
    QStringList m_headers;
};

}  // namespace corvane
