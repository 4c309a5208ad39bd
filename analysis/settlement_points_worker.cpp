#include "analysis/settlement_points_worker.h"

#include "data/db_worker.h"
#include "platform/worker_call.h"

#include <atomic>

namespace corvane {

// One run: the job, its outcome and its stop flag, shared by the worker
// thread (which runs it) and the main thread (which may ask it to stop).
class SettlementPointsWorker::Run : public SettlementPointsSteps {
public:
    Run(SettlementPointsWorker& owner, SettlementPointsJob job) : owner_(owner), job(std::move(job)) {}

    // Emitted from the worker thread: queued to the owner's receivers.
    void caption(const QString& text) override { emit owner_.caption(text); }
    bool breakRequested() override { return stop; }
    void report(const QString& line) override { emit owner_.report(line); }

    SettlementPointsWorker& owner_;
    SettlementPointsJob job;
    SettlementPointsOutcome outcome;
    std::atomic_bool stop{false};
};

SettlementPointsWorker::SettlementPointsWorker(QObject* parent)
    : QObject(parent), db_(std::make_unique<DbWorker>(QStringLiteral("settlement_points")))
{
    stopLook_.setInterval(kStopLookMs);
    connect(&stopLook_, &QTimer::timeout, this, &SettlementPointsWorker::lookForStop);
}

SettlementPointsWorker::~SettlementPointsWorker()
{
    stopLook_.stop();
    if (run_)
        run_->stop = true;
    // Waits for the run going on; its hand-back to this object is dropped
    // with it.
    db_.reset();
}

bool SettlementPointsWorker::start(SettlementPointsJob job, const ConnectionParams& params,
                                   SettlementStopFlags stopFlags)
{
    if (run_)
        return false;
    run_ = std::make_shared<Run>(*this, std::move(job));
    stopFlags_.reset();
    if (stopFlags.breakAsked || stopFlags.closing) {
        stopFlags_ = stopFlags;
        stopLook_.start();
    }
    std::shared_ptr<Run> run = run_;
    db_->post(params, [this, run](DbWorkerLink& link) {
        if (!link.isOpen())
            run->report(QStringLiteral("Контрольные точки: нет соединения с базой: ") + link.openError);
        else
            run->outcome = calcSettlementPoints(link.db, run->job, *run);
        DbWorker::handBack(this, [this, run] { runEnded(run); });
    });
    return true;
}

void SettlementPointsWorker::stop()
{
    if (run_)
        run_->stop = true;
}

void SettlementPointsWorker::lookForStop()
{
    if (!run_ || !stopFlags_)
        return;
    const SettlementStopFlags& f = *stopFlags_;
    if ((f.breakAsked && *f.breakAsked) || (f.closing && *f.closing) || programClosing())
        stop();
}

bool SettlementPointsWorker::waitUntilEnded()
{
    return waitForSignal(this, &SettlementPointsWorker::finished, [this] { return !running(); });
}

void SettlementPointsWorker::runEnded(const std::shared_ptr<Run>& done)
{
    if (done != run_)
        return;
    run_.reset();
    stopLook_.stop();
    stopFlags_.reset();
    emit finished(done->outcome);
}

}  // namespace corvane
