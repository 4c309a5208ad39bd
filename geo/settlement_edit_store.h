#pragma once
// What the settlements directory reads and writes in its table, run off the
// main thread: each request runs on the store's worker, on a connection of
// its own, and comes back as one queued signal with the request's ticket.
// A request that changes the table reads the directory's rows again on the
// same worker (rows without a region filed under the undefined group), so
// the answer carries what the tree is loaded from.
//
// One request runs at a time (TreeEditStore): while it runs busy() holds
// and a further one is refused (ticket 0). Every request copies what it needs on the main
// thread. The destructor waits for the request running; its answer, and any
// answer to a store that is gone, is dropped.
#include "geo/bookmark_clipboard.h"
#include "geo/bookmark_tree.h"
#include "geo/settlement_store.h"
#include "geo/tree_edit_store.h"

#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// What one request comes back with.
// The rows: a load's, a search's, or those read after a change.
struct SettlementEditAnswer : TreeEditOutcome {
    std::vector<SettlementRow> rows;
};

class SettlementEditStore : public TreeEditStore {
    Q_OBJECT
public:
    explicit SettlementEditStore(QObject* parent = nullptr);
    ~SettlementEditStore() override;

    // Each returns the request's ticket, 0 (nothing asked) without
    // connections or while another request runs. Answer: answered.
    //
    // Every row of the directory.
    quint64 load();
    // The rows strictly inside the box (not read again after).
    quint64 search(const SettlementBox& box);
    // A group row for `path`, unless some row has that path already.
    quint64 addGroup(const QString& path);
    quint64 addSettlement(const QString& region, const QString& city, double lon, double lat);
    quint64 renameRegion(const QString& oldPath, const QString& newPath);
    quint64 renameSettlement(qint64 id, const QString& city);
    quint64 deleteBranch(const BookmarkTree& tree, int node);
    quint64 pasteBranch(const BookmarkTree& tree, int target, const BookmarkClipboard& clipboard);
    quint64 moveBranch(const BookmarkTree& tree, int dragged, int target);

signals:
    void answered(quint64 ticket, const corvane::SettlementEditAnswer& answer);

private:
    // Runs `work` on the worker's connection, then (when `reread`) the
    // directory's rows, and answers with the ticket it returns.
    template <class Work>
    quint64 post(bool reread, Work work);
};

}  // namespace corvane
