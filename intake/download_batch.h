#pragma once
// `finish_batch` of a download: the rows its source messages produced go
// into the local gps_coords, at most 500 a statement, each statement whole
// or not at all (a statement cut by a refused row or a lost connection is
// completed or taken out again, TrackerRowStore), and the download's
// counter moves to the last source message whose rows are all stored. So a
// message is stored exactly once however a download ends: the counter
// never passes a message that is not stored, and nothing stored lies past
// the counter.
//
// Owns its connection; used from the worker's thread only.
#include "data/connection.h"
#include "intake/pending_row.h"
#include "intake/tracker_row_store.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include <functional>

namespace corvane {

class DownloadBatch {
public:
    static constexpr int kRowsPerStatement = 500;

    explicit DownloadBatch(ConnectionParams local);

    // Opens the connection in the calling thread.
    bool open(QString* error);

    // Mode 6: the rows go into the message table of object `idObj`
    // (sgps_coords<id>) on `db`, each statement whole or refused; 0 goes
    // back to gps_coords.
    void setPerObject(QSqlDatabase db, qint32 idObj);

    // The rows of one source message (they may be none: a message that
    // gave nothing still moves the counter once stored around it).
    void add(qint64 sourceId, PendingRows rows);
    int waitingRows() const { return m_waitingRows; }
    bool hasWaiting() const { return !m_waiting.isEmpty(); }

    // Stores every waiting message in order. After each stored statement
    // `counterMoved` is called with the last source id it completes. At the
    // first statement that cannot be stored: false with *error, its rows
    // are not in the table, and it and the messages after it are dropped
    // (the counter stays before them, so the next download takes them).
    bool finish_batch(QString* error);

    qint64 storedRows() const { return m_stored; }
    std::function<void(qint64 sourceId)> counterMoved;

private:
    struct Message {
        qint64 sourceId = 0;
        PendingRows rows;
    };
    TrackerRowStore m_store;
    QSqlDatabase m_perObjectDb;
    qint32 m_perObject = 0;
    QVector<Message> m_waiting;
    int m_waitingRows = 0;
    qint64 m_stored = 0;
};

}  // namespace corvane
