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
#include "shell/hook_list.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class DbWorker;

class SelectionController : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The request for the controls' current values; none when no object
        // is selected (the selection then only empties).
        std::function<std::optional<SelectionRequest>()> buildRequest;
        // The parameters of the worker's connection.
        std::function<ConnectionParams()> connection;
        // Step 1 done: the point list and the track are empty.
        std::function<void()> cleared;
        // The processing view: wait globe, "Выборка данных...", controls
        // locked (true) / all undone (false).
        std::function<void(bool busy)> processing;
        // The message balloon, error kind with OK.
        std::function<void(const QString& title, const QString& text)> showError;
        // A line for the status log.
        std::function<void(const QString& line)> status;
        // The outcome is in the Selection: fill the point list, the player,
        // the gauges, centre and redraw the map.
        std::function<void()> applied;

        template <class Visit>
        void forEachHook(Visit&& visit) const
        {
            using enum HookUse;
            visit("buildRequest", bool(buildRequest), Needed);
            visit("connection", bool(connection), Needed);
            visit("cleared", bool(cleared), Needed);
            visit("processing", bool(processing), Needed);
            visit("showError", bool(showError), Needed);
            visit("status", bool(status), Needed);
            visit("applied", bool(applied), Needed);
        }
    };

    explicit SelectionController(Selection& selection, QObject* parent = nullptr);
    ~SelectionController() override;

    Hooks hooks;
    // The tracker server's busy flag (none: no tracker server).
    void setTrackerBusyFlag(TrackerBusyFlag* flag) { busy_ = flag; }

    // Starts a selection, or queues it while one runs.
    void btSelectClick();
    bool isRunning() const { return running_; }
    bool isPending() const { return pending_; }

    // The whole selection on the calling thread with `db` (reports, tests).
    void runNow(QSqlDatabase& db, const SelectionRequest& request);

    // Puts an outcome into the Selection and runs the `applied` hook.
    void apply(SelectionOutcome&& outcome);

    // Blocks until no selection runs or is queued, letting events run
    // (tests, shutdown).
    bool waitIdle(int timeoutMs = 60000);

signals:
    void selectionStarted();
    void selectionFinished();

private:
    void clearSelection();
    void start(const SelectionRequest& request);
    void finishRun();

    Selection& selection_;
    TrackerBusyFlag* busy_ = nullptr;
    std::unique_ptr<DbWorker> db_;
    bool running_ = false;
    bool pending_ = false;
    std::shared_ptr<std::atomic<bool>> abort_;
};

}  // namespace corvane
