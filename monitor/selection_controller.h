#pragma once
// Runs the selection (`btSelectClick`): empties the selection, reads the
// period's messages on a worker thread with a connection of its own (kept
// open from one selection to the next), and puts the outcome into the
// Selection on the main thread.
//
// While a selection runs, a new request does not start a second one inside
// it: it is remembered (one at most) and runs, with the controls' values of
// that moment, when the running one has ended. The worker takes the
// tracker server's busy flag (`tcpBusy`) before it reads and releases it
// when it is done, so no tracker packet is stored while the messages are
// read; the main thread never waits for it.
#include "data/connection.h"
#include "intake/tracker_server.h"
#include "monitor/selection.h"
#include "monitor/selection_run.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

namespace corvane {

class DbWorker;

// What a selection asks of its owner when it starts: the request and the
// parameters of the worker's connection.
class SelectionSource : public ConnectionSource {
public:
    // The request for the controls' current values; none when no object is
    // selected (the selection then only empties).
    virtual std::optional<SelectionRequest> buildRequest() = 0;
};

class SelectionController : public QObject {
    Q_OBJECT
public:
    explicit SelectionController(Selection& selection, QObject* parent = nullptr);
    ~SelectionController() override;

    // Where requests come from; none: a selection only empties.
    void setSource(SelectionSource* source) { source_ = source; }
    // The tracker server's busy flag (none: no tracker server).
    void setTrackerBusyFlag(TrackerBusyFlag* flag) { busy_ = flag; }

    // Starts a selection, or queues it while one runs.
    void btSelectClick();
    bool isRunning() const { return running_; }
    bool isPending() const { return pending_; }

    // The whole selection on the calling thread with `db` (reports, tests).
    void runNow(QSqlDatabase& db, const SelectionRequest& request);

    // Puts an outcome into the Selection and tells selectionApplied.
    void apply(SelectionOutcome&& outcome);

    // Blocks until no selection runs or is queued, letting events run
    // (waitForSignal's nested loop, woken by selectionFinished): the callers
    // that need the outcome at once, shutdown and tests.
    bool waitIdle(int timeoutMs = 60000);

signals:
    void selectionStarted();
    void selectionFinished();
    // Step 1 done: the point list and the track are empty.
    void selectionCleared();
    // The processing view: wait globe, "Выборка данных...", controls
    // locked (true) / all undone (false).
    void processingChanged(bool busy);
    // For the message balloon, error kind with OK.
    void errorRaised(const QString& title, const QString& text);
    // A line for the status log.
    void statusLine(const QString& line);
    // The outcome is in the Selection: fill the point list, the player,
    // the gauges, centre and redraw the map.
    void selectionApplied();

private:
    void clearSelection();
    void start(const SelectionRequest& request);
    void finishRun();

    Selection& selection_;
    SelectionSource* source_ = nullptr;
    TrackerBusyFlag* busy_ = nullptr;
    std::unique_ptr<DbWorker> db_;
    bool running_ = false;
    bool pending_ = false;
    std::shared_ptr<std::atomic<bool>> abort_;
};

}  // namespace corvane
