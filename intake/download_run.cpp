/*
 * Gives every download its common start and end: the constructor takes over the job, box collects
 * messages in the outcome, and finish resets the status bar and logs the counts.
 */
#include "intake/download_run.h"

#include "intake/download_batch.h"
#include "intake/object_sync.h"
#include "intake/snapshot_objects.h"

namespace corvane {

DownloadRun::DownloadRun(DownloadJob job, DownloadSink& sink, const std::atomic_bool& breakFlag)
    : m_job(std::move(job)), m_sink(sink), m_break(breakFlag), m_counter(m_job.lastMessageId)
{
    // Moved in before m_live is built on m_objects, so the snapshot starts with the full list.
    m_objects.allObjects = std::move(m_job.objects);
    m_job.objects.clear();
    m_live = std::make_unique<SnapshotObjects>(m_objects, m_job.fuel1, m_job.fuel2);
}

DownloadRun::~DownloadRun() = default;

void DownloadRun::box(int title, int text, bool error, bool always)
{
    if (always || !m_job.autoTracking)
        m_out.boxes.append(DownloadBox{m_job.text(title), m_job.text(text), error});
}

void DownloadRun::finish(std::initializer_list<std::pair<int, QString>> counts)
{
    m_sink.breakButton(false);
    m_sink.progress(0, 0);
    for (const auto& [count, text] : counts)
        if (count > 0)
            log(text.arg(count));
}

}  // namespace corvane
