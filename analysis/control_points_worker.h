#pragma once
// The control-point run in a worker thread. The worker copies its job and
// the connection parameters when it starts, runs on a connection of its own
// that stays open from one run to the next (automatic tracking asks for a
// run every pass), and reports back through queued signals; it never
// touches a widget and never waits for the main thread.
//
// A start while a run is going on: a full recalculation asks the running
// one to stop after its current point and follows it; an update of new
// points is noted and runs once the current run has ended (the tracking
// countdown asks for one every tick, and stopping a long run each time
// would never let it finish). The main thread never waits for the thread,
// except in the destructor, which asks the run to stop first.
#include "analysis/control_points_run.h"
#include "data/connection.h"

#include <QObject>
#include <QVector>

#include <atomic>
#include <memory>
#include <optional>

namespace corvane {

class DbWorker;

class ControlPointsWorker : public QObject {
    Q_OBJECT
public:
    explicit ControlPointsWorker(QObject* parent = nullptr);
    ~ControlPointsWorker() override;

    void start(ControlPointsJob job, const ConnectionParams& params);
    bool running() const { return run_ != nullptr; }
    // Runs started (tests).
    int started() const { return started_; }
    // How many times the worker opened its connection (tests).
    int connectionsOpened() const;

signals:
    void progress(int current, int total, const QString& label, bool perObject);
    void progressCleared();
    void uncontrolled(const QVector<qint32>& ids);
    void report(const QString& line);
    // The run ended (completed or stopped): the objects with the names it
    // gave them.
    void finished(const std::vector<corvane::CtrlObjectEntry>& objects, const corvane::ControlPointsOutcome& outcome);

private:
    class Run;
    void launch(ControlPointsJob job, const ConnectionParams& params);
    void runEnded(const std::shared_ptr<Run>& done);

    std::unique_ptr<DbWorker> db_;
    std::shared_ptr<Run> run_;
    struct Next {
        ControlPointsJob job;
        ConnectionParams params;
    };
    std::optional<Next> next_;
    int started_ = 0;
};

}  // namespace corvane
