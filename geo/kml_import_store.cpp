/*
 * Runs importKmlPlacemarks on a worker and brings its progress and result back to the store's
 * thread. busy_ is set before the job is posted and cleared in the handed-back answer, so it
 * changes only through calls on the store's side and needs no lock.
 */
#include "geo/kml_import_store.h"

#include "shell/progress_sink.h"

namespace corvane {

namespace {

// Hands each step back to the store's thread.
class QueuedProgress final : public ProgressSink {
public:
    explicit QueuedProgress(KmlImportStore* store) : store_(store) {}
    void progress(int done, int total) override
    {
        // A copy of the pointer is captured, not this: the sink is a local of the job and may be
        // gone when the queued call runs.
        KmlImportStore* store = store_;
        DbWorker::handBack(store, [store, done, total] { emit store->progress(done, total); });
    }

private:
    KmlImportStore* store_;
};

}  // namespace

KmlImportStore::KmlImportStore(QObject* parent) : QObject(parent) {}

KmlImportStore::~KmlImportStore() = default;

void KmlImportStore::setBusy(bool busy)
{
    if (busy_ == busy)
        return;
    busy_ = busy;
    emit busyChanged(busy_);
}

bool KmlImportStore::importPlacemarks(const std::vector<KmlPlacemark>& placemarks)
{
    if (!connections_ || busy_)
        return false;
    setBusy(true);
    // The placemarks are captured by value, since the caller's vector need not outlive this call.
    worker_.post(connections_->connection(), [this, placemarks](DbWorkerLink& link) {
        KmlImportResult result;
        if (link.isOpen()) {
            QueuedProgress bar(this);
            result = importKmlPlacemarks(link.db, placemarks, &bar);
        } else {
            // Every placemark with a point is not written, for this reason.
            result.placemarks = int(placemarks.size());
            for (const KmlPlacemark& p : placemarks) {
                if (p.positioned)
                    ++result.failed;
                else
                    result.skipped << (p.group.isEmpty() ? p.name : p.group + QLatin1Char('|') + p.name);
            }
            result.firstError = link.openError;
        }
        // busy_ falls before importDone is emitted, so a slot on that signal can start the next
        // import.
        DbWorker::handBack(this, [this, result] {
            setBusy(false);
            emit importDone(result);
        });
    });
    return true;
}

}  // namespace corvane
