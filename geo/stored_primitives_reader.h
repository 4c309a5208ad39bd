#pragma once
// The stored layer's primitives (those of the active groups) read off the
// main thread: a read runs on the reader's worker, on a connection of its
// own, and its outcome comes back as one queued signal on the reader's
// thread. Reloads asked while a read runs are not queued one by one: they
// make one more read after it, and only the outcome of that last read is
// handed on (the one before is already out of date). The destructor waits
// for the read running (a statement held up by another workstation's lock is
// cut); its outcome is dropped.
#include "data/db_worker.h"
#include "map/object_tool_data.h"

#include <QObject>
#include <QString>

#include <vector>

namespace corvane {

class ConnectionSource;

// What one read came back with. ok false with why: the connection did not
// open or the query failed; `primitives` is then empty.
struct StoredPrimitivesRead {
    bool ok = true;
    QString error;
    std::vector<Primitive> primitives;
};

class StoredPrimitivesReader : public QObject {
    Q_OBJECT
public:
    explicit StoredPrimitivesReader(QObject* parent = nullptr);
    ~StoredPrimitivesReader() override;

    // Where the worker takes its connection's parameters at each read; it
    // must outlive the reads made with it.
    void setConnections(ConnectionSource* connections) { connections_ = connections; }

    // Asks for a read (answer: read). False, nothing asked, without
    // connections.
    bool reload();
    // A read runs (another may follow it).
    bool reading() const { return running_; }

signals:
    void read(const corvane::StoredPrimitivesRead& outcome);

private:
    void start();

    ConnectionSource* connections_ = nullptr;
    bool running_ = false;
    bool again_ = false;  // asked while a read ran
    // Last: it is stopped (and waited for) before the rest goes.
    DbWorker worker_{QStringLiteral("stored_primitives")};
};

}  // namespace corvane
