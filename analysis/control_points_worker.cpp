#include "analysis/control_points_worker.h"

#include "data/db_worker.h"

namespace corvane {

// One run: the job, its outcome and its stop flag, shared by the worker
// thread (which runs it) and the main thread (which may ask it to stop).
class ControlPointsWorker::Run : public ControlPointsSteps {
public:
    Run(ControlPointsWorker& owner, ControlPointsJob job) : owner_(owner), job(std::move(job)) {}

    // Emitted from the worker thread: queued to the owner's receivers.
    void showProgress(int current, int total, const QString& label) override
    {
        emit owner_.progress(current, total, label, job.perObjectTables);
    }
    void clearProgress() override { emit owner_.progressCleared(); }
    void uncontrolled(const QVector<qint32>& ids) override { emit owner_.uncontrolled(ids); }
    void report(const QString& line) override { emit owner_.report(line); }

    ControlPointsWorker& owner_;
    ControlPointsJob job;
    ControlPointsOutcome outcome;
    std::atomic_bool stop{false};
};

ControlPointsWorker::ControlPointsWorker(QObject* parent)
    : QObject(parent), db_(std::make_unique<DbWorker>(QStringLiteral("ctrl_points")))
{
    qRegisterMetaType<QVector<qint32>>();
}

ControlPointsWorker::~ControlPointsWorker()
{
    next_.reset();
    if (run_)
        run_->stop = true;
    // Waits for the run going on; the runs' hand-backs to this object are
    // dropped with it.
    db_.reset();
}

int ControlPointsWorker::connectionsOpened() const
{
    return db_ ? db_->connectionsOpened() : 0;
}

void ControlPointsWorker::start(ControlPointsJob job, const ConnectionParams& params)
{
    if (!run_) {
        launch(std::move(job), params);
        return;
    }
    // A full recalculation noted before stays one.
    const bool fullBefore = next_ && !next_->job.onlyNew;
    if (!job.onlyNew)
        run_->stop = true;
    job.onlyNew = job.onlyNew && !fullBefore;
    next_ = Next{std::move(job), params};
}

void ControlPointsWorker::launch(ControlPointsJob job, const ConnectionParams& params)
{
    ++started_;
    run_ = std::make_shared<Run>(*this, std::move(job));
    std::shared_ptr<Run> run = run_;
    // The worker's connection stays open from one run to the next (a run
    // every pass of automatic tracking).
    db_->post(params, [this, run](DbWorkerLink& link) {
        if (!link.isOpen()) {
            run->report(QStringLiteral("Контрольные точки: нет соединения с базой: ") + link.openError);
            run->clearProgress();
        } else {
            run->outcome = runControlPoints(link.db, run->job, *run, run->stop);
        }
        DbWorker::handBack(this, [this, run] { runEnded(run); });
    });
}

void ControlPointsWorker::runEnded(const std::shared_ptr<Run>& done)
{
    if (done != run_)
        return;
    run_.reset();
    const std::vector<CtrlObjectEntry> objects = std::move(done->job.objects);
    const ControlPointsOutcome outcome = done->outcome;
    const bool stopped = done->stop;
    const bool wasFull = !done->job.onlyNew;
    emit finished(objects, outcome);
    if (next_) {
        Next n = std::move(*next_);
        next_.reset();
        // A full recalculation that was stopped is still owed.
        if (stopped && wasFull && !outcome.completed)
            n.job.onlyNew = false;
        launch(std::move(n.job), n.params);
    }
}

}  // namespace corvane
