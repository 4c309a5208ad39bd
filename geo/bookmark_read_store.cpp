/*
 * Runs reads of the bookmarks table on a worker and brings each answer back as a signal. read()
 * takes a ticket, counts the read as pending and posts the work; handBack then passes the filled
 * answer to the give function, which emits the signal for that kind of read.
 */
#include "geo/bookmark_read_store.h"

namespace corvane {

BookmarkReadStore::BookmarkReadStore(QObject* parent) : QObject(parent), worker_(QStringLiteral("bookmark_read")) {}

BookmarkReadStore::~BookmarkReadStore() = default;

template <class Work, class Give>
quint64 BookmarkReadStore::read(Work work, Give give)
{
    if (!connections_)
        return 0;
    const quint64 ticket = ++lastTicket_;
    ++pending_;
    // The connection is taken now, while the read is being asked, so the posted work does not
    // touch connections_.
    worker_.post(connections_->connection(), [this, ticket, work, give](DbWorkerLink& link) {
        BookmarkReadAnswer answer;
        if (link.isOpen()) {
            work(link.db, answer);
        } else {
            answer.ok = false;
            answer.error = link.openError;
        }
        DbWorker::handBack(this, [this, ticket, answer, give] {
            // Lowered before the signal goes out, so a slot that calls pending() no longer counts
            // this read.
            --pending_;
            give(ticket, answer);
        });
    });
    return ticket;
}

quint64 BookmarkReadStore::readTree()
{
    return read([](QSqlDatabase db, BookmarkReadAnswer& a) { a.ok = readTreeRows(db, a.rows, &a.error); },
                [this](quint64 ticket, const BookmarkReadAnswer& a) { emit treeRead(ticket, a); });
}

quint64 BookmarkReadStore::readPoints()
{
    return read([](QSqlDatabase db, BookmarkReadAnswer& a) { a.ok = readBookmarkRows(db, a.rows, &a.error); },
                [this](quint64 ticket, const BookmarkReadAnswer& a) { emit pointsRead(ticket, a); });
}

quint64 BookmarkReadStore::readDetails(qint32 id)
{
    return read(
        [id](QSqlDatabase db, BookmarkReadAnswer& a) {
            a.id = id;
            // An empty result stands for a missing row and for a failed query alike.
            a.details = readBookmarkDetails(db, id);
        },
        [this](quint64 ticket, const BookmarkReadAnswer& a) { emit detailsRead(ticket, a); });
}

}  // namespace corvane
