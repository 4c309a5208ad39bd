#pragma once
// Saves of whole values (every object's state, every setting) written on a
// worker with a connection of its own, so that a table another workstation
// holds never stops the main thread. Each save writes everything it was
// given, so only the newest matters: a save asked while one is written
// replaces any save still waiting, and runs when the written one has ended.
// The worker never falls behind and the last values asked are the last
// written.
//
// A save's answer comes back on the main thread (the thread of this
// object) as the function the save's job returned. stop() is for a caller
// about to write the same values itself, synchronously: it drops the save
// waiting, waits for the one being written (a statement of it waiting for a
// held table is cut) and drops its answer, so nothing older can land after
// the caller's write. Saves asked after stop() run as before.
#include "data/connection.h"
#include "data/db_worker.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class LatestSaveRunner : public QObject {
public:
    // What a save runs on the worker's connection; it returns what the main
    // thread does with its outcome.
    using Job = std::function<std::function<void()>(DbWorkerLink& link)>;

    // `prefix` names the worker's connection.
    explicit LatestSaveRunner(const QString& prefix, QObject* parent = nullptr);
    ~LatestSaveRunner() override;

    void save(const ConnectionParams& params, Job job);
    void stop();
    // Drops the save that waits behind the running one (a close that gave
    // up on the server: nothing starts after it); the running one goes on.
    void dropWaiting() { queued_.reset(); }
    // A save is being written or waits for one.
    bool busy() const { return running_ || queued_.has_value(); }

private:
    struct Queued {
        ConnectionParams params;
        Job job;
    };
    void start(const ConnectionParams& params, Job job);
    void finished();

    QString prefix_;
    std::unique_ptr<DbWorker> worker_;
    quint64 generation_ = 0;  // an answer from before stop() is dropped
    bool running_ = false;
    std::optional<Queued> queued_;
};

}  // namespace corvane
