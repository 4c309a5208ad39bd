#include "map/decoded_tile_cache.h"

#include <QMutexLocker>

namespace corvane {

namespace {

// What an entry weighs: the bytes of its picture (a remembered failure
// weighs one).
qsizetype costOf(const QImage& image) { return qMax<qsizetype>(1, image.sizeInBytes()); }

qsizetype maxCostOf(qint64 bytes) { return qsizetype(qMax<qint64>(1, bytes)); }

// Whether every pixel of an ARGB32 picture is opaque.
bool allOpaque(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

}  // namespace

DecodedTileCache::DecodedTileCache(qint64 capacityBytes)
{
    entries_.setMaxCost(maxCostOf(capacityBytes));
}

bool DecodedTileCache::keptWhenUndecodable(const QString& path)
{
    return path.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive)
           || path.endsWith(QLatin1String(".jpeg"), Qt::CaseInsensitive);
}

bool DecodedTileCache::exists(const QString& path)
{
    TileFileStamp stamp;
    return TileFileStamp::of(path, stamp);
}

bool DecodedTileCache::lookUp(const QString& path, const TileFileStamp& stamp, Tile& tile)
{
    Entry* e = entries_.object(path);
    if (!e)
        return false;
    if (!(e->stamp == stamp)) {
        entries_.remove(path);
        return false;
    }
    ++hits_;
    tile.status = e->image.isNull() ? Status::Undecodable : Status::Decoded;
    tile.image = e->image;
    tile.stamp = e->stamp;
    return true;
}

void DecodedTileCache::insert(const QString& path, const QImage& image,
                              const TileFileStamp& stamp)
{
    QMutexLocker lock(&mutex_);
    // A picture heavier than the whole cache is not kept (QCache drops it).
    entries_.insert(path, new Entry{image, stamp}, costOf(image));
}

bool DecodedTileCache::peek(const QString& path, Tile& tile)
{
    tile = Tile();
    TileFileStamp stamp;
    if (!TileFileStamp::of(path, stamp)) {
        invalidate(path);
        return true;
    }
    QMutexLocker lock(&mutex_);
    return lookUp(path, stamp, tile);
}

DecodedTileCache::Tile DecodedTileCache::load(const QString& path)
{
    Tile tile;
    TileFileStamp stamp;
    if (!TileFileStamp::of(path, stamp)) {
        invalidate(path);
        return tile;
    }
    {
        QMutexLocker lock(&mutex_);
        if (lookUp(path, stamp, tile))
            return tile;
    }

    // Read and decode outside the lock: other threads go on meanwhile. The
    // file may have been replaced since the look above: what counts is the
    // identity of the file read.
    TileFileRead read = readTileFile(path);
    if (read.status == TileFileRead::Status::Missing) {
        invalidate(path);
        return tile;
    }
    if (read.status == TileFileRead::Status::Corrupt && keptWhenUndecodable(path)) {
        // Remembered, so that the next redraw does not read it again.
        insert(path, QImage(), read.stamp);
        tile.status = Status::Undecodable;
        tile.stamp = read.stamp;
        return tile;
    }
    if (read.status == TileFileRead::Status::Corrupt) {
        // Only the file that failed goes, never one renamed over it since.
        if (beforeCorruptRemoval)
            beforeCorruptRemoval(path);
        removeTileFileIfSame(path, read.stamp);
        invalidate(path);
        tile.status = Status::Corrupt;
        tile.stamp = read.stamp;
        return tile;
    }
    QImage image = std::move(read.image);
    // Opaque pictures are kept without alpha: they are copied, not blended.
    if (image.hasAlphaChannel()) {
        image.convertTo(QImage::Format_ARGB32);
        image.convertTo(allOpaque(image) ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    } else if (image.format() != QImage::Format_RGB32) {
        image.convertTo(QImage::Format_RGB32);
    }

    {
        QMutexLocker lock(&mutex_);
        ++decodes_;
    }
    insert(path, image, read.stamp);
    tile.status = Status::Decoded;
    tile.image = std::move(image);
    tile.stamp = read.stamp;
    return tile;
}

void DecodedTileCache::invalidate(const QString& path)
{
    QMutexLocker lock(&mutex_);
    entries_.remove(path);
}

void DecodedTileCache::clear()
{
    QMutexLocker lock(&mutex_);
    entries_.clear();
}

void DecodedTileCache::setCapacity(qint64 bytes)
{
    QMutexLocker lock(&mutex_);
    entries_.setMaxCost(maxCostOf(bytes));
}

qint64 DecodedTileCache::capacity() const
{
    QMutexLocker lock(&mutex_);
    return qint64(entries_.maxCost());
}

int DecodedTileCache::count() const
{
    QMutexLocker lock(&mutex_);
    return int(entries_.count());
}

qint64 DecodedTileCache::bytes() const
{
    QMutexLocker lock(&mutex_);
    return qint64(entries_.totalCost());
}

qint64 DecodedTileCache::hits() const
{
    QMutexLocker lock(&mutex_);
    return hits_;
}

qint64 DecodedTileCache::decodes() const
{
    QMutexLocker lock(&mutex_);
    return decodes_;
}

}  // namespace corvane
