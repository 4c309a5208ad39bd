#pragma once
// What the bookmarks panel, the point cache and the photo windows read from
// the bookmarks table, run off the main thread: each read runs on the
// store's worker, on a connection of its own, and comes back as one queued
// signal with the read's ticket. Reads run one after the other in the order
// asked; a read waiting for a table another workstation holds leaves the
// window going on. A connection that does not open answers with ok false
// and why.
//
// The destructor drops the reads not yet started and waits for the one
// running (a statement of it waiting for a held table is cut); its answer,
// and any answer to a store that is gone, is dropped.
#include "data/connection.h"
#include "data/db_worker.h"
#include "geo/bookmark_store.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// What one read comes back with.
struct BookmarkReadAnswer {
    bool ok = true;  // false: `error` says why
    QString error;
    std::vector<BookmarkRow> rows;  // readTree, readPoints
    // readDetails: none when the row is missing (or the read failed).
    qint32 id = -1;
    std::optional<BookmarkDetails> details;
};

class BookmarkReadStore : public QObject {
    Q_OBJECT
public:
    explicit BookmarkReadStore(QObject* parent = nullptr);
    ~BookmarkReadStore() override;

    // Where the worker takes its connection's parameters at each read; it
    // must outlive the reads made with it.
    void setConnections(ConnectionSource* connections) { connections_ = connections; }

    // Each returns the read's ticket, 0 (nothing asked) without
    // connections.
    //
    // The rows the tree is built from (rows without a group are given the
    // undefined group, in the table too). Answer: treeRead.
    quint64 readTree();
    // Every row, for the point cache. Answer: pointsRead.
    quint64 readPoints();
    // One bookmark's name, photo and comment. Answer: detailsRead.
    quint64 readDetails(qint32 id);

    // Reads asked and not yet answered.
    int pending() const { return pending_; }

signals:
    void treeRead(quint64 ticket, const corvane::BookmarkReadAnswer& answer);
    void pointsRead(quint64 ticket, const corvane::BookmarkReadAnswer& answer);
    void detailsRead(quint64 ticket, const corvane::BookmarkReadAnswer& answer);

private:
    // Runs `work(db, answer)` on the worker, then `give(ticket, answer)`
    // here.
    template <class Work, class Give>
    quint64 read(Work work, Give give);

    ConnectionSource* connections_ = nullptr;
    int pending_ = 0;
    quint64 lastTicket_ = 0;
    // Last: it is stopped (and waited for) before the rest goes.
    DbWorker worker_;
};

}  // namespace corvane
