#include "intake/download_worker.h"

#include "data/connection.h"
#include "data/open_links.h"
#include "intake/remote_download.h"
#include "intake/service_download.h"
#include "platform/worker_call.h"
#include "platform/worker_threads.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <optional>
#include <utility>

namespace corvane {

// The state one download's thread shares with the worker object: the break
// flag, the service client's control, the name of the remote connection the
// end may cut, the object the signals are emitted from (gone once the
// thread was let go) and what the thread has handed over that the main
// thread has not taken yet.
//
// The thread does not queue one call for each thing it hands over: a fast
// remote gives pages faster than the main thread takes them, and its queue
// would grow with the download (and hold the program's end behind it).
// What it hands over waits here, the state-like parts merged (the progress,
// the break button and the counter keep their latest value, a status line
// in place of the last pending one replaces it, live states keep the latest
// per object, message-window entries are joined), and one queued call at a
// time, at most every kDrainGapMs, emits it all on the main thread: the
// latest progress, break button and counter, then the rest in the order it
// came, the end last. Every appended status line, failure and the end are
// delivered, each once.
struct DownloadWorker::Run : std::enable_shared_from_this<Run> {
    std::atomic_bool breakFlag{false};
    std::shared_ptr<ServiceControl> control = std::make_shared<ServiceControl>();
    const QString remoteName = ConnectionFactory::uniqueName(QStringLiteral("download_remote"));
    QMutex mutex;
    DownloadWorker* owner = nullptr;

    struct Event {
        enum Kind { Status, ObjectsSynced, ObjectRenamed, LiveStates, Messages, Failure, Finished } kind;
        QString text;
        bool append = true;
        QVector<obj> updated;
        QVector<qint32> inserted;
        qint32 oldId = 0, newId = 0;
        LiveUpdates live;
        mess_auto_array entries;
        DownloadOutcome outcome;
    };
    // Pending for the main thread (under the mutex).
    QVector<Event> events;
    std::optional<std::pair<int, int>> progress;
    std::optional<bool> breakButton;
    std::optional<qint64> counter;
    bool drainQueued = false;
    QElapsedTimer lastDrain;  // main thread

    // The last pending event of `kind` after which nothing of `barrier`
    // came (-1: none).
    int lastPending(Event::Kind kind, std::initializer_list<Event::Kind> barrier) const
    {
        for (int i = int(events.size()) - 1; i >= 0; --i) {
            if (events[i].kind == kind)
                return i;
            for (Event::Kind b : barrier)
                if (events[i].kind == b)
                    return -1;
        }
        return -1;
    }

    // Worker thread: `change` puts its part into the pending state; a
    // drain is queued unless one is.
    template <class F>
    void hand(F&& change)
    {
        QMutexLocker lock(&mutex);
        if (!owner)
            return;
        change();
        if (!drainQueued) {
            drainQueued = true;
            QMetaObject::invokeMethod(owner, [run = shared_from_this()] { run->drain(); }, Qt::QueuedConnection);
        }
    }

    // Main thread: emits what is pending on the worker object.
    void drain()
    {
        QMutexLocker lock(&mutex);
        if (!owner)
            return;
        const bool ending = !events.isEmpty() && events.last().kind == Event::Finished;
        if (!ending && lastDrain.isValid() && lastDrain.elapsed() < kDrainGapMs) {
            QTimer::singleShot(int(kDrainGapMs - lastDrain.elapsed()), owner,
                               [run = shared_from_this()] { run->drain(); });
            return;
        }
        drainQueued = false;
        lastDrain.start();
        const QVector<Event> taken = std::exchange(events, {});
        const auto p = std::exchange(progress, std::nullopt);
        const auto b = std::exchange(breakButton, std::nullopt);
        const auto c = std::exchange(counter, std::nullopt);
        const QPointer<DownloadWorker> w = owner;
        lock.unlock();
        // A receiver may end the worker object meanwhile.
        if (w && c)
            emit w->counter(*c);
        if (w && p)
            emit w->progress(p->first, p->second);
        if (w && b)
            emit w->breakButton(*b);
        for (const Event& e : taken) {
            if (!w)
                return;
            switch (e.kind) {
            case Event::Status: emit w->status(e.text, e.append); break;
            case Event::ObjectsSynced: emit w->objectsSynced(e.updated, e.inserted); break;
            case Event::ObjectRenamed: emit w->objectRenamed(e.oldId, e.newId); break;
            case Event::LiveStates: emit w->liveStates(e.live); break;
            case Event::Messages: emit w->messages(e.entries); break;
            case Event::Failure: emit w->failure(e.text); break;
            case Event::Finished: emit w->finished(e.outcome); break;
            }
        }
    }
};

namespace {

using Event = DownloadWorker::Run::Event;

// Every worker object of the process (made and ended on the main thread).
QList<DownloadWorker*>& allWorkers()
{
    static QList<DownloadWorker*> workers;
    return workers;
}

// The sink of the worker's thread: each call goes into what the worker
// object emits next on the main thread.
class SignalSink : public DownloadSink {
public:
    explicit SignalSink(DownloadWorker::Run& run) : run_(run) {}

