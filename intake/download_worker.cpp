#include "intake/download_worker.h"

#include "data/connection.h"
#include "data/open_links.h"
#include "intake/remote_download.h"
#include "intake/service_download.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <atomic>
#include <functional>

namespace corvane {

// The state one download's thread shares with the worker object: the break
// flag, the service client's control, the name of the remote connection the
// end may cut, and the object the signals are emitted from, gone once the
// thread was let go.
struct DownloadWorker::Run {
    std::atomic_bool breakFlag{false};
    std::shared_ptr<ServiceControl> control = std::make_shared<ServiceControl>();
    const QString remoteName = ConnectionFactory::uniqueName(QStringLiteral("download_remote"));
    QMutex mutex;
    DownloadWorker* owner = nullptr;

    // Runs `emitOn(owner)` while the owner is there; the owner cannot let
    // the thread go meanwhile.
    template <class F>
    void relay(F&& emitOn)
    {
        QMutexLocker lock(&mutex);
        if (owner)
            emitOn(*owner);
    }
};

namespace {

// The sink of the worker's thread: each call becomes a signal of the
// worker object, queued to the main thread.
class SignalSink : public DownloadSink {
public:
    // `relay` runs its argument on the worker object while that is there.
    using Relay = std::function<void(const std::function<void(DownloadWorker&)>&)>;
    explicit SignalSink(Relay relay) : relay_(std::move(relay)) {}

    void status(const QString& line, bool append) override
    {
        relay_([&](DownloadWorker& w) { emit w.status(line, append); });
    }
    void progress(int position, int maximum) override
    {
        relay_([&](DownloadWorker& w) { emit w.progress(position, maximum); });
    }
    void breakButton(bool shown) override
    {
        relay_([&](DownloadWorker& w) { emit w.breakButton(shown); });
    }
    void counter(qint64 id) override
    {
        relay_([&](DownloadWorker& w) { emit w.counter(id); });
    }
    void objectsSynced(const QVector<obj>& updated, const QVector<qint32>& inserted) override
    {
        relay_([&](DownloadWorker& w) { emit w.objectsSynced(updated, inserted); });
    }
    void objectRenamed(qint32 oldId, qint32 newId) override
    {
        relay_([&](DownloadWorker& w) { emit w.objectRenamed(oldId, newId); });
    }
    void liveStates(const LiveUpdates& updates) override
    {
        relay_([&](DownloadWorker& w) { emit w.liveStates(updates); });
    }
    void messages(const mess_auto_array& entries) override
    {
        relay_([&](DownloadWorker& w) { emit w.messages(entries); });
    }
    void failure(const QString& text) override
    {
        relay_([&](DownloadWorker& w) { emit w.failure(text); });
    }

private:
    Relay relay_;
};

}  // namespace

DownloadWorker::DownloadWorker(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<corvane::DownloadOutcome>();
    qRegisterMetaType<corvane::LiveUpdates>();
    qRegisterMetaType<corvane::mess_auto_array>();
    qRegisterMetaType<QVector<corvane::obj>>();
    qRegisterMetaType<QVector<qint32>>();
}

DownloadWorker::~DownloadWorker() { stop(); }

void DownloadWorker::requestBreak()
{
    if (!m_run)
        return;
    m_run->breakFlag.store(true);
    m_run->control->requestBreak();
}

bool DownloadWorker::start(DownloadJob job)
{
    if (m_thread)
        return false;
    m_run = std::make_shared<Run>();
    m_run->owner = this;
    m_thread = QThread::create([run = m_run, job = std::move(job)]() mutable {
        SignalSink sink([&run](const std::function<void(DownloadWorker&)>& f) { run->relay(f); });
        DownloadOutcome outcome;
        if (sourceKind(job.mode).channel() == SourceChannel::Service) {
            ServiceDownload download(std::move(job), sink, run->breakFlag, run->control);
            outcome = download.run();
        } else {
            RemoteDownload download(std::move(job), sink, run->breakFlag, run->remoteName);
            outcome = download.run();
        }
        // A cut asked after the connection was closed is forgotten.
        OpenLinks::remove(run->remoteName);
        run->relay([&](DownloadWorker& w) { emit w.finished(outcome); });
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

void DownloadWorker::forgetThread()
{
    QThread* t = m_thread;
    m_thread = nullptr;
    t->deleteLater();
}

void DownloadWorker::wait()
{
    if (m_thread) {
        m_thread->wait();
        forgetThread();
    }
}

bool DownloadWorker::stop()
{
    QThread* t = m_thread;
    if (!t)
        return true;
    requestBreak();
    m_run->control->close();
    bool ended = t->wait(QDeadlineTimer(kStopGraceMs));
    if (!ended) {
        OpenLinks::cut(m_run->remoteName);
        ended = t->wait(QDeadlineTimer(kStopCutMs));
    }
    if (ended) {
        OpenLinks::remove(m_run->remoteName);
        forgetThread();
        return true;
    }
    // Let go: the thread's signals no longer reach this object, and its
    // object is deleted once it has ended (or never, when the program ends
    // first).
    {
        QMutexLocker lock(&m_run->mutex);
        m_run->owner = nullptr;
    }
    disconnect(t, nullptr, this, nullptr);
    connect(t, &QThread::finished, t, &QObject::deleteLater);
    m_thread = nullptr;
    m_run.reset();
    return false;
}

}  // namespace corvane
