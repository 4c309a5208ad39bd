#include "geo/bookmark_edit_store.h"

#include "data/connection.h"
#include "geo/bookmark_store.h"

namespace corvane {

BookmarkEditStore::BookmarkEditStore(QObject* parent) : QObject(parent) {}

BookmarkEditStore::~BookmarkEditStore() = default;

void BookmarkEditStore::setBusy(bool busy)
{
    if (busy_ == busy)
        return;
    busy_ = busy;
    emit busyChanged(busy_);
}

template <class Work>
quint64 BookmarkEditStore::post(bool reread, Work work)
{
    if (!connections_ || busy_)
        return 0;
    setBusy(true);
    const quint64 ticket = ++lastTicket_;
    worker_.post(connections_->connection(), [this, ticket, reread, work](DbWorkerLink& link) {
        BookmarkEditAnswer answer;
        if (!link.isOpen()) {
            answer.ok = false;
            answer.error = link.openError;
            answer.rowsError = link.openError;
        } else {
            answer.reread = reread;
            work(link.db, answer);
            if (answer.reread) {
                answer.rowsRead = readTreeRows(link.db, answer.rows, &answer.rowsError);
            }
        }
        DbWorker::handBack(this, [this, ticket, answer] {
            setBusy(false);
            emit answered(ticket, answer);
        });
    });
    return ticket;
}

quint64 BookmarkEditStore::addGroup(const QString& path)
{
    return post(true, [path](QSqlDatabase db, BookmarkEditAnswer& a) {
        a.groupTaken = groupExists(db, path, &a.error);
        if (a.groupTaken)
            return;
        if (!a.error.isEmpty()) {
            a.ok = false;
            return;
        }
        a.id = insertBookmarkRow(db, groupRecord(path), &a.error);
        a.ok = a.id >= 0;
    });
}

quint64 BookmarkEditStore::addBookmark(const BookmarkRecord& row)
{
    return post(true, [row](QSqlDatabase db, BookmarkEditAnswer& a) {
        a.id = insertBookmarkRow(db, row, &a.error);
        a.ok = a.id >= 0;
    });
}

quint64 BookmarkEditStore::readBookmark(qint64 id)
{
    return post(false, [id](QSqlDatabase db, BookmarkEditAnswer& a) { a.ok = readEditValues(db, id, &a.values, &a.error); });
}

quint64 BookmarkEditStore::updateBookmark(qint64 id, const QString& name, const QString& comment, qint32 radius,
                                          const std::optional<QByteArray>& photo)
{
    return post(true, [=](QSqlDatabase db, BookmarkEditAnswer& a) {
        a.ok = updateBookmarkRow(db, id, name, comment, radius, photo ? &*photo : nullptr, &a.error);
    });
}

quint64 BookmarkEditStore::renameGroup(const QString& oldPath, const QString& newPath)
{
    return post(true, [oldPath, newPath](QSqlDatabase db, BookmarkEditAnswer& a) {
        a.ok = renameGroupRows(db, oldPath, newPath, &a.error) >= 0;
    });
}

quint64 BookmarkEditStore::deleteBranch(const BookmarkTree& tree, int node)
{
    return post(true, [tree, node](QSqlDatabase db, BookmarkEditAnswer& a) {
        a.ok = deleteBookmarkBranch(db, tree, node, &a.error);
    });
}

quint64 BookmarkEditStore::copyBranch(const BookmarkTree& tree, int node)
{
    return post(false, [tree, node](QSqlDatabase db, BookmarkEditAnswer& a) {
        copyBookmarkBranch(db, tree, node, a.clipboard);
    });
}

quint64 BookmarkEditStore::cutBranch(const BookmarkTree& tree, int node)
{
    return post(true, [tree, node](QSqlDatabase db, BookmarkEditAnswer& a) {
        copyBookmarkBranch(db, tree, node, a.clipboard);
        if (a.clipboard.isEmpty()) {
            a.reread = false;
            return;
        }
        a.clipboard.fromCut = true;
        a.ok = deleteBookmarkBranch(db, tree, node, &a.error);
    });
}

quint64 BookmarkEditStore::pasteBranch(const BookmarkTree& tree, int target, const BookmarkClipboard& clipboard)
{
    return post(true, [tree, target, clipboard](QSqlDatabase db, BookmarkEditAnswer& a) {
        a.paste = pasteBookmarkBranch(db, tree, target, clipboard);
        a.ok = a.paste.failed == 0;
        a.error = a.paste.error;
    });
}

quint64 BookmarkEditStore::moveBranch(const BookmarkTree& tree, int dragged, int target)
{
    return post(true, [tree, dragged, target](QSqlDatabase db, BookmarkEditAnswer& a) {
        a.ok = moveBookmarkBranch(db, tree, dragged, target, &a.error);
    });
}

}  // namespace corvane
