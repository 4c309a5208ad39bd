#pragma once
// Decoded tile pictures kept in memory, so that a redraw of a view whose
// tiles are already on disk decodes nothing. Keyed by the tile's cache
// path; an entry is used only while the file still has the same identity
// (inode, size and modification time) as when it was decoded, so a tile
// written or deleted by anyone is decoded afresh or reported missing. The
// cache is bounded by the bytes of its pictures and drops the least
// recently used ones. Safe to use from several threads (the map view and
// the background pre-render share one).
#include <QCache>
#include <QImage>
#include <QMutex>
#include <QString>
#include <QtGlobal>

#include <functional>

#include "map/tile_file.h"

namespace corvane {

class DecodedTileCache {
public:
    // About 750 tiles of 256 x 256 pixels.
    static constexpr qint64 kDefaultCapacityBytes = qint64(192) << 20;

    explicit DecodedTileCache(qint64 capacityBytes = kDefaultCapacityBytes);
    DecodedTileCache(const DecodedTileCache&) = delete;
    DecodedTileCache& operator=(const DecodedTileCache&) = delete;

    enum class Status {
        Missing,  // no such file
        Decoded,  // the picture is in `image`
        Corrupt,  // the file did not decode and has been deleted
        Undecodable,  // a JPEG file that did not decode: it stays where it is
    };
    struct Tile {
        Status status = Status::Missing;
        QImage image;
    };

    // The picture of a tile file. A PNG or GIF file that exists but does
    // not decode is deleted (so the tile counts as missing and is fetched
    // again), unless a download has put a new tile in its place meanwhile;
    // a JPEG file (".jpg", ".jpeg") that does not decode is left, and the
    // tile stays present but empty. Pictures
    // come as RGB32 when opaque, premultiplied ARGB32 otherwise.
    Tile load(const QString& path);

    // Whether a file that does not decode is left in place (JPEG tiles).
    static bool keptWhenUndecodable(const QString& path);

    // Whether the file exists (no decoding).
    static bool exists(const QString& path);

    // Forgets the picture of a path (its file was written or deleted).
    void invalidate(const QString& path);
    void clear();

    void setCapacity(qint64 bytes);
    qint64 capacity() const;
    int count() const;
    qint64 bytes() const;
    // Lookups answered from memory, and files decoded, since creation.
    qint64 hits() const;
    qint64 decodes() const;

    // Called after a file was found not to decode, just before it is
    // removed (tests rename a tile over it there, as a download may).
    std::function<void(const QString& path)> beforeCorruptRemoval;

private:
    struct Entry {
        QImage image;
        TileFileStamp stamp;
    };

    mutable QMutex mutex_;
    QCache<QString, Entry> entries_;  // cost in KiB
    qint64 hits_ = 0;
    qint64 decodes_ = 0;
};

}  // namespace corvane
