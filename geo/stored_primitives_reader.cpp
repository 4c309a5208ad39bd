/*
 * Runs one read at a time on the worker and emits its outcome, unless reload() was called
 * meanwhile; then the outcome is discarded and another read starts.
 */
#include "geo/stored_primitives_reader.h"

#include "geo/primitive_store.h"

namespace corvane {

StoredPrimitivesReader::StoredPrimitivesReader(QObject* parent) : QObject(parent) {}

StoredPrimitivesReader::~StoredPrimitivesReader() = default;

bool StoredPrimitivesReader::reload()
{
    if (!connections_)
        return false;
    if (running_)
        again_ = true;
    else
        start();
    return true;
}

void StoredPrimitivesReader::start()
{
    running_ = true;
    // Cleared as the read begins, so a reload() from here on sets it again and leads to one more
    // read, however many times it is asked.
    again_ = false;
    worker_.post(connections_->connection(), [this](DbWorkerLink& link) {
        StoredPrimitivesRead outcome;
        if (link.isOpen()) {
            outcome.ok = readStoredPrimitives(link.db, outcome.primitives, &outcome.error);
        } else {
            outcome.ok = false;
            outcome.error = link.openError;
        }
        DbWorker::handBack(this, [this, outcome] {
            running_ = false;
            // Asked again meanwhile: this outcome may miss a change; the
            // next read's is handed on instead.
            if (again_ && connections_) {
                start();
                return;
            }
            again_ = false;
            emit read(outcome);
        });
    });
}

}  // namespace corvane
