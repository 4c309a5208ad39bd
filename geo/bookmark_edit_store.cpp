/*
 * Wraps each bookmark edit in a closure that post() passes to the base class's request, which
 * supplies the database and the answer to fill. The closures written here capture their arguments
 * by value, so they do not lean on the caller's objects later. Edits that change rows ask for a
 * reread, which fills the answer with the table as it stands after the edit; reading and copying
 * do not. The result leaves through answered under the request's ticket.
 */
#include "geo/bookmark_edit_store.h"

#include "geo/bookmark_store.h"

namespace corvane {

BookmarkEditStore::BookmarkEditStore(QObject* parent) : TreeEditStore(QStringLiteral("bookmark_edit"), parent) {}

BookmarkEditStore::~BookmarkEditStore() = default;

template <class Work>
quint64 BookmarkEditStore::post(bool reread, Work work)
{
    return request<BookmarkEditAnswer>(
        [reread, work](QSqlDatabase db, BookmarkEditAnswer& a) {
            // Set before the work runs, so the work can still clear it, as cutBranch does.
            a.reread = reread;
            work(db, a);
            // The reread reports through rowsRead and rowsError, so a failed read does not
            // overwrite the edit's own ok and error. It also follows an edit that failed.
            if (a.reread)
                a.rowsRead = readTreeRows(db, a.rows, &a.rowsError);
        },
        [this](quint64 ticket, const BookmarkEditAnswer& a) { emit answered(ticket, a); });
}

quint64 BookmarkEditStore::addGroup(const QString& path)
{
    return post(true, [path](QSqlDatabase db, BookmarkEditAnswer& a) {
        a.groupTaken = groupExists(db, path, &a.error);
        if (a.groupTaken)
            return;
        // Error text here means the check itself failed, so the group may exist; inserting now
        // could add it twice.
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
    return post(false,
                [id](QSqlDatabase db, BookmarkEditAnswer& a) { a.ok = readEditValues(db, id, &a.values, &a.error); });
}

quint64 BookmarkEditStore::updateBookmark(qint64 id, const QString& name, const QString& comment, qint32 radius,
                                          const std::optional<QByteArray>& photo)
{
    return post(true, [=](QSqlDatabase db, BookmarkEditAnswer& a) {
        // A null pointer means no new photo was given, which differs from an optional that holds
        // an empty array.
        a.ok = updateBookmarkRow(db, id, name, comment, radius, photo ? &*photo : nullptr, &a.error);
    });
}

quint64 BookmarkEditStore::renameGroup(const QString& oldPath, const QString& newPath)
{
    return post(true, [oldPath, newPath](QSqlDatabase db, BookmarkEditAnswer& a) {
        // Zero still counts as success; a negative result is the failure.
        a.ok = renameGroupRows(db, oldPath, newPath, &a.error) >= 0;
    });
}

quint64 BookmarkEditStore::deleteBranch(const BookmarkTree& tree, int node)
{
    return post(true, deleteWork(tree, node, &deleteBookmarkBranch));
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
        // Copied before the delete, since the rows cannot be read afterwards.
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
    return post(true, pasteWork(tree, target, clipboard, &pasteBookmarkBranch));
}

quint64 BookmarkEditStore::moveBranch(const BookmarkTree& tree, int dragged, int target)
{
    return post(true, moveWork(tree, dragged, target, &moveBookmarkBranch));
}

}  // namespace corvane
