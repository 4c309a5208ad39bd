#pragma once
// One report's work off the main thread: the work runs on a worker with a
// connection of its own (opened with the given parameters, closed when the
// work is done) and `done` follows on the thread that owns this object. One
// run at a time; the caller disables what could start another meanwhile.
#include "data/connection.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QThread>

#include <memory>

namespace corvane {

class ReportRun : public QObject {
    Q_OBJECT
public:
    explicit ReportRun(QObject* parent = nullptr);
    // Waits for a running worker.
    ~ReportRun() override;

    // False (nothing started) while a run is under way. `work` is called
    // as work(QSqlDatabase&) on the worker; `done(const QString& error)`
    // gets the reason when the connection could not be opened, else an
    // empty text.
    template <class Work, class Done>
    bool start(const ConnectionParams& params, Work work, Done done)
    {
        if (worker_)
            return false;
        auto error = std::make_shared<QString>();
        worker_ = QThread::create([params, error, work = std::move(work)]() mutable {
            ScopedConnection conn(params, QStringLiteral("report"));
            if (!conn.isOpen()) {
                *error = conn.error();
                return;
            }
            QSqlDatabase db = conn.db();
            work(db);
        });
        connect(worker_, &QThread::finished, this, [this, error, done = std::move(done)]() mutable {
            workerEnded();
            done(*error);
            emit ended();
        });
        worker_->start(QThread::LowPriority);
        return true;
    }
    bool isBusy() const { return worker_ != nullptr; }
    // Lets events run until the run and its `done` are over (tests).
    bool waitIdle(int timeoutMs = 60000);

signals:
    // A run and its `done` are over.
    void ended();

private:
    // The finished worker is let go.
    void workerEnded();

    QThread* worker_ = nullptr;
};

}  // namespace corvane
