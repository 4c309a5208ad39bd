#pragma once
// The rows of the tracker session grid (`sgSessions`) for a view on the
// main window: column headers "Объект" and "Сессия", rows as the server
// last reported them.
#include <QAbstractTableModel>

#include "intake/tracker_sessions.h"

namespace corvane {

class TrackerSessionsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TrackerSessionsModel(QObject* parent = nullptr);

    // The whole table (an empty one shows one empty row).
    void setRows(const TrackerSessionRows& rows);
    // Connected to TrackerServer::sessionsChanged.
    void apply(const TrackerSessionChanges& changes);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    TrackerSessionRows m_table;
    TrackerSessionRows m_rows{TrackerSessionRow{}};
};

}  // namespace corvane
