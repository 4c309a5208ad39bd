#include "intake/download_worker.h"

#include "intake/remote_download.h"
#include "intake/service_download.h"

#include <QThread>

namespace corvane {

namespace {

// The sink of the worker's thread: each call becomes a signal of the
// worker object, queued to the main thread.
class SignalSink : public DownloadSink {
public:
    explicit SignalSink(DownloadWorker& w) : w_(w) {}
    void status(const QString& line, bool append) override { emit w_.status(line, append); }
    void progress(int position, int maximum) override { emit w_.progress(position, maximum); }
    void breakButton(bool shown) override { emit w_.breakButton(shown); }
    void counter(qint64 id) override { emit w_.counter(id); }
    void objectsSynced(const QVector<obj>& updated, const QVector<qint32>& inserted) override
    {
        emit w_.objectsSynced(updated, inserted);
    }
    void objectRenamed(qint32 oldId, qint32 newId) override { emit w_.objectRenamed(oldId, newId); }
    void liveStates(const LiveUpdates& updates) override { emit w_.liveStates(updates); }
    void messages(const mess_auto_array& entries) override { emit w_.messages(entries); }
    void failure(const QString& text) override { emit w_.failure(text); }

private:
    DownloadWorker& w_;
};

}  // namespace

DownloadWorker::DownloadWorker(QObject* parent) : QObject(parent), m_control(std::make_shared<ServiceControl>())
{
    qRegisterMetaType<corvane::DownloadOutcome>();
    qRegisterMetaType<corvane::LiveUpdates>();
    qRegisterMetaType<corvane::mess_auto_array>();
    qRegisterMetaType<QVector<corvane::obj>>();
    qRegisterMetaType<QVector<qint32>>();
}

DownloadWorker::~DownloadWorker()
{
    requestBreak();
    wait();
}

bool DownloadWorker::start(DownloadJob job)
{
    if (m_thread)
        return false;
    m_break.store(false);
    m_control->clearBreak();
    m_thread = QThread::create([this, job = std::move(job)]() mutable {
        SignalSink sink(*this);
        DownloadOutcome outcome;
        if (sourceKind(job.mode).channel() == SourceChannel::Service) {
            ServiceDownload download(std::move(job), sink, m_break, m_control);
            outcome = download.run();
        } else {
            RemoteDownload download(std::move(job), sink, m_break);
            outcome = download.run();
        }
        emit finished(outcome);
    });
    m_thread->setObjectName(QStringLiteral("remote download"));
    QThread* thread = m_thread;
    connect(thread, &QThread::finished, this, [this, thread] {
        if (m_thread == thread)
            m_thread = nullptr;
        thread->deleteLater();
    });
    m_thread->start();
    return true;
}

void DownloadWorker::wait()
{
    if (QThread* t = m_thread) {
        t->wait();
        m_thread = nullptr;
        t->deleteLater();
    }
}

}  // namespace corvane
