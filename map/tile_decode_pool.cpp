#include "map/tile_decode_pool.h"

#include <QMetaObject>
#include <QMutexLocker>

namespace corvane {

TileDecodePool::TileDecodePool(DecodedTileCache& cache, int threads, QObject* parent)
    : QObject(parent), cache_(cache)
{
    pool_.setMaxThreadCount(qMax(1, threads));
}

TileDecodePool::~TileDecodePool()
{
    // No worker may post to this object once it is gone; the calls already
    // posted go with it.
    pool_.clear();
    pool_.waitForDone();
}

void TileDecodePool::beginRedraw(QPoint centre)
{
    centre_ = centre;
    wanted_.clear();
}

DecodedTileCache::Tile TileDecodePool::picture(const QString& path, QPoint cell)
{
    DecodedTileCache::Tile tile;
    const auto held = held_.constFind(path);
    if (held != held_.constEnd()) {
        // Only while the file is still the one that was decoded.
        TileFileStamp stamp;
        if (TileFileStamp::of(path, stamp) && stamp == held->stamp)
            return *held;
        held_.remove(path);
    }
    if (cache_.peek(path, tile))
        return tile;

    tile.status = DecodedTileCache::Status::Pending;
    const QPoint d = cell - centre_;
    const int priority = -(d.x() * d.x() + d.y() * d.y());
    wanted_.insert(path, priority);
    if (inFlight_.contains(path)) {
        // Asked for by an earlier redraw: it comes back all the same (a
        // decode not started yet is no longer dropped).
        QMutexLocker lock(&batchMutex_);
        dropped_.remove(path);
        return tile;
    }
    start(path, priority);
    return tile;
}

void TileDecodePool::start(const QString& path, int priority)
{
    inFlight_.insert(path);
    pool_.start(
        [this, path] {
            {
                QMutexLocker lock(&batchMutex_);
                if (dropped_.remove(path)) {
                    // Not decoded: it comes back Pending.
                    lock.unlock();
                    DecodedTileCache::Tile skipped;
                    skipped.status = DecodedTileCache::Status::Pending;
                    finished(path, skipped);
                    return;
                }
            }
            finished(path, cache_.load(path));
        },
        priority);
}

void TileDecodePool::endRedraw()
{
    if (wanted_.isEmpty())
        held_.clear();
    // Decodes the redraw did not ask for again are dropped unless started.
    QMutexLocker lock(&batchMutex_);
    for (const QString& path : std::as_const(inFlight_))
        if (!wanted_.contains(path))
            dropped_.insert(path);
}

void TileDecodePool::finished(const QString& path, const DecodedTileCache::Tile& tile)
{
    bool post = false;
    {
        QMutexLocker lock(&batchMutex_);
        batch_.push_back({path, tile});
        post = !deliveryPosted_;
        deliveryPosted_ = true;
    }
    if (post)
        QMetaObject::invokeMethod(this, &TileDecodePool::deliver, Qt::QueuedConnection);
}

void TileDecodePool::deliver()
{
    std::vector<Decoded> batch;
    {
        QMutexLocker lock(&batchMutex_);
        batch.swap(batch_);
        deliveryPosted_ = false;
        // A file dropped after its decode had started is no longer in flight.
        for (const Decoded& d : batch)
            dropped_.remove(d.path);
    }
    bool any = false;
    for (Decoded& d : batch) {
        inFlight_.remove(d.path);
        if (d.tile.status == DecodedTileCache::Status::Pending) {
            // Dropped before it started, and wanted again since.
            if (const auto w = wanted_.constFind(d.path); w != wanted_.constEnd())
                start(d.path, w.value());
            continue;
        }
        if (!wanted_.remove(d.path))
            continue;  // for a view that is gone: it stays in the cache only
        held_.insert(d.path, std::move(d.tile));
        any = true;
    }
    if (any)
        emit arrived(wanted_.isEmpty());
}

void TileDecodePool::cancel()
{
    pool_.clear();
    pool_.waitForDone();
    {
        QMutexLocker lock(&batchMutex_);
        batch_.clear();
        dropped_.clear();
        // A delivery already posted finds nothing.
    }
    wanted_.clear();
    inFlight_.clear();
    held_.clear();
}

}  // namespace corvane
