#include "data/latest_save_runner.h"

namespace corvane {

LatestSaveRunner::LatestSaveRunner(const QString& prefix, QObject* parent) : QObject(parent), prefix_(prefix) {}

LatestSaveRunner::~LatestSaveRunner() = default;

void LatestSaveRunner::save(const ConnectionParams& params, Job job)
{
    if (running_) {
        queued_ = Queued{params, std::move(job)};
        return;
    }
    start(params, std::move(job));
}

void LatestSaveRunner::start(const ConnectionParams& params, Job job)
{
    if (!worker_)
        worker_ = std::make_unique<DbWorker>(prefix_);
    running_ = true;
    worker_->post(params, [this, generation = generation_, job = std::move(job)](DbWorkerLink& link) {
        std::function<void()> answer = job(link);
        DbWorker::handBack(this, [this, generation, answer = std::move(answer)] {
            if (generation != generation_)
                return;
            finished();
            if (answer)
                answer();
        });
    });
}

void LatestSaveRunner::finished()
{
    running_ = false;
    if (!queued_)
        return;
    Queued next = std::move(*queued_);
    queued_.reset();
    start(next.params, std::move(next.job));
}

void LatestSaveRunner::stop()
{
    queued_.reset();
    // The worker's end drops what has not started and cuts a held wait; an
    // answer already queued to this object is then for a save that ended.
    worker_.reset();
    ++generation_;
    running_ = false;
}

}  // namespace corvane
