#pragma once
// Decoded tile pictures kept in memory, so that a redraw of a view whose
// tiles are already on disk decodes nothing. Keyed by the tile's cache
// path; an entry is used only while the file still has the same identity
// (inode, size and modification time) as when it was decoded, so a tile
// written or deleted by anyone is decoded afresh or reported missing. A
// JPEG file that did not decode is remembered the same way, so it is not
// read again at every redraw. The cache is bounded by the bytes of its
// pictures (not by their number: a 512-pixel tile weighs four 256-pixel
// ones) and drops the least recently used ones. Safe to use from several
// threads (the map view's decoding pool and the background pre-render
// share one).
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
        Pending,  // not known yet: the file is being decoded on another thread
                  // (never an answer of this class)
    };
    struct Tile {
        Status status = Status::Missing;
        QImage image;
        // The identity of the file the answer is about (all but Missing).
        TileFileStamp stamp;
    };

    // The picture of a tile file. A PNG or GIF file that exists but does
    // not decode is deleted (so the tile counts as missing and is fetched
    // again), unless a download has put a new tile in its place meanwhile;
    // a JPEG file (".jpg", ".jpeg") that does not decode is left, and the
    // tile stays present but empty. Pictures
    // come as RGB32 when opaque, premultiplied ARGB32 otherwise.
    Tile load(const QString& path);

    // The answer of `load` when it needs no reading of the file: true with
    // `tile` set when the file is missing, or when its picture (or its
    // failure to decode, for a JPEG) is in memory for the file as it is
    // now; false when the file would have to be decoded.
    bool peek(const QString& path, Tile& tile);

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
        QImage image;  // null: a JPEG file that does not decode
        TileFileStamp stamp;
    };
    // The entry of `path` when it is still about the file of `stamp`
    // (counted as a hit); a stale one is dropped. Mutex held.
    bool lookUp(const QString& path, const TileFileStamp& stamp, Tile& tile);
    void insert(const QString& path, const QImage& image, const TileFileStamp& stamp);

    mutable QMutex mutex_;
    QCache<QString, Entry> entries_;  // cost in bytes
    qint64 hits_ = 0;
    qint64 decodes_ = 0;
};

}  // namespace corvane
