#pragma once
// The list of the incoming-messages window: at most 5000 entries, oldest
// first, shown newest first, optionally only those of one object. New
// batches are inserted at the top and the oldest entries leave at the
// bottom, so a view keeps its state instead of being refilled.
#include <QAbstractTableModel>
#include <QVector>
#include <deque>

#include "intake/mess_auto.h"

namespace corvane {

class MessagesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kMaxEntries = 5000;
    enum Column { ColReceived = 0, ColMessageTime = 1, ColObject = 2, ColText = 3 };

    explicit MessagesModel(QObject* parent = nullptr);

    // `addtotable`: appends a batch in its order and keeps the newest 5000.
    void addtotable(const mess_auto_array& entries);
    // Empties the list.
    void clear();
    // Only the entries of this object; 0: all.
    void setFilter(int idObj);
    int filter() const { return m_filter; }

    // The distinct object ids of the list in the order of their first
    // appearance, oldest entry first.
    QVector<int> objectIds() const;
    int entryCount() const { return int(m_all.size()); }
    // The entry shown in `row`.
    const mess_auto& entryAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The text of one cell.
    static QString cellText(const mess_auto& e, int column);

private:
    bool matches(const mess_auto& e) const { return m_filter <= 0 || e.idObj == m_filter; }
    const mess_auto& bySeq(quint64 seq) const { return m_all[size_t(seq - m_firstSeq)]; }

    std::deque<mess_auto> m_all;   // oldest first
    quint64 m_firstSeq = 0;        // sequence number of m_all.front()
    std::deque<quint64> m_shown;   // sequence numbers of the shown entries, oldest first
    int m_filter = 0;
};

}  // namespace corvane
