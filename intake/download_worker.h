#pragma once
// A download's worker thread: runs a RemoteDownload (modes 0 and 4) or a
// ServiceDownload (modes 1 and 6) with its own
// connections and hands every status line, progress step, counter move,
// object change and message-window entry to the main thread as a queued
// signal. The break flag is atomic and tested after each page. The object
// lives on the main thread; its destructor asks a running download to
// stop and waits for it.
#include "intake/download_job.h"
#include "intake/download_sink.h"
#include "intake/service_sock.h"

#include <QObject>
#include <QVector>

#include <atomic>
#include <memory>

class QThread;

namespace corvane {

class ServiceControl;

class DownloadWorker : public QObject {
    Q_OBJECT
public:
    explicit DownloadWorker(QObject* parent = nullptr);
    ~DownloadWorker() override;

    // Starts the download on a new thread; false while one runs.
    bool start(DownloadJob job);
    bool isRunning() const { return m_thread != nullptr; }
    // The download ends after the page it is on (a wait for the remote
    // service's reply ends at once).
    void requestBreak()
    {
        m_break.store(true);
        m_control->requestBreak();
    }
    // Waits until the running download has ended (finished is then still
    // delivered by the event loop).
    void wait();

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

private:
    QThread* m_thread = nullptr;
    std::atomic_bool m_break{false};
    std::shared_ptr<ServiceControl> m_control;
};

}  // namespace corvane
