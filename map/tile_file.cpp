/*
 * Reads and decodes tile files, and deletes a bad one only after checking that it is still the
 * file that was read. readTileFile takes the stamp and the bytes from one descriptor, so both
 * describe the same file even if the path is replaced meanwhile. That stamp is what
 * removeTileFileIfSame later compares with the file it has moved aside.
 */
#include "map/tile_file.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include "map/jpeg_tile_decoder.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

namespace {

TileFileStamp stampOf(const struct stat& st)
{
    TileFileStamp s;
    s.device = qint64(st.st_dev);
    s.inode = qint64(st.st_ino);
    s.size = qint64(st.st_size);
    // Whole nanoseconds: 3 s and 5 ns give 3000000005, so files written within the same second can
    // still differ.
    s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}

// Moves `from` to `to` unless `to` exists.
bool renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // Only these two errors mean that the flag is not supported. Others, such as an existing
    // target, are final.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a hard link fails on an existing name too.
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    ::unlink(from.constData());
    return true;
}

}  // namespace

// On failure `stamp` is left as it was.
bool TileFileStamp::of(const QString& path, TileFileStamp& stamp)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    stamp = stampOf(st);
    return true;
}

TileFileRead readTileFile(const QString& path)
{
    // The status starts as Missing, so a failed open and a path that is not a regular file both
    // return that.
    TileFileRead result;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return result;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return result;
    }
    result.stamp = stampOf(st);
    QFile file;
    QByteArray bytes;
    // Once opened, the QFile owns the descriptor and closes it. Only a failed open leaves that to
    // this function; closing in both cases would close it twice.
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        bytes = file.readAll();
    else
        ::close(fd);
    // Most tiles are JPEG: they take the short way.
    if (decodeJpegTile(bytes, result.image)) {
        result.status = TileFileRead::Status::Decoded;
        return result;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    result.image = reader.read();
    result.status = result.image.isNull() ? TileFileRead::Status::Corrupt
                                          : TileFileRead::Status::Decoded;
    return result;
}

bool removeTileFileIfSame(const QString& path, const TileFileStamp& stamp)
{
    static std::atomic<quint64> counter{0};
    const QByteArray target = QFile::encodeName(path);
    // The name stays in the same directory, so the rename is one step within one file system.
    // Process id and counter keep workers and processes from sharing a name.
    const QByteArray aside = target + ".removing-" + QByteArray::number(qint64(::getpid())) + '-'
                             + QByteArray::number(++counter);
    if (::rename(target.constData(), aside.constData()) != 0)
        return false;  // gone already
    struct stat st;
    // Renaming keeps inode, size and modification time, so an unchanged file still matches its
    // stamp under the new name.
    if (::stat(aside.constData(), &st) == 0 && stampOf(st) == stamp) {
        ::unlink(aside.constData());
        return true;
    }
    // Another file had taken its place: it goes back, unless an even newer
    // one has arrived meanwhile.
    if (!renameNoReplace(aside, target))
        ::unlink(aside.constData());
    return false;
}

}  // namespace corvane
