/*
 * Lets a finished worker thread go through the event loop and makes destruction block until a
 * running one has returned, so a worker does not outlive its ReportRun.
 */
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

void ReportRun::workerEnded()
{
    worker_->deleteLater();
    worker_ = nullptr;
}

bool ReportRun::waitIdle(int timeoutMs)
{
    const bool idle = waitForSignal(this, &ReportRun::ended, [this] { return !worker_; }, timeoutMs);
    // Carries out pending deleteLater calls now, among them the one workerEnded made.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return idle;
}

}  // namespace corvane
