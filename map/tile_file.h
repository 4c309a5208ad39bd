#pragma once
// Reading one tile file of the cache, and removing one that does not decode
// without ever removing a good tile that a download has renamed over it
// since it was read.
#include <QImage>
#include <QString>
#include <QtGlobal>

namespace corvane {

// The identity of a file: device, inode, size and modification time. A
// download writes a new file and renames it over the old one, so a tile
// that was replaced has another identity.
struct TileFileStamp {
    qint64 device = -1;
    qint64 inode = -1;
    qint64 size = -1;
    qint64 mtimeNs = -1;
    bool operator==(const TileFileStamp&) const = default;

    // False when `path` is not a regular file.
    static bool of(const QString& path, TileFileStamp& stamp);
};

struct TileFileRead {
    enum class Status {
        Missing,  // no such file
        Decoded,  // the picture is in `image`
        Corrupt,  // the file does not decode (it is left where it is)
    };
    Status status = Status::Missing;
    QImage image;
    // The identity of the file that was read (not of whatever lies at the
    // path by now).
    TileFileStamp stamp;
};

// Reads the file at `path` through one open handle and decodes it (the
// format from the content).
TileFileRead readTileFile(const QString& path);

// Removes the file at `path` only when it is still the file identified by
// `stamp`. The file is first moved aside in one step, so a tile renamed
// over it at any moment survives: a moved-aside file that turns out to be
// another goes back (unless a newer one has arrived meanwhile). True when
// the file of `stamp` was removed.
bool removeTileFileIfSame(const QString& path, const TileFileStamp& stamp);

}  // namespace corvane
