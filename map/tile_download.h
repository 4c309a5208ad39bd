#pragma once
// Fetching tiles into the cache by hand: the queue download of all missing
// tiles of the view (btDownloadClick), the download of the tile under the
// last click for every layer that is on (itDownloadClick) and the fetch of
// one tile file of a layer (get_file_from_inet).
//
// Tiles come from the extra tile tree when it has them, else from the
// internet. When a server sends a web page instead of a tile (a request to
// prove that a person is browsing), the browser window is shown with the
// tile's address and the tile is fetched once more.
//
// A download is a run of jobs, one at a time, that never waits: each fetch
// announces its end by a signal and the next job starts from there, so the
// window stays alive without a nested event loop. One run at a time; a
// start while one is going does nothing.
//
// The windows this touches are reached through signals and the two
// question hooks, so the frame can connect them and tests can answer them.
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

#include "map/auto_download.h"
#include "map/inet_fetcher.h"
#include "map/tile_cache.h"
#include "map/url_builders.h"
#include "shell/rights_blob.h"
#include "shell/settings.h"

namespace corvane {

// The questions a download asks; the program asks its user, tests answer.
class TileDownloadQuestions {
public:
    virtual ~TileDownloadQuestions() = default;
    // The overwrite question (confirmation, Yes/No); true for Yes.
    virtual bool askYesNo(const QString& title, const QString& text) = 0;
    // Checks the logged-in user's right and shows the refusal when it is
    // denied; false then.
    virtual bool checkRight(Right right) = 0;
};

// How the fetch of one tile ended.
enum class TileFetch {
    Copied,   // from the extra tile tree
    Stored,   // from the internet
    Missing,  // still missing (or left as it was)
};

// Texts of the overwrite question (named texts 511, 512, 513).
QString overwriteQuestionTitle();
QString overwriteQuestionText(const QString& layerName);

class TileDownloader : public QObject {
    Q_OBJECT
public:
    // root: the data root with trailing '/' (the cache lies under it).
    TileDownloader(const Settings& settings, InetFetcher& inet, TileUrlBuilder& urls,
                   const QString& root, QObject* parent = nullptr);
    ~TileDownloader() override;

    // Who answers the questions (kept, not owned). None: No to the
    // overwrite question (a stored tile is not fetched again without
    // asking) and every right allowed.
    void setQuestions(TileDownloadQuestions* questions) { questions_ = questions; }
    // The automatic download run, which a queue download ends first (none:
    // nothing to end).
    void setAutomaticRun(AutoTileLoader* loader) { automaticRun_ = loader; }

    // True while a queue download runs; the map view keeps its queue then.
    bool downloading() const { return running_ && queueRun_; }
    // True while any run (queue, single tile, one file) is going.
    bool busy() const { return running_; }

    // The shared break flag ("Прервать" in the browser window, the stop
    // button of the area download). Points at an own flag until set.
    void setBreakFlag(bool* flag) { breakFlag_ = flag ? flag : &ownBreak_; }
    bool breakRequested() const { return *breakFlag_; }

    // Fetches one queued tile as a run of its own: from the extra tree,
    // else from the internet (with the browser window and one retry for a
    // web page, skipped once the break flag is set with honourBreak). The
    // map is redrawn when the tile arrived.
    void fetchQueuedTile(const blk& tile, bool honourBreak = true);

    // The queue download: every entry of `queue` (copied now), in order,
    // skipping the rest once the break flag is set; then the map is redrawn,
    // which builds the view's queue afresh.
    void btDownloadClick(const TileQueue& queue);

    // Fetches one tile file of a layer; asks first when the file exists (No
    // keeps it). The stored file is replaced only by a complete new one.
    // The job's end says Stored when the internet delivered the tile.
    void get_file_from_inet(const QString& layerName, const QString& url, const QString& file);

    // The tile under (lon, lat) at `zoom` for every layer that is on, in
    // the fixed layer order; then the map is redrawn. Each layer's tile is
    // taken on its own grid (spherical or ellipsoidal).
    void itDownloadClick(double lon, double lat, int zoom);

    // Shutdown: the run in progress ends at once (the transfer in flight is
    // aborted), without its closing redraw.
    void cancel();

    // The layers of the single-tile download, in their order.
    static const QStringList& singleTileOrder();

signals:
    // A tile arrived: the map is to be redrawn (also once at the end of the
    // queue and single-tile downloads).
    void redrawRequested();
    // A job of the run ended.
    void jobFinished(corvane::TileFetch result);
    // A run began or ended (also when cancelled).
    void busyChanged(bool busy);
    // A line for the status log.
    void statusLine(const QString& line);
    // A web page came instead of a tile: the browser window is to be shown
    // modally with the address in its field (connect directly).
    void browserWanted(const QString& url);
    // The progress panel of the status bar (the queue download).
    void progressStarted(int maximum);
    void progressMoved(int position);
    void progressEnded();

private:
    TileDownloadQuestions* questions_ = nullptr;
    struct Job {
        QString url;
        QString path;
        QString layerName;     // asks before replacing a stored file when set
        bool honourBreak = true;
        bool skipWhenBreak = false;  // a queue entry: skipped once the break flag is set
        bool redrawOnArrival = true;
    };
    void startRun(std::vector<Job> jobs, bool queueRun, bool redrawAtEnd);
    void nextJob();
    void fetch(const Job& job);
    void onFetched(FetchResult result, const QString& why);
    void jobDone(TileFetch result);
    void finishRun(bool cancelled);
    QString relativePath(const QString& cachePath) const;
    void status(const QString& line);
    void failed(const QString& url, const QString& why);

    const Settings& settings_;
    InetFetcher& inet_;
    TileUrlBuilder& urls_;
    QString root_;

    std::vector<Job> jobs_;
    size_t index_ = 0;
    bool running_ = false;
    bool queueRun_ = false;
    bool redrawAtEnd_ = false;
    bool retried_ = false;  // the fetch in flight is the second try after a page
    bool nextPending_ = false;
    quint64 runId_ = 0;  // changes at every start and end of a run
    QPointer<InetFileFetch> fetch_;
    // Failed tiles of the queue download in progress: the first is a status
    // line, the rest only count towards the line at its end.
    int queueFailed_ = 0;
    bool ownBreak_ = false;
    bool* breakFlag_ = &ownBreak_;
    QPointer<AutoTileLoader> automaticRun_;
};

}  // namespace corvane
