#pragma once
// What the routes editor writes and reads in the table laidroutes, run off
// the main thread: each request runs on the store's worker, on a connection
// of its own, and comes back as one queued signal with the request's
// ticket. A change that the tree is rebuilt after reads the rows again on
// the same worker, so the answer carries what the tree is built from.
//
// One request runs at a time (TreeEditStore): while it runs busy() holds
// and a further one is refused (ticket 0). A request copies what it needs
// on the main thread. The destructor waits for the request running; its
// answer, and any answer to a store that is gone, is dropped.
#include "geo/route_store.h"
#include "geo/tree_edit_store.h"

#include <QString>

#include <vector>

namespace corvane {

// What one request comes back with: the change's outcome (ok false with
// why when the connection did not open) and, when asked, the rows.
struct RouteEditAnswer : RouteChangeOutcome {
    bool reread = false;
    bool rowsRead = false;
    QString rowsError;
    std::vector<LaidRouteRow> rows;
};

class RouteEditStore : public TreeEditStore {
    Q_OBJECT
public:
    explicit RouteEditStore(QObject* parent = nullptr);
    ~RouteEditStore() override;

    // Each returns the request's ticket, 0 (nothing asked) without
    // connections or while another request runs. Answer: answered.
    //
    // The change written; with `reread` the rows read after it, whether it
    // succeeded or not.
    quint64 change(const RouteChange& change, bool reread);
    // The rows only; ok and error tell whether they were read.
    quint64 read();

signals:
    void answered(quint64 ticket, const corvane::RouteEditAnswer& answer);
};

}  // namespace corvane
