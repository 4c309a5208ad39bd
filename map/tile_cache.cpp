/*
 * Builds the paths of cached tiles, copies tiles in from the extra tree, and recognises bodies and
 * files that are not the expected picture. The cache and the extra tree share one relative path,
 * so a tile's place in either differs only by the prefix. The text checks go line by line through
 * one helper. Nothing is kept in memory here; the state is the files on disk.
 */
#include "map/tile_cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "data/tile_cache_folders.h"
#include "map/tile_file.h"

namespace corvane {

namespace {

// Calls f(line) for each line of the text (LF, CR LF or CR); stops when f
// returns true.
template <typename F>
bool anyLine(const QByteArray& body, F f)
{
    qsizetype start = 0;
    const qsizetype n = body.size();
    // The <= also passes on the empty line after a final line break, or the single one of an empty
    // body. CR LF counts as two breaks, so "a\r\nb" yields "a", "" and "b"; the searches below are
    // not affected by the extra empty line.
    while (start <= n) {
        qsizetype end = start;
        while (end < n && body[end] != '\n' && body[end] != '\r')
            ++end;
        if (f(QByteArrayView(body.constData() + start, end - start)))
            return true;
        if (end >= n)
            break;
        start = end + 1;
    }
    return false;
}

}  // namespace

QString cache_block_file_name(const QString& name, int zoom)
{
    return tileZoomFolder(zoom) + QLatin1Char('/') + name + QLatin1Char('.');
}

QString tileRelativePath(const QString& code, int zoom, const QString& name,
                         const QString& extension)
{
    // The file name part already ends in a dot, so `extension` is given without one.
    return QStringLiteral("cache/") + code + QLatin1Char('/') + cache_block_file_name(name, zoom)
           + extension;
}

QString tileCachePath(const QString& root, const QString& code, int zoom, const QString& name,
                      const QString& extension)
{
    return root + tileRelativePath(code, zoom, name, extension);
}

QString tileCachePath(const QString& root, const TileSource& source, int x, int y, int z,
                      const QString& extension)
{
    return tileCachePath(root, source.codeText(), z, tileName(source, x, y, z),
                         extension.isEmpty() ? source.extensionText() : extension);
}

bool createCacheFolders(const QString& root)
{
    // One listing per code finds the zoom folders a start before made.
    return makeTileCacheFolders(root + QStringLiteral("cache/"), cacheFolderCodes());
}

void get_no_block(TileQueue& queue, const QString& url, const QString& path, int column, int row)
{
    queue.append(blk{url, path, column, row});
}

QString extraTreePath(const Settings& settings, const QString& relativePath)
{
    if (!settings.tilesFromFolder || settings.tileFolder.isEmpty())
        return QString();
    // No separator is put in between, so tileFolder has to end with its own slash.
    return settings.tileFolder + relativePath;
}

ExtraTreeCopy copyFromExtraTree(const Settings& settings, const QString& relativePath,
                                const QString& cachePath)
{
    const QString source = extraTreePath(settings, relativePath);
    if (source.isEmpty())
        return ExtraTreeCopy::NotInUse;
    QFile in(source);
    // Checked before opening, so that an absent tile is reported as Missing and an unreadable one
    // as Failed. A folder of that name also counts as Missing.
    if (!QFileInfo(source).isFile())
        return ExtraTreeCopy::Missing;
    if (!in.open(QIODevice::ReadOnly))
        return ExtraTreeCopy::Failed;
    const QByteArray bytes = in.readAll();
    // readAll returns whatever it got before an error, so without this check a truncated tile
    // would be stored as a complete one.
    if (in.error() != QFileDevice::NoError)
        return ExtraTreeCopy::Failed;
    // QSaveFile does not create folders: the code and zoom folders must already exist, or the copy
    // ends as Failed.
    QSaveFile out(cachePath);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return ExtraTreeCopy::Failed;
    return ExtraTreeCopy::Copied;
}

QString fileCopyCancelledText() { return QStringLiteral("File copy process cancelled"); }

bool isHtmlPage(const QByteArray& body)
{
    return anyLine(body, [](QByteArrayView line) {
        return QByteArray(line.data(), line.size()).toLower().contains("html");
    });
}

bool fileIsHtmlPage(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives the same answer as one that is no web page.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return isHtmlPage(f.readAll());
}

bool containsNotFound(const QByteArray& body)
{
    // The phrase has to stand within one line; "not" and "found" split by a line break do not
    // match.
    return anyLine(body, [](QByteArrayView line) {
        return QByteArray(line.data(), line.size()).toLower().contains("not found");
    });
}

QImage draw_png_tile(const QString& path)
{
    TileFileRead read = readTileFile(path);
    // Only the Corrupt status leads to deletion; with any other status the file stays, whatever
    // image was read.
    if (read.status == TileFileRead::Status::Corrupt)
        removeTileFileIfSame(path, read.stamp);
    return read.image;
}

}  // namespace corvane
