/*
 * Runs one bookmark export at a time on the worker, with connection parameters taken on the
 * calling thread, and hands the outcome back to this object.
 */
#include "geo/kmz_export_store.h"

#include "geo/kmz_export.h"

namespace corvane {

KmzExportStore::KmzExportStore(QObject* parent) : QObject(parent) {}

KmzExportStore::~KmzExportStore() = default;

void KmzExportStore::setBusy(bool busy)
{
    if (busy_ == busy)
        return;
    busy_ = busy;
    emit busyChanged(busy_);
}

bool KmzExportStore::exportTo(const QString& path)
{
    if (!connections_ || busy_)
        return false;
    setBusy(true);
    worker_.post(connections_->connection(), [this, path](DbWorkerLink& link) {
        QString error = link.openError;
        const bool ok = link.isOpen() && exportKmz(link.db, path, &error);
        DbWorker::handBack(this, [this, ok, path, error] {
            // Cleared before the outcome is announced, so a slot of exported may start the next
            // export.
            setBusy(false);
            emit exported(ok, path, error);
        });
    });
    return true;
}

}  // namespace corvane
