/*
 * Takes a selection from the request to the filled Selection. btSelectClick empties the state and
 * asks the source for a request, start posts the reading to the database worker, and the hand-back
 * applies the outcome and ends the run on the controller's side. The worker's job fills only
 * shared objects of its own, so the Selection is never written from the worker thread. running_
 * and pending_ keep runs from overlapping, and abort_ lets the destructor break off a wait for the
 * busy flag.
 */
#include "monitor/selection_controller.h"

#include "data/db_worker.h"
#include "monitor/points_loader.h"
#include "platform/worker_call.h"
#include "shell/language.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

namespace corvane {

SelectionController::SelectionController(Selection& selection, QObject* parent)
    : QObject(parent), selection_(selection), db_(std::make_unique<DbWorker>(QStringLiteral("selection")))
{
}

SelectionController::~SelectionController()
{
    // Must come before the reset: a worker still polling for the busy flag would otherwise keep
    // the destructor waiting until the flag came free.
    if (abort_)
        abort_->store(true);
    // Waits for the reading going on; its hand-back is dropped.
    db_.reset();
}

void SelectionController::clearSelection()
{
    selection_.clear();
    emit selectionCleared();
}

void SelectionController::btSelectClick()
{
    // pending_ is a plain flag, so three clicks during one run lead to a single further run.
    if (running_) {
        pending_ = true;
        return;
    }
    // Emptied before the request is built, so that having no object selected still clears the old
    // track.
    clearSelection();
    std::optional<SelectionRequest> req = source_ ? source_->buildRequest() : std::nullopt;
    if (!req)
        return;
    start(*req);
}

void SelectionController::start(const SelectionRequest& request)
{
    running_ = true;
    emit processingChanged(true);
    emit selectionStarted();

    const ConnectionParams params = source_ ? source_->connection() : ConnectionParams();
    auto abort = std::make_shared<std::atomic<bool>>(false);
    abort_ = abort;
    TrackerBusyFlag* busy = busy_;
    // Shared ownership keeps both objects alive from the worker's job to the hand-back, which runs
    // after start has returned.
    auto outcome = std::make_shared<SelectionOutcome>();
    auto failure = std::make_shared<QString>();

    // One connection serves every selection of this controller (automatic
    // tracking selects every pass).
    db_->post(params, [this, request, abort, busy, outcome, failure](DbWorkerLink& link) {
        const auto read = [&] {
            if (!link.isOpen()) {
                *failure = link.openError;
                // apply takes the object, the period and the speed unit from the outcome's
                // request, so it is needed even when nothing was read.
                outcome->request = request;
                return;
            }
            if (busy) {
                // Polls every millisecond. Leaving on abort happens before Release exists, so a
                // flag that was not taken is not given back.
                while (!busy->tryTake()) {
                    if (abort->load())
                        return;
                    QThread::msleep(1);
                }
            }
            // The flag is given back however the reading ends.
            struct Release {
                TrackerBusyFlag* flag;
                ~Release()
                {
                    if (flag)
                        flag->release();
                }
            } release{busy};
            *outcome = runSelection(link.db, request);
        };
        // The reading is a lambda so that its early returns still lead to the hand-back below.
        read();
        DbWorker::handBack(this, [this, outcome, failure] {
            if (!failure->isEmpty()) {
                emit statusLine(*failure);
                outcome->errors << *failure;
            }
            apply(std::move(*outcome));
            finishRun();
        });
    });
}

void SelectionController::finishRun()
{
    // Cleared before the signals, so a slot that asks for a new selection starts it instead of
    // queuing it.
    running_ = false;
    abort_.reset();
    emit processingChanged(false);
    emit selectionFinished();
    if (pending_) {
        // Reset first, because btSelectClick may set it again.
        pending_ = false;
        btSelectClick();
    }
}

// Works without the worker and the busy flag, and sends none of the started, finished or
// processing signals.
void SelectionController::runNow(QSqlDatabase& db, const SelectionRequest& request)
{
    clearSelection();
    apply(runSelection(db, request));
}

void SelectionController::apply(SelectionOutcome&& o)
{
    selection_.trackPoints = std::move(o.trackPoints);
    selection_.pointMarks = std::move(o.pointMarks);
    selection_.stopMarks = std::move(o.stopMarks);
    selection_.idleDays = o.idleDays;
    selection_.gauges = o.gauges;
    // Set after the gauges are copied as a whole, which would overwrite it.
    selection_.gauges.speedUnitText = o.request.speedInKmh ? 452 : 451;
    selection_.objectIndex = o.request.objectIndex;
    selection_.idObj = o.request.idObj;
    selection_.t1 = o.request.t1;
    selection_.t2 = o.request.t2;
    selection_.lastBefore = std::move(o.lastBefore);
    // Raises the generation once all fields are in place, before any slot can look at them.
    selection_.changed();

    for (const QString& e : o.errors)
        emit statusLine(e);
    // Positions and other messages are refused separately, so one selection can raise two errors.
    for (qint64 count : o.refusedRowCounts)
        emit errorRaised(restr(446), selectLimitText(o.request.maxSelectMessages, count));
    emit selectionApplied();
}

bool SelectionController::waitIdle(int timeoutMs)
{
    const bool idle = waitForSignal(this, &SelectionController::selectionFinished,
                                    [this] { return !running_ && !pending_; }, timeoutMs);
    // Carries out pending deleteLater requests now, without waiting for the outer event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return idle;
}

}  // namespace corvane
