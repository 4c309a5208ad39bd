#include "analysis/control_points_worker.h"

#include <QThread>

namespace corvane {

class ControlPointsWorker::Thread : public QThread, public ControlPointsSteps {
public:
    Thread(ControlPointsWorker& owner, ControlPointsJob job, ConnectionParams params)
        : owner_(owner), job(std::move(job)), params_(std::move(params))
    {
    }

    void run() override
    {
        ScopedConnection connection(params_, QStringLiteral("ctrl_points"));
        if (!connection.isOpen()) {
            report(QStringLiteral("Контрольные точки: нет соединения с базой: ") + connection.error());
            clearProgress();
            return;
        }
        outcome = runControlPoints(connection.db(), job, *this, stop);
    }

    // Emitted from this thread: queued to the owner's receivers.
    void showProgress(int current, int total, const QString& label) override
    {
        emit owner_.progress(current, total, label, job.perObjectTables);
    }
    void clearProgress() override { emit owner_.progressCleared(); }
    void uncontrolled(const QVector<qint32>& ids) override { emit owner_.uncontrolled(ids); }
    void report(const QString& line) override { emit owner_.report(line); }

    ControlPointsWorker& owner_;
    ControlPointsJob job;
    ConnectionParams params_;
    ControlPointsOutcome outcome;
    std::atomic_bool stop{false};
};

ControlPointsWorker::ControlPointsWorker(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<QVector<qint32>>();
}

ControlPointsWorker::~ControlPointsWorker()
{
    next_.reset();
    if (thread_) {
        thread_->stop = true;
        thread_->wait();
        delete thread_;
        thread_ = nullptr;
    }
}

void ControlPointsWorker::start(ControlPointsJob job, const ConnectionParams& params)
{
    if (!thread_) {
        launch(std::move(job), params);
        return;
    }
    // A full recalculation noted before stays one.
    const bool fullBefore = next_ && !next_->job.onlyNew;
    if (!job.onlyNew)
        thread_->stop = true;
    job.onlyNew = job.onlyNew && !fullBefore;
    next_ = Next{std::move(job), params};
}

void ControlPointsWorker::launch(ControlPointsJob job, const ConnectionParams& params)
{
    ++started_;
    thread_ = new Thread(*this, std::move(job), params);
    connect(thread_, &QThread::finished, this, &ControlPointsWorker::threadEnded, Qt::QueuedConnection);
    thread_->start(QThread::LowPriority);
}

void ControlPointsWorker::threadEnded()
{
    Thread* done = thread_;
    if (!done)
        return;
    // finished() comes just before the thread's very end.
    done->wait();
    thread_ = nullptr;
    const std::vector<CtrlObjectEntry> objects = std::move(done->job.objects);
    const ControlPointsOutcome outcome = done->outcome;
    const bool stopped = done->stop;
    const bool wasFull = !done->job.onlyNew;
    delete done;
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
