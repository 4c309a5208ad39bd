/*
 * Runs saves one at a time: ask() starts a save or puts it in the single waiting slot, start()
 * posts it to the worker, and ended() starts the waiting one and reports the result. The worker's
 * lambda leaves the store's flags alone and hands its result back.
 */
#include "geo/state_save_store.h"

#include "platform/worker_call.h"

namespace corvane {

void StateSaveStore::ask(Work work)
{
    if (!connections_ || abandoned_)
        return;
    if (running_) {
        pending_ = std::move(work);
        return;
    }
    start(std::move(work));
}

void StateSaveStore::start(Work work)
{
    running_ = true;
    worker_.post(connections_->connection(), [this, work = std::move(work)](DbWorkerLink& link) {
        bool ok = false;
        QString error;
        if (link.isOpen())
            ok = work(link.db, &error);
        else
            error = link.openError;
        DbWorker::handBack(this, [this, ok, error] { ended(ok, error); });
    });
}

void StateSaveStore::ended(bool ok, const QString& error)
{
    running_ = false;
    if (abandoned_)
        return;
    // The waiting save starts before the answer is told, so that whoever
    // hears it sees the store busy still.
    if (pending_ && connections_) {
        Work next = std::move(*pending_);
        pending_.reset();
        start(std::move(next));
    }
    emit saved(ok, error);
}

void StateSaveStore::abandon()
{
    abandoned_ = true;
    pending_.reset();
}

bool StateSaveStore::finishBeforeExit(int timeoutMs)
{
    // The condition is busy() and not the signal alone, because saved is also emitted for a save
    // whose successor has just started.
    return waitForSignal(this, &StateSaveStore::saved, [this] { return !busy(); }, timeoutMs);
}

}  // namespace corvane
