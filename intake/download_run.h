#pragma once
// What the two downloads of a worker share, the one from a remote MySQL
// database (RemoteDownload) and the one through the remote service
// (ServiceDownload): the job with its own copy of the objects and their
// snapshot for the decoders, the sink, the break flag, the outcome, the
// counter, the batch and the object sync the local store sets up, and the
// ending every download has.
#include "data/objects.h"
#include "intake/download_job.h"
#include "intake/download_sink.h"
#include "intake/pending_row.h"

#include <QString>

#include <atomic>
#include <initializer_list>
#include <memory>
#include <utility>

namespace corvane {

class DownloadBatch;
class ObjectSync;
class SnapshotObjects;

class DownloadRun {
protected:
    // Takes the job's objects over as its own.
    DownloadRun(DownloadJob job, DownloadSink& sink, const std::atomic_bool& breakFlag);
    ~DownloadRun();
    DownloadRun(const DownloadRun&) = delete;
    DownloadRun& operator=(const DownloadRun&) = delete;

    // A balloon for the main thread; only when the user started the
    // download (tracking stays silent), or `always`.
    void box(int title, int text, bool error = true, bool always = false);
    void log(const QString& line, bool append = true) { m_sink.status(line, append); }
    void log(int text, bool append = true) { m_sink.status(m_job.text(text), append); }
    // The end of every download: the break button and the progress bar go,
    // then one status line for each count that is not zero, in the order
    // given (each text takes its count as %1).
    void finish(std::initializer_list<std::pair<int, QString>> counts);

    DownloadJob m_job;
    DownloadSink& m_sink;
    const std::atomic_bool& m_break;
    DownloadOutcome m_out;
    Objects m_objects;
    std::unique_ptr<SnapshotObjects> m_live;
    std::unique_ptr<DownloadBatch> m_batch;
    std::unique_ptr<ObjectSync> m_sync;
    qint64 m_counter = 0;
    int m_skipped = 0;  // packets or rows that gave nothing
    mess_auto_array m_entries;
};

// The count line both downloads end with.
inline QString skippedPacketsText() { return QStringLiteral("Пакетов без сообщений (пропущены): %1"); }

}  // namespace corvane
