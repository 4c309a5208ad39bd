/*
 * Turns each read or edit of the settlements directory into a job for the worker: a public method
 * packs its arguments into a callable, post() wraps it, and request() runs it with a connection
 * and an answer to fill. Edits are followed by a fresh read of the rows, while load and search
 * fill the rows themselves. The edit's error and the reread's error are kept apart, so a change
 * that went through is not reported as failed because the read after it failed.
 */
#include "geo/settlement_edit_store.h"


namespace corvane {

namespace {

// The directory's rows as the tree loads them.
bool readDirectory(QSqlDatabase db, std::vector<SettlementRow>& rows, QString* error)
{
    if (!readSettlementRows(db, rows, error))
        return false;
    fileUndefinedRegions(db, rows);
    return true;
}

}  // namespace

SettlementEditStore::SettlementEditStore(QObject* parent) : TreeEditStore(QStringLiteral("settlement_edit"), parent) {}

SettlementEditStore::~SettlementEditStore() = default;

// The callable is captured by value because the job may outlive this call.
template <class Work>
quint64 SettlementEditStore::post(bool reread, Work work)
{
    return request<SettlementEditAnswer>(
        [reread, work](QSqlDatabase db, SettlementEditAnswer& a) {
            // The reread does not depend on a.ok: after a failed edit the answer still carries the
            // rows as the table now holds them.
            work(db, a);
            a.reread = reread;
            if (reread)
                a.rowsRead = readDirectory(db, a.rows, &a.rowsError);
        },
        [this](quint64 ticket, const SettlementEditAnswer& a) { emit answered(ticket, a); });
}

quint64 SettlementEditStore::load()
{
    return post(false, [](QSqlDatabase db, SettlementEditAnswer& a) {
        // The read is the whole request here, so its result and error are copied to both the
        // edit's and the rows' fields.
        a.rowsRead = a.ok = readDirectory(db, a.rows, &a.error);
        a.rowsError = a.error;
    });
}

quint64 SettlementEditStore::search(const SettlementBox& box)
{
    return post(false, [box](QSqlDatabase db, SettlementEditAnswer& a) {
        // Calls readSettlementRows directly, not readDirectory, so a search never files rows under
        // the undefined group.
        a.rowsRead = a.ok = readSettlementRows(db, a.rows, &a.error, box);
        a.rowsError = a.error;
    });
}

quint64 SettlementEditStore::addGroup(const QString& path)
{
    return post(true, [path](QSqlDatabase db, SettlementEditAnswer& a) {
        a.groupTaken = settlementGroupExists(db, path, &a.error);
        // A taken path is a success without an insert; a failed lookup leaves groupTaken, and so
        // ok, false. The return leaves only this callable, and the reread still follows.
        if (a.groupTaken || !a.error.isEmpty()) {
            a.ok = a.groupTaken;
            return;
        }
        // A group row has an empty city and kGroupMark in both coordinates.
        a.id = insertSettlementRow(db, path, QString(), kGroupMark, kGroupMark, &a.error);
        a.ok = a.id >= 0;
    });
}

quint64 SettlementEditStore::addSettlement(const QString& region, const QString& city, double lon, double lat)
{
    return post(true, [=](QSqlDatabase db, SettlementEditAnswer& a) {
        a.id = insertSettlementRow(db, region, city, lon, lat, &a.error);
        a.ok = a.id >= 0;
    });
}

quint64 SettlementEditStore::renameRegion(const QString& oldPath, const QString& newPath)
{
    return post(true, [oldPath, newPath](QSqlDatabase db, SettlementEditAnswer& a) {
        // Zero rows renamed is still a success; only a negative count is a failure.
        a.ok = renameRegionRows(db, oldPath, newPath, &a.error) >= 0;
    });
}

quint64 SettlementEditStore::renameSettlement(qint64 id, const QString& city)
{
    return post(true, [id, city](QSqlDatabase db, SettlementEditAnswer& a) {
        a.ok = renameSettlementRow(db, id, city, &a.error);
    });
}

quint64 SettlementEditStore::deleteBranch(const BookmarkTree& tree, int node)
{
    // deleteWork is called here, before the request is posted, so the tree is read on the calling
    // thread. pasteWork and moveWork are used the same way.
    return post(true, deleteWork(tree, node, &deleteSettlementBranch));
}

quint64 SettlementEditStore::pasteBranch(const BookmarkTree& tree, int target, const BookmarkClipboard& clipboard)
{
    return post(true, pasteWork(tree, target, clipboard, &pasteSettlementBranch));
}

quint64 SettlementEditStore::moveBranch(const BookmarkTree& tree, int dragged, int target)
{
    return post(true, moveWork(tree, dragged, target, &moveSettlementBranch));
}

}  // namespace corvane
