#pragma once
// The local side that every download from a remote source shares, on the
// download's worker: a connection of its own to the local database and the
// batch that stores the rows (and the object synchronisation over that
// connection), open for the life of this object. When the connection or
// the batch does not open, "Нет связи с локальной базой: <why>" goes to the
// sink's status log and as its failure, and isOpen() is false. At the end
// the synchronisation and the batch go first, then the connection.
#include <QSqlDatabase>
#include <QString>

#include <memory>

namespace corvane {

struct ConnectionParams;
class DownloadBatch;
class DownloadSink;
class ObjectSync;
class Objects;

class LocalDownloadStore {
public:
    // `prefix` names the connection; `batch` and `sync` are the download's
    // own, set here and reset at the end.
    LocalDownloadStore(const ConnectionParams& params, const QString& prefix, DownloadSink& sink, Objects& objects,
                       std::unique_ptr<DownloadBatch>& batch, std::unique_ptr<ObjectSync>& sync);
    ~LocalDownloadStore();
    LocalDownloadStore(const LocalDownloadStore&) = delete;
    LocalDownloadStore& operator=(const LocalDownloadStore&) = delete;

    bool isOpen() const { return open_; }
    QSqlDatabase& db() { return db_; }

private:
    QString name_;
    QSqlDatabase db_;
    std::unique_ptr<DownloadBatch>& batch_;
    std::unique_ptr<ObjectSync>& sync_;
    bool open_ = false;
};

}  // namespace corvane
