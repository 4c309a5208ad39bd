// The tile cache folders: every name gets zoom folders 01..24 whatever part
// of them is there already, what is there is left as it is, and a folder
// that cannot be made is named.
#include "data/tile_cache_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

QString zoomName(int zoom)
{
    return QStringLiteral("%1").arg(zoom, 2, 10, QLatin1Char('0'));
}

QStringList foldersOf(const QString& path)
{
    return QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList allZooms()
{
    QStringList out;
    for (int zoom = 1; zoom <= 24; ++zoom)
        out << zoomName(zoom);
    return out;
}

TEST(TileCacheFolders, EveryNameGetsAllZoomsWhateverIsThereAlready)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.path() + QLatin1Char('/');
    // "kh": nothing; "mt": a few zooms, one holding a tile; "ph": all of them;
    // "sat": a link to a folder standing in for one zoom.
    for (const char* z : {"01", "07", "24"})
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("mt/") + QLatin1String(z)));
    QFile tile(root + QStringLiteral("mt/07/tile.png"));
    ASSERT_TRUE(tile.open(QIODevice::WriteOnly));
    ASSERT_EQ(tile.write("png"), 3);
    tile.close();
    for (int zoom = 1; zoom <= 24; ++zoom)
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("ph/") + zoomName(zoom)));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("elsewhere")));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("sat")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("elsewhere"), root + QStringLiteral("sat/05")));

    QString failed;
    ASSERT_TRUE(makeTileCacheFolders(root, {QStringLiteral("kh"), QStringLiteral("mt"), QStringLiteral("ph"),
                                            QStringLiteral("sat")},
                                      &failed))
        << failed.toStdString();

    for (const char* name : {"kh", "mt", "ph", "sat"})
        EXPECT_EQ(foldersOf(root + QLatin1String(name)), allZooms()) << name;
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("sat/05")).isSymLink());
    QFile kept(root + QStringLiteral("mt/07/tile.png"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("png"));
    EXPECT_TRUE(failed.isEmpty());
}

TEST(TileCacheFolders, AZoomThatIsAFileOrABrokenLinkIsNamedAsNotMade)
{
    struct Case {
        const char* what;
        bool link;
    };
    for (const Case c : {Case{"a file", false}, Case{"a broken link", true}}) {
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        const QString root = tmp.path() + QLatin1Char('/');
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("kh")));
        const QString blocked = root + QStringLiteral("mt/12");
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("mt")));
        if (c.link) {
            ASSERT_TRUE(QFile::link(root + QStringLiteral("gone"), blocked));
        } else {
            QFile f(blocked);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }

        QString failed;
        EXPECT_FALSE(makeTileCacheFolders(root, {QStringLiteral("kh"), QStringLiteral("mt")}, &failed)) << c.what;
        EXPECT_EQ(failed, blocked) << c.what;
        // The names before it are complete.
        EXPECT_EQ(foldersOf(root + QStringLiteral("kh")), allZooms()) << c.what;
    }
}

}  // namespace
}  // namespace corvane
