#include "analysis/report_run.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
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
    });
    worker_->start(QThread::LowPriority);
    return true;
}

bool ReportRun::waitIdle(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (worker_) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

}  // namespace corvane
