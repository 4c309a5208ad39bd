#pragma once
// The KMZ export of the bookmarks run off the main thread: the rows are read
// and the file written on the store's worker, on a connection of its own,
// and the outcome comes back as a queued signal on the store's thread. One
// export runs at a time: while it runs busy() holds and a further one is
// refused. The destructor waits for the export running; its answer, and any
// answer to a store that is gone, is dropped.
#include "data/db_worker.h"

#include <QObject>
#include <QString>

namespace corvane {

class ConnectionSource;

class KmzExportStore : public QObject {
    Q_OBJECT
public:
    explicit KmzExportStore(QObject* parent = nullptr);
    ~KmzExportStore() override;

    // Where the worker takes its connection's parameters at each export;
    // it must outlive the exports made with it.
    void setConnections(ConnectionSource* connections) { connections_ = connections; }
    bool hasConnections() const { return connections_ != nullptr; }

    bool busy() const { return busy_; }

    // Every bookmark with a position into the KMZ file `path`. False
    // (nothing started) without connections or while an export runs.
    // Answer: exported.
    bool exportTo(const QString& path);

signals:
    // `ok` false: `error` says why (the file is then not replaced).
    void exported(bool ok, const QString& path, const QString& error);
    void busyChanged(bool busy);

private:
    void setBusy(bool busy);

    ConnectionSource* connections_ = nullptr;
    bool busy_ = false;
    // Last: it is stopped (and waited for) before the rest goes.
    DbWorker worker_{QStringLiteral("kmz_export")};
};

}  // namespace corvane
