#pragma once
// What the stores of the two editable trees (the bookmarks, the settlements
// directory) share: the connections their worker takes its parameters from,
// one request at a time with a ticket of its own, and the run of a request
// on the worker, answered on the store's thread. A connection that did not
// open answers with ok false and why, the work not run. The branch requests
// (delete, paste, move) are the same for both trees but for the table's
// functions.
#include "data/connection.h"
#include "data/db_worker.h"
#include "geo/bookmark_clipboard.h"
#include "geo/bookmark_tree.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>

namespace corvane {

// What every answer of the two stores carries.
struct TreeEditOutcome {
    bool ok = true;  // false: `error` says why (the first failure)
    QString error;
    bool groupTaken = false;  // adding a group: some row has the path; nothing written
    qint64 id = -1;  // the new row of an add
    PasteResult paste;
    // The tree's rows read after a change (reread), or why they were not.
    bool reread = false;
    bool rowsRead = false;
    QString rowsError;
};

// The table's own functions behind the branch requests.
using DeleteBranchFn = bool (*)(QSqlDatabase, const BookmarkTree&, int, QString*);
using PasteBranchFn = PasteResult (*)(QSqlDatabase, const BookmarkTree&, int, const BookmarkClipboard&);
using MoveBranchFn = bool (*)(QSqlDatabase, const BookmarkTree&, int, int, QString*);

// The works of the branch requests, each on a copy of the tree.
inline auto deleteWork(const BookmarkTree& tree, int node, DeleteBranchFn fn)
{
    return [tree, node, fn](QSqlDatabase db, TreeEditOutcome& a) { a.ok = fn(db, tree, node, &a.error); };
}
inline auto pasteWork(const BookmarkTree& tree, int target, const BookmarkClipboard& clipboard, PasteBranchFn fn)
{
    return [tree, target, clipboard, fn](QSqlDatabase db, TreeEditOutcome& a) {
        a.paste = fn(db, tree, target, clipboard);
        a.ok = a.paste.failed == 0;
        a.error = a.paste.error;
    };
}
inline auto moveWork(const BookmarkTree& tree, int dragged, int target, MoveBranchFn fn)
{
    return [tree, dragged, target, fn](QSqlDatabase db, TreeEditOutcome& a) {
        a.ok = fn(db, tree, dragged, target, &a.error);
    };
}

class TreeEditStore : public QObject {
    Q_OBJECT
public:
    // Where the worker takes its connection's parameters at each request;
    // it must outlive the requests made with it.
    void setConnections(ConnectionSource* connections) { connections_ = connections; }
    bool hasConnections() const { return connections_ != nullptr; }

    bool busy() const { return busy_; }

signals:
    void busyChanged(bool busy);

protected:
    // `prefix` names the worker's connection.
    TreeEditStore(const QString& prefix, QObject* parent) : QObject(parent), worker_(prefix) {}

    // Runs `work(db, answer)` on the worker, then `give(ticket, answer)`
    // here. Returns the ticket; 0 (nothing asked) without connections or
    // while a request runs.
    template <class Answer, class Work, class Give>
    quint64 request(Work work, Give give)
    {
        if (!connections_ || busy_)
            return 0;
        setBusy(true);
        const quint64 ticket = ++lastTicket_;
        worker_.post(connections_->connection(), [this, ticket, work, give](DbWorkerLink& link) {
            Answer answer;
            if (link.isOpen()) {
                work(link.db, answer);
            } else {
                answer.ok = false;
                answer.error = link.openError;
            }
            DbWorker::handBack(this, [this, ticket, answer, give] {
                setBusy(false);
                give(ticket, answer);
            });
        });
        return ticket;
    }

private:
    void setBusy(bool busy)
    {
        if (busy_ == busy)
            return;
        busy_ = busy;
        emit busyChanged(busy_);
    }

    ConnectionSource* connections_ = nullptr;
    bool busy_ = false;
    quint64 lastTicket_ = 0;
    // Last: it is stopped (and waited for) before the rest goes; an answer
    // it hands back meanwhile is dropped with the store.
    DbWorker worker_;
};

}  // namespace corvane
