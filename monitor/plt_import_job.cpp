#include "monitor/plt_import_job.h"

#include "data/db_worker.h"
#include "platform/worker_call.h"

#include <QIODevice>

#include <atomic>

namespace corvane {

// One import: what the worker reads and the stop the main thread asks.
class PltImportJob::Run final : public PltImportSteps, public std::enable_shared_from_this<Run> {
public:
    Run(PltImportJob* job, std::unique_ptr<QIODevice> file, const PltImportTarget& target, bool log)
        : file_(std::move(file)), target_(target), job_(job), log_(log)
    {
    }

    // On the worker.
    PltImportResult import(QSqlDatabase db)
    {
        PltImportResult result = importPlt(*file_, std::move(db), target_, this);
        file_->close();
        return result;
    }

    void askStop() { stop_ = true; }

    bool messageLogOn() override { return log_; }
    void batchDone(const mess_auto_array& entries, int n, int c) override
    {
        // The job outlives the worker that runs this.
        DbWorker::handBack(job_, [job = job_, self = shared_from_this(), entries, n, c] {
            job->told(self, entries, n, c);
        });
    }
    bool stopAsked() override { return stop_.load(); }

private:
    std::unique_ptr<QIODevice> file_;  // read on the worker only
    const PltImportTarget target_;
    PltImportJob* const job_;
    const bool log_;
    std::atomic<bool> stop_{false};
};

PltImportJob::PltImportJob(QObject* parent) : QObject(parent) {}

PltImportJob::~PltImportJob()
{
    if (run_)
        run_->askStop();
    // Waits for the running import, cutting a wait for a held table.
    worker_.reset();
}

bool PltImportJob::start(std::unique_ptr<QIODevice> file, const PltImportTarget& target,
                         const std::optional<ConnectionParams>& params, PltImportProgress* progress)
{
    if (run_ || !file)
        return false;
    auto run = std::make_shared<Run>(this, std::move(file), target, progress && progress->messageLogOn());
    run_ = run;
    progress_ = progress;
    if (!params) {
        // Nothing to connect to: the header alone decides the answer. The
        // thread refers to nothing of this object.
        startOnWorker(
            this, [run] { return run->import(QSqlDatabase()); },
            [this, run](PltImportResult result) { ended(run, result); });
        return true;
    }
    if (!worker_)
        worker_ = std::make_unique<DbWorker>(QStringLiteral("plt_import"));
    worker_->post(*params, [this, run](DbWorkerLink& link) {
        const PltImportResult result = run->import(link.isOpen() ? link.db : QSqlDatabase());
        DbWorker::handBack(this, [this, run, result] { ended(run, result); });
    });
    return true;
}

bool PltImportJob::finishBeforeExit(int timeoutMs)
{
    if (!run_)
        return true;
    run_->askStop();
    // The worker ends once the import stops after its batch; a statement of
    // it that waits for a held table is cut meanwhile. Its answers are
    // queued by then.
    worker_.reset();
    return waitForSignal(this, &PltImportJob::finished, [this] { return !running(); }, timeoutMs);
}

void PltImportJob::told(const std::shared_ptr<Run>& run, const mess_auto_array& entries, int n, int c)
{
    if (run != run_ || !progress_)
        return;
    for (const mess_auto& e : entries)
        progress_->addtotable({e});
    progress_->progress(n, c);
}

void PltImportJob::ended(const std::shared_ptr<Run>& run, const PltImportResult& result)
{
    if (run != run_)
        return;
    run_.reset();
    progress_ = nullptr;
    emit finished(result);
}

}  // namespace corvane
