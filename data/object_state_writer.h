#pragma once
// The objects' last states (blob `status` of their gps_objects rows) written
// on a worker with a connection of its own, for the saves the program makes
// as it runs: after a download that brought rows and after a change on the
// status board. On the main thread a gps_objects table another workstation
// held froze the program for the lock bound after every download.
//
// save() takes the states as they are at the call (the blobs are made on
// the caller's thread) and writes them by row `id`. A save asked while one
// is being written becomes one save after it, of the states at the time of
// the last ask, so the worker never falls behind and the newest states are
// the last written. Each save is answered, queued to the thread of this
// object: the number written and, when some failed, the first failure.
// A held table makes the save wait on the worker; the states then land
// when the table is freed.
//
// A save written on another connection (a load on the main thread) calls
// stop() first, so that no older state this writer still holds can land
// after the newer one. The close's save goes through this writer too
// (data/closing_states_save.h).
#include "data/connection.h"
#include "data/latest_save_runner.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVector>

namespace corvane {

class Objects;

class ObjectStateWriter : public QObject {
    Q_OBJECT
public:
    explicit ObjectStateWriter(QObject* parent = nullptr);
    ~ObjectStateWriter() override;

    // Writes the states of every object in `objects` as they are now.
    void save(const ConnectionParams& params, const Objects& objects);

    // Drops a save not yet started and waits for the one being written (a
    // statement waiting for a held table is cut). Later saves start anew.
    void stop() { runner_.stop(); }

    // A save is being written or waits for one.
    bool busy() const { return runner_.busy(); }

signals:
    // `failed` objects were not written; `error` is the first failure.
    void saved(int written, int failed, const QString& error);

private:
    LatestSaveRunner runner_{QStringLiteral("object_states")};
};

}  // namespace corvane
