#pragma once
// How the tracker server stores the rows of its packets: all packets of a
// batch with one INSERT, and when that fails, each record still exactly
// once. The table is MyISAM: a refused multi-row INSERT keeps the rows
// before the refused one, and a connection lost during an INSERT may have
// lost only the answer. So after a failure the store first finds out which
// rows of the batch are in the table (by their own values: object, receive
// time, message date and time, among the rows added since the last known
// id), then stores the rest packet by packet. A packet that cannot be
// stored is taken out again and stays unanswered; the others are answered.
//
// Owns its database connection; used from one thread only.
#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include "data/connection.h"
#include "intake/pending_row.h"

namespace corvane {

class TrackerRowStore {
public:
    explicit TrackerRowStore(ConnectionParams params);
    ~TrackerRowStore();
    TrackerRowStore(const TrackerRowStore&) = delete;
    TrackerRowStore& operator=(const TrackerRowStore&) = delete;

    // Opens the connection in the calling thread.
    bool open(QString* error);
    void close();
    // The connection's id on the server (0: not open).
    qint64 connectionId();

    struct Packet {
        PendingRows rows;
        bool stored = false;
        QString error;  // why it was not stored
    };
    // Stores every packet's rows; sets each packet's `stored`.
    void store(QVector<Packet>& packets);

    // INSERT statements that stored rows.
    qint64 insertsRun() const { return m_inserts; }

private:
    bool insert(const PendingRows& rows, QString* error);
    bool alive();
    // For each row, the id of the row in the table that holds it, or 0.
    bool findStored(const PendingRows& rows, QVector<qint64>* ids, QString* error);
    bool remove(const QVector<qint64>& ids, QString* error);
    void recover(QVector<Packet>& packets, const PendingRows& all, const QString& firstError);

    ConnectionParams m_params;
    QString m_name;
    QSqlDatabase m_db;
    // No row stored from now on has an id at or below this one.
    qint64 m_floor = 0;
    bool m_floorKnown = false;
    qint64 m_inserts = 0;
};

}  // namespace corvane
