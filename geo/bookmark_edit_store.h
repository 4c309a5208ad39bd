#pragma once
// What the bookmark editor writes and reads in the bookmarks table, run off
// the main thread: each request runs on the store's worker, on a connection
// of its own, and comes back as one queued signal with the request's
// ticket. A request that changes the table reads the tree's rows again on
// the same worker, so the answer carries what the tree is rebuilt from.
//
// One request runs at a time (TreeEditStore): while it runs busy() holds
// and a further one is refused (ticket 0). Every request copies what it needs (the tree, the
// clipboard, the row) on the main thread. The destructor waits for the
// request running; its answer, and any answer to a store that is gone, is
// dropped.
#include "geo/bookmark_clipboard.h"
#include "geo/bookmark_edit.h"
#include "geo/bookmark_tree.h"
#include "geo/tree_edit_store.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// What one request comes back with.
struct BookmarkEditAnswer : TreeEditOutcome {
    BookmarkEditValues values;  // readBookmark
    BookmarkClipboard clipboard;  // copyBranch and cutBranch: the copied branch
    std::vector<BookmarkRow> rows;
};

class BookmarkEditStore : public TreeEditStore {
    Q_OBJECT
public:
    explicit BookmarkEditStore(QObject* parent = nullptr);
    ~BookmarkEditStore() override;

    // Each returns the request's ticket, 0 (nothing asked) without
    // connections or while another request runs. Answer: answered.
    //
    // A group row for `path`, unless some row has that path already.
    quint64 addGroup(const QString& path);
    quint64 addBookmark(const BookmarkRecord& row);
    // One bookmark's editable values (no reread).
    quint64 readBookmark(qint64 id);
    // `photo` given: a new photo replaces the stored one.
    quint64 updateBookmark(qint64 id, const QString& name, const QString& comment, qint32 radius,
                           const std::optional<QByteArray>& photo);
    quint64 renameGroup(const QString& oldPath, const QString& newPath);
    quint64 deleteBranch(const BookmarkTree& tree, int node);
    // The branch into the answer's clipboard (no reread).
    quint64 copyBranch(const BookmarkTree& tree, int node);
    // The branch copied, marked as cut, then its rows deleted; an empty
    // branch deletes nothing and is not read again.
    quint64 cutBranch(const BookmarkTree& tree, int node);
    quint64 pasteBranch(const BookmarkTree& tree, int target, const BookmarkClipboard& clipboard);
    quint64 moveBranch(const BookmarkTree& tree, int dragged, int target);

signals:
    void answered(quint64 ticket, const corvane::BookmarkEditAnswer& answer);

private:
    // Runs `work` on the worker's connection, then (when `reread` and the
    // work left answer.reread set) the tree's rows, and answers with the
    // ticket it returns.
    template <class Work>
    quint64 post(bool reread, Work work);
};

}  // namespace corvane