    void status(const QString& line, bool append) override
    {
        run_.hand([&] {
            if (!append) {
                const int at = run_.lastPending(Event::Status, {});
                if (at >= 0 && !run_.events[at].append) {
                    run_.events[at].text = line;
                    return;
                }
            }
            Event e{Event::Status};
            e.text = line;
            e.append = append;
            run_.events.append(std::move(e));
        });
    }
    void progress(int position, int maximum) override
    {
        run_.hand([&] { run_.progress = std::pair{position, maximum}; });
    }
    void breakButton(bool shown) override
    {
        run_.hand([&] { run_.breakButton = shown; });
    }
    void counter(qint64 id) override
    {
        run_.hand([&] { run_.counter = id; });
    }
    void objectsSynced(const QVector<obj>& updated, const QVector<qint32>& inserted) override
    {
        run_.hand([&] {
            Event e{Event::ObjectsSynced};
            e.updated = updated;
            e.inserted = inserted;
            run_.events.append(std::move(e));
        });
    }
    void objectRenamed(qint32 oldId, qint32 newId) override
    {
        run_.hand([&] {
            Event e{Event::ObjectRenamed};
            e.oldId = oldId;
            e.newId = newId;
            run_.events.append(std::move(e));
        });
    }
    void liveStates(const LiveUpdates& updates) override
    {
        run_.hand([&] {
            // The states apply to the objects as they are after a
            // synchronisation or a renaming: no merge across those.
            const int at = run_.lastPending(Event::LiveStates, {Event::ObjectsSynced, Event::ObjectRenamed});
            if (at < 0) {
                Event e{Event::LiveStates};
                e.live = updates;
                run_.events.append(std::move(e));
                return;
            }
            LiveUpdates& pending = run_.events[at].live;
            for (const LiveUpdate& u : updates) {
                auto same = std::find_if(pending.begin(), pending.end(),
                                         [&u](const LiveUpdate& p) { return p.idObj == u.idObj; });
                if (same != pending.end())
                    *same = u;
                else
                    pending.append(u);
            }
        });
    }
    void messages(const mess_auto_array& entries) override
    {
        run_.hand([&] {
            const int at = run_.lastPending(Event::Messages, {});
            if (at >= 0) {
                run_.events[at].entries += entries;
                return;
            }
            Event e{Event::Messages};
            e.entries = entries;
            run_.events.append(std::move(e));
        });
    }
    void failure(const QString& text) override
    {
        run_.hand([&] {
            Event e{Event::Failure};
            e.text = text;
            run_.events.append(std::move(e));
        });
    }
    void finished(const DownloadOutcome& outcome)
    {
        run_.hand([&] {
            Event e{Event::Finished};
            e.outcome = outcome;
            run_.events.append(std::move(e));
        });
    }

private:
    DownloadWorker::Run& run_;
};

}  // namespace

DownloadWorker::DownloadWorker(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<corvane::DownloadOutcome>();
    qRegisterMetaType<corvane::LiveUpdates>();
    qRegisterMetaType<corvane::mess_auto_array>();
    qRegisterMetaType<QVector<corvane::obj>>();
    qRegisterMetaType<QVector<qint32>>();
    allWorkers().append(this);
}

DownloadWorker::~DownloadWorker()
{
    allWorkers().removeOne(this);
    // No events here: they could reach the owner, which is being ended.
    stopWithin(false);
}

bool DownloadWorker::stopAll()
{
    // A worker may end while another one's stop lets the events run.
    QList<QPointer<DownloadWorker>> workers;
    for (DownloadWorker* w : allWorkers())
        workers.append(w);
    bool ended = true;
    for (const QPointer<DownloadWorker>& w : workers)
        if (w)
            ended = w->stop() && ended;
    return ended;
}

void DownloadWorker::requestBreak()
{
    if (!m_run)
        return;
    m_run->breakFlag.store(true);
    m_run->control->requestBreak();
}

bool DownloadWorker::start(DownloadJob job)
{
    if (m_thread || m_stopping)
        return false;
    m_run = std::make_shared<Run>();
    m_run->owner = this;
    m_thread = QThread::create([run = m_run, job = std::move(job)]() mutable {
        SignalSink sink(*run);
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
        sink.finished(outcome);
    });
    m_thread->setObjectName(QStringLiteral("remote download"));
    WorkerThreads::count(m_thread);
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
    return stopWithin(true);
}

bool DownloadWorker::stopWithin(bool runEvents)
{
    if (!m_thread)
        return true;
    if (m_stopping) {
        // Asked again from the events the stop under way lets run (this
        // object's end): the thread is let go now; the stop under way finds
        // it so.
        letGo();
        return false;
    }
    m_stopping = true;
    const QPointer<DownloadWorker> self(this);
    const QPointer<QThread> t(m_thread);
    const std::shared_ptr<Run> run = m_run;
    requestBreak();
    run->control->close();
    // With the events running the window stays alive while the thread
    // ends, and anything may run meanwhile (this object's end too).
    const auto waitEnd = [&t, runEvents](int ms) {
        if (!t)
            return true;
        return runEvents ? waitForThreadEnd(t, ms) : t->wait(QDeadlineTimer(ms));
    };
    bool ended = waitEnd(kStopGraceMs);
    if (!ended && self && m_thread) {
        OpenLinks::cut(run->remoteName);
        ended = waitEnd(kStopCutMs);
    }
    if (ended)
        OpenLinks::remove(run->remoteName);
    if (!self)
        return ended;
    m_stopping = false;
    if (!m_thread)
        return ended;  // let go meanwhile, or ended and forgotten
    if (ended) {
        forgetThread();
        return true;
    }
    letGo();
    return false;
}

void DownloadWorker::letGo()
{
    // The thread's signals no longer reach this object, and its object is
    // deleted once it has ended (or never, when the program ends first).
    QThread* t = m_thread;
    {
        QMutexLocker lock(&m_run->mutex);
        m_run->owner = nullptr;
    }
    disconnect(t, nullptr, this, nullptr);
    WorkerThreads::deleteWhenFinished(t);
    m_thread = nullptr;
    m_run.reset();
}

}  // namespace corvane
