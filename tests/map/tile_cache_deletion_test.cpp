#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "map/decoded_tile_cache.h"
#include "map/projection.h"
#include "map/tile_cache.h"
#include "map/tile_cache_deletion.h"
#include "map/tile_sources.h"

using namespace corvane;

namespace CORVANE_TU {

void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(path, "PNG")) << path.toStdString();
}

QString tilePath(const QString& root, const char* code, int x, int y, int z,
                 const QString& ext = QString())
{
    return tileCachePath(root, *tileSourceByCode(code), x, y, z, ext);
}

// Moscow's centre: tile (39616, 20486) on the spherical grid at level 17,
// (39616, 20544) on the ellipsoidal one.
constexpr double kLon = 37.6173;
constexpr double kLat = 55.7558;

struct DeletionFixture : ::testing::Test {
    QTemporaryDir dir;
    QString root() const { return dir.path() + "/"; }
};

TEST(TileCacheDeletionText, QuestionIsJoinedWithoutBlanks)
{
    EXPECT_EQ(deletionQuestionText(2, 2, 1),
              QStringLiteral("Размер изображения составит512x512 (2x2x1слоев=4блоков). "
                             "Приступить к удалению растров?"));
    EXPECT_EQ(deletionQuestionText(3, 1, 2),
              QStringLiteral("Размер изображения составит768x256 (3x1x2слоев=6блоков). "
                             "Приступить к удалению растров?"));
}

TEST(TileCacheDeletionRect, CornersInAnyOrderGiveOneRectangle)
{
    const LonLat nw{37.60, 55.76};
    const LonLat se{37.63, 55.75};
    const LonLat ne{37.63, 55.76};
    const LonLat sw{37.60, 55.75};
    TileRect first;
    ASSERT_TRUE(areaTileRect(nw, se, 15, kSphericalMercator, first));
    EXPECT_GT(first.columns, 1);
    EXPECT_GT(first.rows, 1);
    for (auto [a, b] : {std::pair{se, nw}, std::pair{ne, sw}, std::pair{sw, ne}}) {
        TileRect r;
        ASSERT_TRUE(areaTileRect(a, b, 15, kSphericalMercator, r));
        EXPECT_EQ(r.x0, first.x0);
        EXPECT_EQ(r.y0, first.y0);
        EXPECT_EQ(r.columns, first.columns);
        EXPECT_EQ(r.rows, first.rows);
    }
}

TEST(TileCacheDeletionRect, FamilyGridAndLimits)
{
    TileRect s;
    TileRect e;
    ASSERT_TRUE(areaTileRect({kLon, kLat}, {kLon, kLat}, 17, kSphericalMercator, s));
    ASSERT_TRUE(areaTileRect({kLon, kLat}, {kLon, kLat}, 17, kEllipsoidalMercator, e));
    EXPECT_EQ(s.x0, 39616);
    EXPECT_EQ(s.y0, 20486);
    EXPECT_EQ(e.y0, 20544);
    EXPECT_EQ(s.count(), 1);
    // The whole world at level 2 is two tiles per side, never more.
    TileRect w;
    ASSERT_TRUE(areaTileRect({-179.9, 85}, {179.9, -85}, 2, kSphericalMercator, w));
    EXPECT_EQ(w.columns, 2);
    EXPECT_EQ(w.rows, 2);
    // An unset corner gives nothing.
    TileRect none;
    EXPECT_FALSE(areaTileRect({kLon, kLat}, LonLat{}, 10, kSphericalMercator, none));
    EXPECT_FALSE(areaTileRect(LonLat{kCornerNotSet, kLat}, {kLon, kLat}, 10, kSphericalMercator,
                              none));
}

TEST_F(DeletionFixture, AreaDeletesExactlyTheCheckedLayersTiles)
{
    const TileRect rect{100, 200, 2, 2};
    const int z = 12;
    for (int y = 199; y <= 202; ++y)
        for (int x = 99; x <= 102; ++x) {
            touch(tilePath(root(), "kh", x, y, z));
            touch(tilePath(root(), "tt", x, y, z));
        }
    touch(tilePath(root(), "kh", 100, 200, z + 1));
    QStringList visited;
    TileCacheDeletion del(root(), nullptr);
    struct LastStep final : AreaDeletionProgress {
        void progress(int done, int total) override { last = {done, total}; }
        bool goOn() override { return true; }
        std::pair<int, int> last;
    } steps;
    EXPECT_EQ(del.deleteArea(*areaKindByTag(1), {"kh"}, rect, z, &steps), 4);
    EXPECT_EQ(steps.last, std::make_pair(4, 4));
    for (int y = 199; y <= 202; ++y)
        for (int x = 99; x <= 102; ++x) {
            const bool inside = x >= 100 && x <= 101 && y >= 200 && y <= 201;
            EXPECT_EQ(QFile::exists(tilePath(root(), "kh", x, y, z)), !inside) << x << "," << y;
            EXPECT_TRUE(QFile::exists(tilePath(root(), "tt", x, y, z)));
        }
    EXPECT_TRUE(QFile::exists(tilePath(root(), "kh", 100, 200, z + 1)));
}

