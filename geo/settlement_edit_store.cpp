#include "geo/settlement_edit_store.h"

#include "data/connection.h"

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

SettlementEditStore::SettlementEditStore(QObject* parent) : QObject(parent) {}

SettlementEditStore::~SettlementEditStore() = default;

void SettlementEditStore::setBusy(bool busy)
{
    if (busy_ == busy)
        return;
    busy_ = busy;
    emit busyChanged(busy_);
}

template <class Work>
quint64 SettlementEditStore::post(bool reread, Work work)
{
    if (!connections_ || busy_)
        return 0;
    setBusy(true);
    const quint64 ticket = ++lastTicket_;
    worker_.post(connections_->connection(), [this, ticket, reread, work](DbWorkerLink& link) {
        SettlementEditAnswer a;
        if (link.isOpen()) {
            work(link.db, a);
            a.reread = reread;
            if (reread)
                a.rowsRead = readDirectory(link.db, a.rows, &a.rowsError);
        } else {
            a.ok = false;
            a.error = a.rowsError = link.openError;
        }
        DbWorker::handBack(this, [this, ticket, a] {
            setBusy(false);
            emit answered(ticket, a);
        });
    });
    return ticket;
}

quint64 SettlementEditStore::load()
{
    return post(false, [](QSqlDatabase db, SettlementEditAnswer& a) {
        a.rowsRead = a.ok = readDirectory(db, a.rows, &a.error);
        a.rowsError = a.error;
    });
}

quint64 SettlementEditStore::search(const SettlementBox& box)
{
    return post(false, [box](QSqlDatabase db, SettlementEditAnswer& a) {
        a.rowsRead = a.ok = readSettlementRows(db, a.rows, &a.error, box);
        a.rowsError = a.error;
    });
}

quint64 SettlementEditStore::addGroup(const QString& path)
{
    return post(true, [path](QSqlDatabase db, SettlementEditAnswer& a) {
        a.groupTaken = settlementGroupExists(db, path, &a.error);
        if (a.groupTaken || !a.error.isEmpty()) {
            a.ok = a.groupTaken;
            return;
        }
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
    return post(true, [tree, node](QSqlDatabase db, SettlementEditAnswer& a) {
        a.ok = deleteSettlementBranch(db, tree, node, &a.error);
    });
}

quint64 SettlementEditStore::pasteBranch(const BookmarkTree& tree, int target, const BookmarkClipboard& clipboard)
{
    return post(true, [tree, target, clipboard](QSqlDatabase db, SettlementEditAnswer& a) {
        a.paste = pasteSettlementBranch(db, tree, target, clipboard);
        a.ok = a.paste.failed == 0;
        a.error = a.paste.error;
    });
}

quint64 SettlementEditStore::moveBranch(const BookmarkTree& tree, int dragged, int target)
{
    return post(true, [tree, dragged, target](QSqlDatabase db, SettlementEditAnswer& a) {
        a.ok = moveSettlementBranch(db, tree, dragged, target, &a.error);
    });
}

}  // namespace corvane
