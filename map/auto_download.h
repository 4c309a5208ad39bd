#pragma once
// The automatic download run: after a redraw queued the tiles it lacks, the
// jobs are fetched one after another in queue order (nearest the centre
// first) without blocking the main thread. Each tile that arrives is
// announced, and the map view redraws from it. A tile found in the extra
// tile tree is copied instead of downloaded. An error status or a web page
// sent instead of a tile is a failed tile: the run opens no window.
//
// Each tile is fetched with InetFetcher::GetInetFile, as the manual
// downloads fetch theirs: the program's user agent, anonymizer prefix and
// proxy choice, and a file written only from a complete answer whose body
// is a picture (or an XML document for data tiles), read up to the tile cap.
//
// No server holds the run up for long: each job has a total deadline
// (kJobDeadlineMs, whatever the server trickles) and is skipped past it as a
// tile that cannot be fetched; when kHostFailuresInRow jobs of one server
// (host and port, as asked: through the anonymizer that is its host) have
// run out of time in a row (no answer by the deadline or no progress for
// the transfer limit), the run says so in one line and fetches nothing
// more from it, going on with the other servers' jobs. A server that
// answers quickly, even with errors, costs little and is not given up.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>


#include "map/inet_fetcher.h"
#include "map/tile_cache.h"
#include "shell/settings.h"

namespace corvane {

class AutoTileLoader : public QObject {
    Q_OBJECT
public:
    // root: the data root with trailing '/' (the cache lies under it).
    AutoTileLoader(const Settings& settings, InetFetcher& inet, QString root,
                   QObject* parent = nullptr);
    ~AutoTileLoader() override;

    // The longest a job may take, answer and all: a tile is tens of KiB, a
    // few seconds even on a slow line; 8 s leaves room for a slow proxy.
    static constexpr int kJobDeadlineMs = 8000;
    // Jobs of one server out of time in a row after which the run gives it
    // up.
    static constexpr int kHostFailuresInRow = 3;
    void setJobDeadline(int ms) { jobDeadlineMs_ = ms; }

    // True from start() until the run has ended.
    bool downloading() const { return running_; }

    // Starts a run over the jobs (copied now). False, doing nothing, when a
    // run is in progress or there are no jobs.
    bool start(const TileQueue& jobs);
    // Ends the run after aborting the request in flight.
    void cancel();

    // Jobs of the current run, and how many are done.
    int jobCount() const { return int(jobs_.size()); }
    int jobsDone() const { return index_; }

signals:
    // A tile file was stored (downloaded or copied from the extra tree).
    void tileStored(const QString& path);
    // The run has ended (all jobs done or cancelled).
    void runFinished();
    // A line for the status log.
    void statusLine(const QString& line);
    // The status bar's progress panel: shown with its maximum, moved,
    // hidden at the end of the run.
    void progressStarted(int maximum);
    void progressMoved(int position);
    void progressEnded();

private:
    void scheduleNext();
    void next();
    void request(const blk& job);
    void onFetched(FetchResult result, const QString& why, bool timedOut);
    void jobDone();
    void finishRun();
    QString relativePath(const QString& cachePath) const;
    void status(const QString& line);
    // A job that ended without a tile. The first of a run is a status line
    // of its own; the run's end adds the count when more failed, so a view
    // of a hundred missing tiles without internet writes two lines, not a
    // hundred.
    void failed(const QString& url, const QString& why);
    // The server a job asks (host:port of the address actually requested).
    QString serverOf(const QString& url) const;
    // Counts a job of that server towards giving it up (timedOut) or
    // starts its count again.
    void countServer(const QString& url, bool timedOut);

    const Settings& settings_;
    InetFetcher& inet_;
    QString root_;
    TileQueue jobs_;
    int index_ = 0;
    bool running_ = false;
    int failed_ = 0;        // jobs of this run that ended without a tile
    bool nextPending_ = false;
    QPointer<InetFileFetch> fetch_;
    int jobDeadlineMs_ = kJobDeadlineMs;
    // This run's jobs out of time in a row per server, and the servers
    // given up.
    QHash<QString, int> failuresInRow_;
    QSet<QString> givenUp_;
};

}  // namespace corvane
