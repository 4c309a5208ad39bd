/*
 * Opens a named database connection and a batch, lends the batch and the synchronisation to the
 * caller through references, and takes everything down in reverse order.
 */
#include "intake/local_download_store.h"

#include "data/connection.h"
#include "intake/download_batch.h"
#include "intake/download_sink.h"
#include "intake/object_sync.h"

namespace corvane {

LocalDownloadStore::LocalDownloadStore(const ConnectionParams& params, const QString& prefix, DownloadSink& sink,
                                       Objects& objects, std::unique_ptr<DownloadBatch>& batch,
                                       std::unique_ptr<ObjectSync>& sync)
    : name_(ConnectionFactory::uniqueName(prefix)), batch_(batch), sync_(sync)
{
    QString why;
    db_ = ConnectionFactory(params).openThreadConnection(name_, &why);
    batch_ = std::make_unique<DownloadBatch>(params);
    QString batchWhy;
    // If the connection fails, the batch is not tried, so batchWhy stays empty and why supplies
    // the reason.
    if (!db_.isOpen() || !batch_->open(&batchWhy)) {
        const QString line = QStringLiteral("Нет связи с локальной базой: ") + (why.isEmpty() ? batchWhy : why);
        sink.status(line, true);
        sink.failure(line);
        return;
    }
    sync_ = std::make_unique<ObjectSync>(db_, objects);
    open_ = true;
}

LocalDownloadStore::~LocalDownloadStore()
{
    sync_.reset();
    batch_.reset();
    // Qt wants no live QSqlDatabase copy left when a named connection is removed, so the handle is
    // emptied first.
    db_ = QSqlDatabase();
    ConnectionFactory::closeThreadConnection(name_);
}

}  // namespace corvane
