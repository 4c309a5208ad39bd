#include "map/decoded_tile_cache.h"

#include <QFile>
#include <QImageReader>
#include <QMutexLocker>

#include <sys/stat.h>

namespace corvane {

namespace {

int costOf(const QImage& image) { return int(qMax<qint64>(1, image.sizeInBytes() / 1024)); }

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
    entries_.setMaxCost(qsizetype(qMax<qint64>(1, capacityBytes / 1024)));
}

bool DecodedTileCache::stampOf(const QString& path, Stamp& stamp)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    stamp.inode = qint64(st.st_ino);
    stamp.size = qint64(st.st_size);
    stamp.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

bool DecodedTileCache::exists(const QString& path)
{
    Stamp stamp;
    return stampOf(path, stamp);
}

DecodedTileCache::Tile DecodedTileCache::load(const QString& path)
{
    Tile tile;
    Stamp stamp;
    if (!stampOf(path, stamp)) {
        invalidate(path);
        return tile;
    }
    {
        QMutexLocker lock(&mutex_);
        if (Entry* e = entries_.object(path)) {
            if (e->stamp == stamp) {
                ++hits_;
                tile.status = Status::Decoded;
                tile.image = e->image;
                return tile;
            }
            entries_.remove(path);
        }
    }

    // Decode outside the lock: other threads go on meanwhile.
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull()) {
        // Delete only the file that failed, not one that replaced it since.
        Stamp now;
        if (stampOf(path, now) && now == stamp)
            QFile::remove(path);
        invalidate(path);
        tile.status = Status::Corrupt;
        return tile;
    }
    // Opaque pictures are kept without alpha: they are copied, not blended.
    if (image.hasAlphaChannel()) {
        image.convertTo(QImage::Format_ARGB32);
        image.convertTo(allOpaque(image) ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    } else if (image.format() != QImage::Format_RGB32) {
        image.convertTo(QImage::Format_RGB32);
    }

    QMutexLocker lock(&mutex_);
    ++decodes_;
    entries_.insert(path, new Entry{image, stamp}, costOf(image));
    tile.status = Status::Decoded;
    tile.image = std::move(image);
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
    entries_.setMaxCost(qsizetype(qMax<qint64>(1, bytes / 1024)));
}

qint64 DecodedTileCache::capacity() const
{
    QMutexLocker lock(&mutex_);
    return qint64(entries_.maxCost()) * 1024;
}

int DecodedTileCache::count() const
{
    QMutexLocker lock(&mutex_);
    return int(entries_.count());
}

qint64 DecodedTileCache::bytes() const
{
    QMutexLocker lock(&mutex_);
    return qint64(entries_.totalCost()) * 1024;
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
