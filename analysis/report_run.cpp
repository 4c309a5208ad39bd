#include "analysis/report_run.h"

#include "platform/worker_call.h"

#include <QCoreApplication>
#include <QThread>

#include <memory>

namespace corvane {

ReportRun::ReportRun(QObject* parent) : QObject(parent) {}

ReportRun::~ReportRun()
{
    if (worker_) {
        worker_->wait();
        delete worker_;
    }
}

bool ReportRun::start(const ConnectionParams& params, std::function<void(QSqlDatabase&)> work,
                      std::function<void(const QString& error)> done)
{
    if (worker_)
        return false;
    auto error = std::make_shared<QString>();
    worker_ = QThread::create([params, error, work = std::move(work)] {
        ScopedConnection conn(params, QStringLiteral("report"));
        if (!conn.isOpen()) {
            *error = conn.error();
            return;
        }
        QSqlDatabase db = conn.db();
        work(db);
    });
    connect(worker_, &QThread::finished, this, [this, error, done = std::move(done)] {
        worker_->deleteLater();
        worker_ = nullptr;
        if (done)
            done(*error);
        emit ended();
    });
    worker_->start(QThread::LowPriority);
    return true;
}

bool ReportRun::waitIdle(int timeoutMs)
{
    const bool idle = waitForSignal(this, &ReportRun::ended, [this] { return !worker_; }, timeoutMs);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return idle;
}

}  // namespace corvane
