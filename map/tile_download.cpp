/*
 * Works through lists of download jobs on the main thread. Each public start builds its jobs and
 * hands them to startRun; nextJob settles the job at index_ on the spot or starts its fetch, and
 * jobDone moves the index on and returns to nextJob through a zero timer. finishRun closes a
 * completed list as well as a cancelled one. The questions and the browser signal can let other
 * code cancel the run before they return, so runId_ is noted before them and compared afterwards.
 */
#include "map/tile_download.h"

#include <QFileInfo>
#include <QTimer>

#include <cmath>

#include "map/auto_download.h"
#include "map/projection.h"
#include "map/tile_sources.h"

namespace corvane {

namespace {

// A code without a source counts as off, the same as a layer that is switched off.
bool anyOn(const Settings& settings, std::initializer_list<const char*> codes)
{
    for (const char* code : codes) {
        const TileSource* s = tileSourceByCode(QLatin1String(code));
        if (s && tileLayerOn(*s, settings))
            return true;
    }
    return false;
}

}  // namespace

QString overwriteQuestionTitle()
{
    return QStringLiteral("Вы уверены?");  // restr511
}

QString overwriteQuestionText(const QString& layerName)
{
    // restr512 + layer name + restr513
    return QStringLiteral("Файл слоя \"") + layerName
           + QStringLiteral("\" существует. Загрузить его заново?");
}

TileDownloader::TileDownloader(const Settings& settings, InetFetcher& inet, TileUrlBuilder& urls,
                               const QString& root, QObject* parent)
    : QObject(parent), settings_(settings), inet_(inet), urls_(urls), root_(root)
{
}

TileDownloader::~TileDownloader()
{
    // The questions' owner may be gone already; the transfer in flight ends
    // without a word.
    questions_ = nullptr;
    delete fetch_.data();
}

void TileDownloader::status(const QString& line)
{
    emit statusLine(line);
}

// The root ends in '/', so with root "/data/" the path "/data/a/1.png" becomes "a/1.png". A path
// outside the root is passed on whole.
QString TileDownloader::relativePath(const QString& cachePath) const
{
    return cachePath.startsWith(root_) ? cachePath.mid(root_.size()) : cachePath;
}

void TileDownloader::failed(const QString& url, const QString& why)
{
    // Outside a queue run the counter is not touched and each failure gets its line. In a queue
    // run only the step from 0 to 1 writes one: after three failures there is this line for the
    // first and finishRun's total of 3.
    if (!queueRun_ || ++queueFailed_ == 1)
        status(tileNotLoadedLine(url, why));
}

// The state is complete before busyChanged goes out, so a slot that asks busy() or downloading()
// gets the new answer. An empty list is allowed: nextJob ends the run at once, with the closing
// redraw if one was asked for.
void TileDownloader::startRun(std::vector<Job> jobs, bool queueRun, bool redrawAtEnd)
{
    jobs_ = std::move(jobs);
    index_ = 0;
    queueRun_ = queueRun;
    redrawAtEnd_ = redrawAtEnd;
    queueFailed_ = 0;
    running_ = true;
    ++runId_;
    emit busyChanged(true);
    if (queueRun_)
        emit progressStarted(int(jobs_.size()));
    nextJob();
}

void TileDownloader::nextJob()
{
    // A timer posted before cancel() still fires and ends here when no run is going.
    if (!running_)
        return;
    if (index_ >= jobs_.size()) {
        finishRun(false);
        return;
    }
    // A copy, because a cancel during the question below clears jobs_.
    const Job job = jobs_[index_];
    // Skipped entries still pass through jobDone one by one, so the progress position reaches its
    // maximum after a break too.
    if (job.skipWhenBreak && breakRequested()) {
        jobDone(TileFetch::Missing);
        return;
    }
    // The layer name doubles as the switch for the question: queue entries leave it empty and
    // never ask.
    if (!job.layerName.isEmpty() && QFileInfo::exists(job.path)) {
        // running_ alone would not notice a run that was cancelled and followed by another while
        // the question was open; the number differs in that case.
        const quint64 run = runId_;
        const bool yes = questions_
                         && questions_->askYesNo(overwriteQuestionTitle(), overwriteQuestionText(job.layerName));
        if (run != runId_ || !running_)
            return;  // cancelled while the question was open
        if (!yes) {
            jobDone(TileFetch::Missing);
            return;
        }
    }
    // A failed copy ends the job without trying the internet. Only a tree that is not in use or
    // lacks the tile leads on to the fetch.
    switch (copyFromExtraTree(settings_, relativePath(job.path), job.path)) {
    case ExtraTreeCopy::Copied:
        if (job.redrawOnArrival)
            emit redrawRequested();
        jobDone(TileFetch::Copied);
        return;
    case ExtraTreeCopy::Failed:
        status(fileCopyCancelledText());
        jobDone(TileFetch::Missing);
        return;
    case ExtraTreeCopy::NotInUse:
    case ExtraTreeCopy::Missing:
        break;
    }
    if (!settings_.tilesFromInternet || job.url.isEmpty()) {
        jobDone(TileFetch::Missing);
        return;
    }
    // Reset for each job, so every tile has its own single retry.
    retried_ = false;
    fetch(job);
}

void TileDownloader::fetch(const Job& job)
{
    // fetch_ goes along so that finishRun and the destructor can delete the transfer in flight.
    inet_.fetchCurrent(job.url, job.path, this, fetch_,
                       [this](FetchResult result, const QString& why) { onFetched(result, why); });
}

void TileDownloader::onFetched(FetchResult result, const QString& why)
{
    // index_ still points at the job that was fetched, since only jobDone moves it during a run.
    const Job job = jobs_[index_];
    if (result == FetchResult::Page && !retried_) {
        // Let the user see (and answer) the page, then try once more.
        const quint64 run = runId_;
        // The retry below starts as soon as this returns. A direct connection to a modal window
        // holds it back until the user has closed the window; a queued one would retry before the
        // page was answered.
        emit browserWanted(job.url);
        if (run != runId_ || !running_)
            return;  // cancelled while the browser window was open
        if (job.honourBreak && breakRequested()) {
            jobDone(TileFetch::Missing);
            return;
        }
        // A second page no longer enters this branch and is reported as a failure below.
        retried_ = true;
        fetch(job);
        return;
    }
    if (result == FetchResult::Stored) {
        if (job.redrawOnArrival)
            emit redrawRequested();
        jobDone(TileFetch::Stored);
        return;
    }
    failed(job.url, why);
    jobDone(TileFetch::Missing);
}

void TileDownloader::jobDone(TileFetch result)
{
    // A slot may cancel the run here. finishRun has then already reset the index, which must not
    // be moved again.
    emit jobFinished(result);
    if (!running_)
        return;
    // Moved before the progress signal, so the position counts finished jobs: 1 after the first,
    // the maximum after the last.
    ++index_;
    if (queueRun_)
        emit progressMoved(int(index_));
    // Through the event loop: the window goes on between jobs.
    if (nextPending_)
        return;
    // Keeps at most one timer outstanding. With this object as its context, the timer does not
    // fire once the object is destroyed.
    nextPending_ = true;
    QTimer::singleShot(0, this, [this] {
        nextPending_ = false;
        nextJob();
    });
}

void TileDownloader::finishRun(bool cancelled)
{
    delete fetch_.data();
    fetch_.clear();
    const bool queueRun = queueRun_;
    if (queueRun)
        emit progressEnded();
    // A single failure already has its own line. The total needs the job count, so it is written
    // before jobs_ is cleared.
    if (queueRun && queueFailed_ > 1)
        status(tilesNotLoadedLine(queueFailed_, int(jobs_.size())));
    jobs_.clear();
    index_ = 0;
    running_ = false;
    queueRun_ = false;
    // Makes the numbers noted in nextJob and onFetched stale, even if another run starts before
    // they are compared.
    ++runId_;
    emit busyChanged(false);
    if (!cancelled && redrawAtEnd_)
        emit redrawRequested();
}

void TileDownloader::cancel()
{
    // Without a run nothing is emitted, so busyChanged(false) does not come twice.
    if (running_)
        finishRun(true);
}

void TileDownloader::fetchQueuedTile(const blk& tile, bool honourBreak)
{
    if (running_)
        return;
    Job job;
    job.url = tile.url;
    job.path = tile.path;
    job.honourBreak = honourBreak;
    startRun({job}, false, false);
}

void TileDownloader::btDownloadClick(const TileQueue& queue)
{
    // The buttons stay live during the run: a second start does nothing.
    if (running_)
        return;
    if (questions_ && !questions_->checkRight(RightManualDownload))
        return;
    // The run works through its own copy: the view's queue changes with
    // every redraw meanwhile.
    std::vector<Job> jobs;
    jobs.reserve(size_t(queue.size()));
    for (const blk& tile : queue) {
        Job job;
        job.url = tile.url;
        job.path = tile.path;
        // redrawOnArrival keeps its default, so the map is redrawn for each tile that arrives and
        // once more at the end.
        job.skipWhenBreak = true;
        jobs.push_back(std::move(job));
    }
    *breakFlag_ = false;
    // The automatic run of the same view gives way: the tiles are fetched
    // once, by this run.
    if (automaticRun_)
        automaticRun_->cancel();
    startRun(std::move(jobs), true, true);
}

// Neither the arrival nor the end of this run asks for a redraw; the caller learns the outcome
// from jobFinished. With an empty layer name an existing file is replaced without a question.
void TileDownloader::get_file_from_inet(const QString& layerName, const QString& url,
                                        const QString& file)
{
    if (running_)
        return;
    Job job;
    job.url = url;
    job.path = file;
    job.layerName = layerName;
    job.redrawOnArrival = false;
    startRun({job}, false, false);
}

// "y1" and "kh" must stay ahead of the other codes of their groups: itDownloadClick advances the
// mirror when it reaches them, before the group's addresses are built.
const QStringList& TileDownloader::singleTileOrder()
{
    static const QStringList order = {
        "te", "os", "o2", "o3", "w1", "w2", "w3", "rl", "mm", "in", "gu",
        "ea", "m1", "m2", "v1", "v2", "k1", "k2", "y1", "y2", "y3", "y4",
        "y5", "y6", "ys", "yh", "ym", "kh", "tt", "mt", "pt", "wi", "ph",
    };
    return order;
}

void TileDownloader::itDownloadClick(double lon, double lat, int zoom)
{
    if (running_)
        return;
    if (questions_ && !questions_->checkRight(RightManualDownload))
        return;

    // Both projections are computed once, and each layer below picks the one that fits its grid.
    WorldPixel spherical;
    WorldPixel ellipsoidal;
    lonlat_to_pixel(lon, lat, zoom, kSphericalParams, spherical);
    lonlat_to_pixel(lon, lat, zoom, kEllipsoidalParams, ellipsoidal);

    std::vector<Job> jobs;
    const auto add = [&jobs](const QString& layerName, const QString& url, const QString& file) {
        Job job;
        job.url = url;
        job.path = file;
        job.layerName = layerName;
        job.redrawOnArrival = false;
        jobs.push_back(std::move(job));
    };
    for (const QString& code : singleTileOrder()) {
        // Tested before the layer's own switch, so the mirror advances even when "y1" is off and,
        // say, only "y3" is on.
        if (code == QLatin1String("y1")
            && anyOn(settings_, {"y1", "y2", "y3", "y4", "y5", "y6"}))
            urls_.inc_mirror();
        if (code == QLatin1String("kh")
            && anyOn(settings_, {"kh", "tt", "mt", "pt", "wi", "ph"}))
            urls_.inc_mirror();

        const TileSource* source = tileSourceByCode(code);
        if (!source || !tileLayerOn(*source, settings_))
            continue;
        const WorldPixel& px = source->kind == kEllipsoidalMercator ? ellipsoidal : spherical;
        // World pixel 700 lies in tile 2, which spans pixels 512 to 767.
        const int x = int(floorDiv256(px.x));
        const int y = int(floorDiv256(px.y));

        const QString url = urls_.tileUrl(*source, x, y, zoom);
        if (!url.isEmpty())
            add(source->name(), url, tileCachePath(root_, *source, x, y, zoom));
        // The photo points are a second file for the same cell, queued even when the tile itself
        // has no address.
        if (code == QLatin1String("ph"))
            add(photoPointsLayerName(), urls_.photoXmlUrl(x, y, zoom),
                tileCachePath(root_, *source, x, y, zoom, QLatin1String(kPhotoPointsExtension)));
    }
    // Not a queue run: there are no progress signals, and every failed tile gets its own status
    // line.
    startRun(std::move(jobs), false, true);
}

}  // namespace corvane
