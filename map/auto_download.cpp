#include "map/auto_download.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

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
    if (!settings_.tilesFromInternet || job.url.isEmpty()) {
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
    connect(f, &InetFileFetch::finished, this, [this, f](FetchResult result) {
        f->deleteLater();
        if (f != fetch_ || !running_)
            return;
        fetch_.clear();
        onFetched(result, f->error());
    });
}

void AutoTileLoader::onFetched(FetchResult result, const QString& why)
{
    const blk job = jobs_.at(index_);
    if (result == FetchResult::Stored)
        emit tileStored(job.path);
    else
        // A web page where a tile was expected is a failed tile too: the
        // run goes on in the background and opens no window (the manual
        // download shows such a page to the user).
        failed(job.url, why);
    jobDone();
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
    if (failed_ > 1)
        status(tilesNotLoadedLine(failed_, int(jobs_.size())));
    failed_ = 0;
    jobs_.clear();
    index_ = 0;
    running_ = false;
    emit progressEnded();
    emit runFinished();
}

}  // namespace corvane
