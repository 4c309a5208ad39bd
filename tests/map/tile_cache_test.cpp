#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>

#include "data/tile_cache_folders.h"
#include "map/decoded_tile_cache.h"
#include "map/tile_cache.h"
#include "map/tile_sources.h"

using namespace corvane;

namespace CORVANE_TU {

QByteArray pngBytes(QColor colour = Qt::green)
{
    QImage img(256, 256, QImage::Format_ARGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(TileCache, Paths)
{
    const QString root = "/data/";
    EXPECT_EQ(tileZoomFolder(9), "09");
    EXPECT_EQ(tileZoomFolder(10), "10");
    EXPECT_EQ(cache_block_file_name("x1y2", 9), "09/x1y2.");
    EXPECT_EQ(tileCachePath(root, *tileSourceByCode(u"kh"), 1234, 567, 12),
              "/data/cache/kh/12/trtqrrtsqtst.jpg");
    EXPECT_EQ(tileCachePath(root, *tileSourceByCode(u"y1"), 1234, 567, 9),
              "/data/cache/y1/09/x1234y567.jpg");
    // The photo points lie beside the picture.
    const TileSource& ph = *tileSourceByCode(u"ph");
    EXPECT_EQ(tileCachePath(root, ph, 1, 0, 2), "/data/cache/ph/02/tr.png");
    EXPECT_EQ(tileCachePath(root, ph, 1, 0, 2, "xml"), "/data/cache/ph/02/tr.xml");
    // The same tile of two overlays: same name, two folders.
    EXPECT_EQ(tileCachePath(root, *tileSourceByCode(u"y2"), 7, 8, 5), "/data/cache/y2/05/x7y8.png");
    EXPECT_EQ(tileCachePath(root, *tileSourceByCode(u"y3"), 7, 8, 5), "/data/cache/y3/05/x7y8.png");
    EXPECT_EQ(tileRelativePath("ea", 13, "x2475y1283", "gif"), "cache/ea/13/x2475y1283.gif");
}

TEST(TileCache, FolderTree)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    ASSERT_TRUE(createCacheFolders(root));
    int leaves = 0;
    QDirIterator it(root + "cache", QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileName().size() == 2 && it.fileName()[0].isDigit())
            ++leaves;
    }
    EXPECT_EQ(leaves, 816);
    EXPECT_TRUE(QFileInfo(root + "cache/y6/24").isDir());
    EXPECT_TRUE(createCacheFolders(root));  // again: nothing to do, still fine
}

// A zoom folder that cannot be made (a file of its name) fails the call but
// keeps back neither its code's other zooms nor the other codes; folders
// removed since the last start are made again.
TEST(TileCache, FolderTreeAroundAFolderThatCannotBeMade)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    ASSERT_TRUE(QDir().mkpath(root + "cache/kh"));
    QFile blocker(root + "cache/kh/05");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(createCacheFolders(root));
    EXPECT_TRUE(QFileInfo(root + "cache/kh/04").isDir());
    EXPECT_TRUE(QFileInfo(root + "cache/kh/06").isDir());
    EXPECT_TRUE(QFileInfo(root + "cache/y6/24").isDir());

    ASSERT_TRUE(QFile::remove(root + "cache/kh/05"));
    ASSERT_TRUE(QDir(root + "cache/y6/24").removeRecursively());
    EXPECT_TRUE(createCacheFolders(root));
    EXPECT_TRUE(QFileInfo(root + "cache/kh/05").isDir());
    EXPECT_TRUE(QFileInfo(root + "cache/y6/24").isDir());
}

TEST(TileCache, Queue)
{
    TileQueue q;
    get_no_block(q, "u1", "p1", 0, 1);
    get_no_block(q, "u1", "p1", 0, 1);  // no duplicate check
    ASSERT_EQ(q.size(), 2);
    EXPECT_EQ(q[1].url, "u1");
    EXPECT_EQ(q[1].row, 1);
}

