#pragma once
// The KML import of bookmarks run off the main thread: the placemarks are
// stored on the store's worker, on a connection of its own; how far it got
// and the outcome come back as queued signals on the store's thread. One
// import runs at a time: while it runs busy() holds and a further one is
// refused. The destructor waits for the import running; its answer, and any
// answer to a store that is gone, is dropped.
#include "data/db_worker.h"
#include "geo/kml_import.h"

#include <QObject>

#include <vector>

namespace corvane {

class ConnectionSource;

class KmlImportStore : public QObject {
    Q_OBJECT
public:
    explicit KmlImportStore(QObject* parent = nullptr);
    ~KmlImportStore() override;

    // Where the worker takes its connection's parameters at each import;
    // it must outlive the imports made with it.
    void setConnections(ConnectionSource* connections) { connections_ = connections; }
    bool hasConnections() const { return connections_ != nullptr; }

    bool busy() const { return busy_; }

    // Stores the placemarks as bookmarks. False (nothing started) without
    // connections or while an import runs. Answers: progress, then
    // importDone.
    bool importPlacemarks(const std::vector<KmlPlacemark>& placemarks);

signals:
    // Before each placemark is stored: how many are taken of how many.
    void progress(int done, int total);
    // A connection that did not open counts every placemark with a point
    // as failed, with its reason as the first error.
    void importDone(const corvane::KmlImportResult& result);
    void busyChanged(bool busy);

private:
    void setBusy(bool busy);

    ConnectionSource* connections_ = nullptr;
    bool busy_ = false;
    // Last: it is stopped (and waited for) before the rest goes.
    DbWorker worker_{QStringLiteral("kml_import")};
};

}  // namespace corvane
