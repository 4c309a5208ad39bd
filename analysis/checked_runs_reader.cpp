#include "analysis/checked_runs_reader.h"

#include "data/db_worker.h"
#include "shell/database_connection.h"

#include <atomic>

namespace corvane {

// One reading: its input, its answer and its stop flag, shared by the
// worker thread (which fills the answer) and the main thread.
struct CheckedRunsReader::Reading {
    QVector<qint64> ids;
    RunReadSettings settings;
    CheckedRunsAnswer answer;
    std::atomic_bool stop{false};
};

CheckedRunsReader::CheckedRunsReader(QObject* parent)
    : QObject(parent), db_(std::make_unique<DbWorker>(QStringLiteral("checked_runs")))
{
}

CheckedRunsReader::~CheckedRunsReader()
{
    if (reading_)
        reading_->stop = true;
    // Waits for the reading going on; its hand-back to this object is
    // dropped with it.
    db_.reset();
}

bool CheckedRunsReader::read(const QVector<qint64>& ids, const RunReadSettings& settings,
                             const ConnectionParams& params)
{
    if (reading_)
        return false;
    reading_ = std::make_shared<Reading>();
    reading_->ids = ids;
    reading_->settings = settings;
    std::shared_ptr<Reading> reading = reading_;
    db_->post(params, [this, reading](DbWorkerLink& link) {
        CheckedRunsAnswer& a = reading->answer;
        if (!link.isOpen()) {
            a.error = link.openError;
        } else {
            // The store's own reads, on this worker's connection.
            const NamedConnection connection(link.db);
            const int total = int(reading->ids.size());
            for (int i = 0; i < total; ++i) {
                if (reading->stop) {
                    a.stopped = true;
                    break;
                }
                RunReportStore store(connection);
                CheckedRunRead r;
                r.id = reading->ids[i];
                const std::optional<CompletedRun> run = store.run(r.id);
                if (run) {
                    r.found = true;
                    r.input = store.load(*run, reading->settings, &r.problems);
                }
                a.runs << std::move(r);
                emit progress(i + 1, total);
            }
        }
        DbWorker::handBack(this, [this, reading] { readingEnded(reading); });
    });
    return true;
}

void CheckedRunsReader::stop()
{
    if (reading_)
        reading_->stop = true;
}

void CheckedRunsReader::readingEnded(const std::shared_ptr<Reading>& done)
{
    if (done != reading_)
        return;
    reading_.reset();
    emit finished(done->answer);
}

}  // namespace corvane