TEST(TileCache, HtmlRule)
{
    struct Case {
        QByteArray body;
        bool page;
    } cases[] = {
        {"<HTML><body>captcha</body></HTML>", true},
        {"first line\r\n<!DOCTYPE Html>\r\n", true},
        {"line\rxhtml", true},
        {"plain 404 text", false},
        {"", false},
        {pngBytes(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isHtmlPage(c.body), c.page) << c.body.left(40).toStdString();
    EXPECT_TRUE(containsNotFound("a\nFile NOT Found\n"));
    EXPECT_FALSE(containsNotFound("not\nfound"));
}

TEST(TileCache, UndecodableTileIsRemovedAndCountsAsMissing)
{
    QTemporaryDir dir;
    const QString good = dir.path() + "/good.png";
    const QString broken = dir.path() + "/broken.png";
    const QString cutJpeg = dir.path() + "/cut.jpg";
    ASSERT_TRUE(writeFile(good, pngBytes()));
    ASSERT_TRUE(writeFile(broken, "<html>not a picture</html>"));
    ASSERT_TRUE(writeFile(cutJpeg, QByteArray()));  // empty file

    EXPECT_EQ(draw_png_tile(good).size(), QSize(256, 256));
    EXPECT_TRUE(QFile::exists(good));
    EXPECT_TRUE(draw_png_tile(broken).isNull());
    EXPECT_FALSE(QFile::exists(broken));
    EXPECT_TRUE(draw_png_tile(cutJpeg).isNull());
    EXPECT_FALSE(QFile::exists(cutJpeg));
    EXPECT_TRUE(draw_png_tile(dir.path() + "/absent.png").isNull());
}

TEST(TileCache, ExtraTree)
{
    QTemporaryDir cache, extra;
    const QString rel = "cache/o3/05/x1y2.png";
    const QString target = cache.path() + "/" + rel;
    QDir().mkpath(QFileInfo(target).path());

    Settings s;
    s.tilesFromFolder = false;
    s.tileFolder = extra.path() + "/";
    EXPECT_EQ(extraTreePath(s, rel), "");
    EXPECT_EQ(copyFromExtraTree(s, rel, target), ExtraTreeCopy::NotInUse);

    s.tilesFromFolder = true;
    EXPECT_EQ(extraTreePath(s, rel), extra.path() + "/" + rel);
    EXPECT_EQ(copyFromExtraTree(s, rel, target), ExtraTreeCopy::Missing);
    EXPECT_FALSE(QFile::exists(target));

    const QByteArray png = pngBytes(Qt::red);
    ASSERT_TRUE(writeFile(extra.path() + "/" + rel, png));
    EXPECT_EQ(copyFromExtraTree(s, rel, target), ExtraTreeCopy::Copied);
    EXPECT_EQ(readFile(target), png);

    // A folder without its trailing separator is a plain prefix: it misses.
    s.tileFolder = extra.path();
    EXPECT_EQ(copyFromExtraTree(s, rel, target), ExtraTreeCopy::Missing);

    // A cache folder that does not exist: the copy fails, nothing appears.
    s.tileFolder = extra.path() + "/";
    EXPECT_EQ(copyFromExtraTree(s, rel, cache.path() + "/nowhere/x1y2.png"), ExtraTreeCopy::Failed);
    EXPECT_FALSE(QFile::exists(cache.path() + "/nowhere/x1y2.png"));
}

TEST(TileCache, CorruptTileCheckRemovesOnlyTheFileItRead)
{
    // A download renames a good tile over a corrupt one at the last moment
    // before the corrupt one is removed: the good tile stays.
    QTemporaryDir dir;
    const QString path = dir.path() + "/x1y1.png";
    const QString fresh = dir.path() + "/x1y1.png.new";
    const QByteArray good = pngBytes(Qt::red);
    ASSERT_TRUE(writeFile(path, "<html>not a picture</html>"));
    ASSERT_TRUE(writeFile(fresh, good));

    DecodedTileCache cache;
    int renames = 0;
    cache.beforeCorruptRemoval = [&](const QString& p) {
        if (renames++ == 0) {
            ASSERT_EQ(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(p).constData()), 0);
        }
    };
    EXPECT_EQ(cache.load(path).status, DecodedTileCache::Status::Corrupt);
    EXPECT_EQ(renames, 1);
    EXPECT_TRUE(readFile(path) == good) << "the good tile was removed";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"x1y1.png"}) << "nothing left aside";
    // The good tile is what the next look shows.
    const DecodedTileCache::Tile tile = cache.load(path);
    ASSERT_EQ(tile.status, DecodedTileCache::Status::Decoded);
    EXPECT_EQ(tile.image.pixel(5, 5), QColor(Qt::red).rgb());

    // Without a download in between, the corrupt file is removed.
    ASSERT_TRUE(writeFile(path, "still no picture"));
    EXPECT_EQ(cache.load(path).status, DecodedTileCache::Status::Corrupt);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

namespace corvane {

// What an unreadable file of each kind leaves: PNG and GIF tiles go (they
// are fetched again), JPEG tiles stay and are drawn empty.
TEST(TileCache, UnreadableTileIsDeletedUnlessItIsAJpeg)
{
    struct Case {
        const char* name;
        bool kept;
    };
    const Case cases[] = {{"x1y1.png", false}, {"x1y1.gif", false}, {"k.jpg", true},
                          {"k.JPG", true},     {"k.jpeg", true}};
    QTemporaryDir dir;
    DecodedTileCache cache;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QLatin1String(c.name));
        ASSERT_TRUE(writeFile(path, "not a picture at all"));
        const DecodedTileCache::Tile tile = cache.load(path);
        EXPECT_TRUE(tile.image.isNull()) << c.name;
        EXPECT_EQ(tile.status, c.kept ? DecodedTileCache::Status::Undecodable
                                      : DecodedTileCache::Status::Corrupt)
            << c.name;
        EXPECT_EQ(QFile::exists(path), c.kept) << c.name;
    }
    // A JPEG that decodes after all (rewritten) is read afresh.
    QImage good(256, 256, QImage::Format_RGB32);
    good.fill(Qt::blue);
    ASSERT_TRUE(good.save(dir.filePath("k.jpg"), "JPG"));
    EXPECT_EQ(cache.load(dir.filePath("k.jpg")).status, DecodedTileCache::Status::Decoded);
}

}  // namespace
}  // namespace corvane
