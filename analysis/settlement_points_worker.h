#pragma once
// The control points after the settlements directory (calcSettlementPoints)
// on a worker thread with a connection of its own. The worker copies its
// job and the connection parameters when it starts and reports back through
// queued signals: the processing box's caption, the lines for the status
// log and, at the end, the outcome. It never touches a widget, and the main
// thread never waits for it.
//
// Stopping: stop() asks the run to end after its current position (the
// names collected since the last batch are dropped, as on a break). A run
// started with stop flags has them looked at on the main thread every
// kStopLookMs while it runs, with programClosing(), since the flags (the
// break button's, the closing one) are main-thread state the worker may
// not read itself.
// The destructor stops the run and waits for it; a statement of it that
// waits for a table another workstation holds is cut meanwhile (DbWorker),
// so the program's end does not wait for ever.
#include "analysis/settlement_points.h"
#include "data/connection.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

namespace corvane {

class DbWorker;

// Flags of the main thread that stop a settlement run when one of them is
// set; they outlive the run.
struct SettlementStopFlags {
    const bool* breakAsked = nullptr;
    const bool* closing = nullptr;
};

class SettlementPointsWorker : public QObject {
    Q_OBJECT
public:
    static constexpr int kStopLookMs = 50;

    explicit SettlementPointsWorker(QObject* parent = nullptr);
    ~SettlementPointsWorker() override;

    // Starts a run; false (nothing started) while one is going on.
    bool start(SettlementPointsJob job, const ConnectionParams& params, SettlementStopFlags stopFlags = {});
    void stop();
    bool running() const { return run_ != nullptr; }
    // Lets the events run until the run going on has ended; false when the
    // wait gave up first (the program is closing). For callers whose own
    // steps run one after another (the planner's tasks).
    bool waitUntilEnded();

signals:
    void caption(const QString& text);
    void report(const QString& line);
    // The run ended: completed, stopped, or failed (its line reported).
    void finished(const corvane::SettlementPointsOutcome& outcome);

private:
    class Run;
    void lookForStop();
    void runEnded(const std::shared_ptr<Run>& done);

    std::unique_ptr<DbWorker> db_;
    std::shared_ptr<Run> run_;
    std::optional<SettlementStopFlags> stopFlags_;
    QTimer stopLook_;
};

}  // namespace corvane
