#pragma once
// Where tiles live on disk. A tile is cached exactly when its file exists at
//   <data root>cache/<code>/<zz>/<name>.<extension>
// (zz = the zoom with two digits, "01".."24"). An optional extra tile tree
// (a shared folder) with the same relative layout is consulted before
// anything is downloaded.
#include <QImage>
#include <QString>
#include <QVector>

#include "map/tile_sources.h"
#include "shell/settings.h"

namespace corvane {

// zz + "/" + name + "." (callers put "cache/<code>/" in front and the
// extension behind).
QString cache_block_file_name(const QString& name, int zoom);

// "cache/" + code + "/" + zz + "/" + name + "." + extension.
QString tileRelativePath(const QString& code, int zoom, const QString& name,
                         const QString& extension);

// The data root (with trailing '/') + the relative path.
QString tileCachePath(const QString& root, const QString& code, int zoom, const QString& name,
                      const QString& extension);

// Cache path of tile (x, y, z) of a source; `extension` overrides the
// source's own (the photo points of "ph" use "xml").
QString tileCachePath(const QString& root, const TileSource& source, int x, int y, int z,
                      const QString& extension = QString());

// Creates the 34 code folders with their 24 zoom folders under
// root + "cache/". False when one of them could not be made.
bool createCacheFolders(const QString& root);

// One tile waiting for download.
struct blk {
    QString url;   // the tile's full URL
    QString path;  // the tile's full cache path
    int column = 0;  // position in the visible grid of the map view, 0 at the left
    int row = 0;     // 0 at the top
};
using TileQueue = QVector<blk>;

// Appends one record; duplicates are not looked for.
void get_no_block(TileQueue& queue, const QString& url, const QString& path, int column, int row);

// The extra tile tree's copy of a tile: tileFolder used unchanged as a
// prefix of the relative path. Empty when the tree is not in use
// (tilesFromFolder off or tileFolder empty).
QString extraTreePath(const Settings& settings, const QString& relativePath);

// Result of looking for a tile in the extra tree.
enum class ExtraTreeCopy {
    NotInUse,  // the tree is switched off
    Missing,   // the tree has no copy of this tile
    Copied,    // the copy now sits at the cache path
    Failed,    // a copy exists but could not be stored
};

// Copies the extra tree's copy of a tile to `cachePath` (write to a
// temporary file, then rename, so a good cached tile is replaced only by a
// complete copy).
ExtraTreeCopy copyFromExtraTree(const Settings& settings, const QString& relativePath,
                                const QString& cachePath);

// Shown when a copy from the extra tree fails.
QString fileCopyCancelledText();

// The HTML rule: true when any line of the text, lower-cased, contains
// "html" (a tile server answered with a web page).
bool isHtmlPage(const QByteArray& body);
// The same test on a stored file.
bool fileIsHtmlPage(const QString& path);
// True when any line contains "not found" in any letter case.
bool containsNotFound(const QByteArray& body);

// Loads a cached tile picture. A file that exists but does not decode is
// deleted, so that the tile counts as missing and is fetched again; the
// result is then a null image.
QImage draw_png_tile(const QString& path);

}  // namespace corvane
