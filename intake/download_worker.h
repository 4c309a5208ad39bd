#pragma once
// A download's worker thread: runs a RemoteDownload (modes 0 and 4) or a
// ServiceDownload (modes 1 and 6) with its own
// connections and hands every status line, progress step, counter move,
// object change and message-window entry to the main thread, where this
// object emits them as its signals: not one queued call for each, but at
// most one in flight, the progress, the counter and the replaced status
// line merged to their latest value (see Run). The break flag is atomic and tested after each page. The object
// lives on the main thread.
//
// Its end (stop(), the destructor) never waits for the thread without a
// bound, whatever the remote side does: it tells the download to stop and
// closes the service client's waits, gives the thread kStopGraceMs to end
// after its page, then cuts the thread's remote connection (its socket shut
// down: a read waiting on a remote server that hangs ends at once) and
// waits kStopCutMs more. stop() on the main thread waits with the events
// running, so the window stays alive meanwhile (without them once the
// application is ending, and in the destructor). A thread still running after that is let go: it
// no longer reaches this object, ends on its own and its object is deleted
// then.
//
// The program's end stops every download still running (stopAll) at its
// step that lets the remote database go: a download the close's request
// broke off may still wait for a page from a remote server that hangs, and
// its wait must not come after the private server's stop, in the end of
// the object that owns the worker.
#include "intake/download_job.h"
#include "intake/download_sink.h"
#include "intake/service_sock.h"

#include <QObject>
#include <QVector>

#include <memory>

class QThread;

namespace corvane {

class ServiceControl;

class DownloadWorker : public QObject {
    Q_OBJECT
public:
    // The bounds of stop(): at most kStopGraceMs + kStopCutMs in all.
    static constexpr int kStopGraceMs = 1000;
    static constexpr int kStopCutMs = 2000;
    // What the download hands over reaches the main thread in one call at
    // most every kDrainGapMs (its end at once).
    static constexpr int kDrainGapMs = 100;

    explicit DownloadWorker(QObject* parent = nullptr);
    ~DownloadWorker() override;

    // Starts the download on a new thread; false while one runs.
    bool start(DownloadJob job);
    bool isRunning() const { return m_thread != nullptr; }
    // The download ends after the page it is on (a wait for the remote
    // service's reply ends at once).
    void requestBreak();
    // Waits until the running download has ended (finished is then still
    // delivered by the event loop).
    void wait();
    // The program's end: stops the running download within the bounds
    // above. True when its thread has ended, false when it was let go (or
    // when a stop is already under way: asked from the events it runs, it
    // lets the thread go at once). No download starts meanwhile.
    bool stop();
    // stop() of every worker of this process (main thread): true when
    // every thread has ended, false when one was let go.
    static bool stopAll();

signals:
    void status(const QString& line, bool append);
    void progress(int position, int maximum);
    void breakButton(bool shown);
    void counter(qint64 lastMessageId);
    void objectsSynced(const QVector<corvane::obj>& updated, const QVector<qint32>& inserted);
    void objectRenamed(qint32 oldId, qint32 newId);
    void liveStates(const corvane::LiveUpdates& updates);
    void messages(const corvane::mess_auto_array& entries);
    void failure(const QString& text);
    void finished(const corvane::DownloadOutcome& outcome);

public:
    // What the download's thread shares with this object (defined with it).
    struct Run;

private:
    void forgetThread();
    // stop(), the events running meanwhile or not.
    bool stopWithin(bool runEvents);
    // The running thread goes on without this object.
    void letGo();

    QThread* m_thread = nullptr;
    bool m_stopping = false;
    // What the running download's thread shares with this object.
    std::shared_ptr<Run> m_run;
};

}  // namespace corvane