TEST_F(DeletionFixture, GoogleOverlaysStayAtLevel19AndPhotoPointsAlways)
{
    const TileRect rect{5, 6, 2, 1};
    for (int z : {18, 19}) {
        for (int x = 5; x <= 6; ++x) {
            touch(tilePath(root(), "tt", x, 6, z));
            touch(tilePath(root(), "ph", x, 6, z));
            touch(tilePath(root(), "ph", x, 6, z, "xml"));
        }
    }
    TileCacheDeletion del(root(), nullptr);
    EXPECT_EQ(del.deleteArea(*areaKindByTag(1), {"tt"}, rect, 19), 0);
    EXPECT_TRUE(QFile::exists(tilePath(root(), "tt", 5, 6, 19)));
    EXPECT_EQ(del.deleteArea(*areaKindByTag(1), {"tt"}, rect, 18), 2);
    EXPECT_EQ(del.deleteArea(*areaKindByTag(1), {"ph"}, rect, 19), 2);
    EXPECT_FALSE(QFile::exists(tilePath(root(), "ph", 5, 6, 19)));
    EXPECT_TRUE(QFile::exists(tilePath(root(), "ph", 5, 6, 19, "xml")));
    EXPECT_TRUE(QFile::exists(tilePath(root(), "ph", 6, 6, 19, "xml")));
}

TEST_F(DeletionFixture, VectorFilesOfTag7AreDeleted)
{
    const TileRect rect{5, 6, 1, 1};
    touch(tilePath(root(), "w3", 5, 6, 10));
    touch(tilePath(root(), "os", 5, 6, 10));
    TileCacheDeletion del(root(), nullptr);
    EXPECT_EQ(del.deleteArea(*areaKindByTag(7), {"w3", "os"}, rect, 10), 2);
    EXPECT_FALSE(QFile::exists(tilePath(root(), "w3", 5, 6, 10)));
}

TEST_F(DeletionFixture, ClickedTileDeletesOneFilePerActiveLayerOnItsGrid)
{
    const int z = 17;
    Settings s;
    s.baseMapType = 1;  // Google satellite
    s.googleHybridLayer = true;
    s.wikimapiaVectorLayer = true;
    s.peopleVectorLayer = true;
    s.photoLayer = true;
    s.rasterLayer = true;
    s.yandexHybridLayer = false;
    const int x = 39616, ys = 20486, ye = 20544;
    const QStringList spherical = {"kh", "tt", "w3", "ph", "us", "y2", "os"};
    for (const QString& c : spherical)
        touch(tilePath(root(), c.toLatin1().constData(), x, ys, z));
    touch(tilePath(root(), "ph", x, ys, z, "xml"));
    touch(tilePath(root(), "y6", x, ye, z));
    touch(tilePath(root(), "y6", x, ys, z));  // the wrong grid's tile stays

    DecodedTileCache decoded;
    const QString kh = tilePath(root(), "kh", x, ys, z);
    ASSERT_EQ(decoded.load(kh).status, DecodedTileCache::Status::Decoded);

    TileCacheDeletion del(root(), &decoded);
    EXPECT_EQ(del.deleteClickedTile(s, kLon, kLat, z), 5);
    for (const char* gone : {"kh", "tt", "w3", "ph"})
        EXPECT_FALSE(QFile::exists(tilePath(root(), gone, x, ys, z))) << gone;
    EXPECT_FALSE(QFile::exists(tilePath(root(), "y6", x, ye, z)));
    EXPECT_TRUE(QFile::exists(tilePath(root(), "y6", x, ys, z)));
    for (const char* kept : {"us", "y2", "os"})
        EXPECT_TRUE(QFile::exists(tilePath(root(), kept, x, ys, z))) << kept;
    EXPECT_TRUE(QFile::exists(tilePath(root(), "ph", x, ys, z, "xml")));
    EXPECT_EQ(decoded.load(kh).status, DecodedTileCache::Status::Missing);
}

}  // namespace
