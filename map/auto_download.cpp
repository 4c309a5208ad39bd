/*
 * Works through a queue of tile jobs one at a time, with a turn of the event loop between them.
 * next() tries the extra tree first and then the network, and each outcome ends in jobDone(),
 * which advances index_ and schedules the following job. Timeouts are counted per server, and jobs
 * for a server that was given up fail without a request. finishRun() clears all of this, so each
 * run starts with fresh counts.
 */
#include "map/auto_download.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

namespace corvane {

AutoTileLoader::AutoTileLoader(const Settings& settings, InetFetcher& inet, QString root,
                               QObject* parent)
    : QObject(parent), settings_(settings), inet_(inet), root_(std::move(root))
{
}

AutoTileLoader::~AutoTileLoader()
{
    // The transfer in flight ends without a word.
    delete fetch_.data();
}

QString AutoTileLoader::relativePath(const QString& cachePath) const
{
    // With the root "/data/", "/data/a/b.png" becomes "a/b.png". A path outside the root is
    // returned unchanged.
    return cachePath.startsWith(root_) ? cachePath.mid(root_.size()) : cachePath;
}

void AutoTileLoader::status(const QString& line)
{
    emit statusLine(line);
}

bool AutoTileLoader::start(const TileQueue& jobs)
{
    if (running_ || jobs.isEmpty())
        return false;
    jobs_ = jobs;
    index_ = 0;
    failed_ = 0;
    running_ = true;
    emit progressStarted(int(jobs_.size()));
    scheduleNext();
    return true;
}

void AutoTileLoader::cancel()
{
    if (!running_)
        return;
    delete fetch_.data();
    fetch_.clear();
    finishRun();
}

void AutoTileLoader::scheduleNext()
{
    // Through the event loop: the window stays alive between jobs.
    if (nextPending_)
        return;
    nextPending_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before next(), which may finish a job at once and call scheduleNext() again;
        // with the flag still set that call would be ignored and the run would stall.
        nextPending_ = false;
        next();
    });
}

void AutoTileLoader::next()
{
    if (!running_)
        return;
    if (index_ >= jobs_.size()) {
        finishRun();
        return;
    }
    const blk job = jobs_.at(index_);
    // The cache folder of the tile may not exist yet.
    QDir().mkpath(QFileInfo(job.path).path());
    switch (copyFromExtraTree(settings_, relativePath(job.path), job.path)) {
    case ExtraTreeCopy::Copied:
        emit tileStored(job.path);
        jobDone();
        return;
    case ExtraTreeCopy::Failed:
        status(fileCopyCancelledText());
        jobDone();
        return;
    case ExtraTreeCopy::NotInUse:
    case ExtraTreeCopy::Missing:
        break;
    }
    // A job that may not or cannot go to the network is done without counting as failed.
    if (!settings_.tilesFromInternet || job.url.isEmpty()) {
        jobDone();
        return;
    }
    if (givenUp_.contains(serverOf(job.url))) {
        // Counted at the run's end; the server's line has been written.
        ++failed_;
        jobDone();
        return;
    }
    request(job);
}

void AutoTileLoader::request(const blk& job)
{
    InetFileFetch* f =
        inet_.GetInetFile(job.url, job.path, bodyCheckForExtension(QFileInfo(job.path).suffix()), this);
    fetch_ = f;
    f->setDeadline(jobDeadlineMs_);
    connect(f, &InetFileFetch::finished, this, [this, f](FetchResult result) {
        // Deletion is deferred because this runs inside the object's own signal, and its error and
        // timeout are still read below.
        f->deleteLater();
        // A fetch that is no longer the current one, or whose run has ended, must not advance the
        // queue.
        if (f != fetch_ || !running_)
            return;
        fetch_.clear();
        onFetched(result, f->error(), f->timedOut());
    });
}

void AutoTileLoader::onFetched(FetchResult result, const QString& why, bool timedOut)
{
    const blk job = jobs_.at(index_);
    if (result == FetchResult::Stored)
        emit tileStored(job.path);
    else
        // A web page where a tile was expected is a failed tile too: the
        // run goes on in the background and opens no window (the manual
        // download shows such a page to the user).
        failed(job.url, why);
    countServer(job.url, timedOut);
    jobDone();
}

QString AutoTileLoader::serverOf(const QString& url) const
{
    const QUrl asked(inet_.effectiveUrl(url));
    return asked.port() < 0 ? asked.host() : asked.host() + QLatin1Char(':') + QString::number(asked.port());
}

void AutoTileLoader::countServer(const QString& url, bool timedOut)
{
    const QString server = serverOf(url);
    // Any outcome in time breaks the row: two timeouts, one answer and two more timeouts leave the
    // count at 2, and only a third in succession gives the server up.
    if (!timedOut) {
        failuresInRow_.remove(server);
        return;
    }
    if (++failuresInRow_[server] < kHostFailuresInRow || givenUp_.contains(server))
        return;
    givenUp_.insert(server);
    status(QStringLiteral("Загрузка блоков карты с %1 прекращена: %2 блока подряд не получены вовремя")
               .arg(server)
               .arg(kHostFailuresInRow));
}

void AutoTileLoader::jobDone()
{
    ++index_;
    emit progressMoved(index_);
    scheduleNext();
}

void AutoTileLoader::failed(const QString& url, const QString& why)
{
    if (++failed_ == 1)
        status(tileNotLoadedLine(url, why));
}

void AutoTileLoader::finishRun()
{
    // Written before the reset, since it needs both counts. The remaining state is cleared before
    // the closing signals, so a slot of runFinished can start the next run.
    if (failed_ > 1)
        status(tilesNotLoadedLine(failed_, int(jobs_.size())));
    failed_ = 0;
    failuresInRow_.clear();
    givenUp_.clear();
    jobs_.clear();
    index_ = 0;
    running_ = false;
    emit progressEnded();
    emit runFinished();
}

}  // namespace corvane
