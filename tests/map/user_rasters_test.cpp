// The user rasters of a folder: their list, the outlines the window's checked
// and selected lines give, centring the view on one, and a run that cuts the
// checked ones, skipping a raster that no longer reads and stopping when the
// window goes.
#include "tests/map/mapview_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "map/ozi_map_file.h"
#include "map/projection.h"
#include "map/raster_cut_window.h"
#include "map/tile_cache.h"
#include "map/tile_names.h"
#include "map/user_rasters.h"

namespace corvane {
namespace CORVANE_TU {

// A picture of one colour with its calibration file over tile (x, y) of
// zoom z on the satellite grid.
void writeRaster(const QString& folder, const QString& name, QColor colour, int x, int y, int z)
{
    // The size of one tile, so that at its own zoom a raster covers exactly one tile.
    QImage img(256, 256, QImage::Format_RGB32);
    img.fill(colour);
    ASSERT_TRUE(img.save(folder + name + ".png", "PNG"));
    MapFileCorners c;
    // Only the file name fits: the folder in this path is not the one used here, and the picture
    // lies beside its calibration file.
    c.imageName = "C:\\scans\\" + name + ".png";
    c.width = c.height = 256;
    // Tile numbers become world pixels, 4000 * 256 = 1024000 for the near corner and 1024256 for
    // the far one. They are widened before the multiplication because 8388608 * 256 no longer fits
    // a 32-bit int.
    calc_LonLat(qint64(x) * 256, qint64(y) * 256, z, 1, c.lon1, c.lat1);
    calc_LonLat(qint64(x + 1) * 256, qint64(y + 1) * 256, z, 1, c.lon2, c.lat2);
    ASSERT_TRUE(writeMapFile(folder + name + ".map", c));
}

// Stands in for the window of a run and records each call in order, so a test can read afterwards
// what the user would have seen.
struct CutWindow : RasterCutWindow {
    QStringList lines;
    QStringList shown;
    std::vector<bool> running;
    std::vector<int> done;
    // Returned after each raster that was cut. False tells the run that the window is gone.
    bool stayOpen = true;
    const UserRasters* rasters = nullptr;
    bool outlineWhileCutting = false;

    void addLine(const QString& line) override { lines << line; }
    void setLastLine(const QString& line) override { lines.last() = line; }
    // The prefix keeps problem lines apart from progress lines in the shared list.
    void problem(const QString& line) override { lines << "problem " + line; }
    void cutRunning(bool on) override { running.push_back(on); }
    void showRaster(const QString& path) override { shown << QFileInfo(path).fileName(); }
    bool rasterCut(int line) override
    {
        // Once true it stays true. It has to be sampled here, during the run, because the outline
        // is cleared by the end.
        outlineWhileCutting = outlineWhileCutting || (rasters && rasters->outlines().current.usable());
        done.push_back(line);
        return stayOpen;
    }
};

class UserRastersTest : public test::MapViewFixture {
protected:
    UserRastersTest()
    {
        settings.baseMapType = 1;
        EXPECT_TRUE(createCacheFolders(root));
        folder = root + "maps/";
        QDir().mkpath(folder);
    }
    QString usTile(int x, int y, int z) const
    {
        return tileCachePath(root, QStringLiteral("us"), z, GetBlockName(x, y, z), QStringLiteral("png"));
    }
    RasterCutOptions options() const
    {
        RasterCutOptions o;
        o.root = root;
        // A single zoom, the one the rasters were made for, so each raster should yield one known
        // tile file.
        o.zoomFrom = o.zoomTo = 13;
        o.baseMapType = 1;
        return o;
    }

    QString folder;
    // Initialised right after the base class, so the fixture must have created the renderer in its
    // constructor and not in SetUp.
    UserRasters rasters{*renderer};
};

TEST_F(UserRastersTest, OutlinesFollowTheCheckedAndSelectedLinesAndLookCentresTheView)
{
    writeRaster(folder, "a", Qt::red, 4000, 2600, 13);
    writeRaster(folder, "b", Qt::blue, 4010, 2610, 13);
    writeRaster(folder, "c", Qt::green, 4020, 2620, 13);
    QStringList problems;
    ASSERT_TRUE(rasters.loadFolder(folder, 1, &problems));
    ASSERT_EQ(rasters.entries().size(), 3u);
    EXPECT_TRUE(problems.isEmpty());

    // The selected line counts among the checked ones only; lines beyond
    // the list are left out.
    rasters.showOutlines(true, {0, 2, 7}, 2);
    // Kept as a reference across the later calls, which must change the same object for the checks
    // below to see it.
    const RasterOutlines& o = rasters.outlines();
    EXPECT_TRUE(o.show);
    ASSERT_EQ(o.checked.size(), 2u);
    EXPECT_EQ(o.checked[1].lon, rasters.entries()[2].map.lon);
    EXPECT_EQ(o.selected, 1);
    rasters.showOutlines(true, {0, 2}, 1);
    EXPECT_EQ(o.selected, -1) << "a selected line that is not checked has no outline";
    rasters.showOutlines(false, {}, -1);
    EXPECT_FALSE(o.show);
    EXPECT_TRUE(o.checked.empty());

    ASSERT_TRUE(rasters.centreOn(1));
    const crd_map& m = rasters.entries()[1].map;
    EXPECT_DOUBLE_EQ(renderer->curLon, (m.lon[0] + m.lon[2]) / 2);
    EXPECT_DOUBLE_EQ(renderer->curLat, (m.lat[0] + m.lat[2]) / 2);
    for (int line : {-1, 3}) {
        // A mark that must survive: a line just outside 0 to 2 may not move the view.
        renderer->curLon = 1;
        EXPECT_FALSE(rasters.centreOn(line)) << line;
        EXPECT_EQ(renderer->curLon, 1) << line;
    }
}

TEST_F(UserRastersTest, ARunSkipsAnUnreadableRasterAndEndsWhenTheWindowGoes)
{
    writeRaster(folder, "a", Qt::red, 4000, 2600, 13);
    writeRaster(folder, "b", Qt::green, 4002, 2600, 13);
    writeRaster(folder, "c", Qt::blue, 4004, 2600, 13);
    ASSERT_TRUE(rasters.loadFolder(folder, 1, nullptr));
    ASSERT_EQ(rasters.entries().size(), 3u);
    // The first calibration file goes bad after it was listed.
    QFile bad(folder + "a.map");
    // The entries still hold the old calibration, so the problem line expected below appears only
    // if the run reads the file again.
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bad.write("garbage\r\n");
    bad.close();

    CutWindow window;
    window.rasters = &rasters;
    window.stayOpen = false;  // the window goes after the first raster cut
    rasters.cut({0, 1, 2}, options(), window);

    // The end is reported once even though the run was cut short.
    EXPECT_EQ(window.running, (std::vector<bool>{true, false}));
    ASSERT_GE(window.lines.size(), 3);
    EXPECT_EQ(window.lines[0], QStringLiteral("Обработка файла растра \"a.map\". Файл №1из3"));
    EXPECT_EQ(window.lines[1],
              QStringLiteral("problem Файл привязки \"a.map\" не прочитан: растр пропущен"));
    EXPECT_EQ(window.lines[2], QStringLiteral("Обработка файла растра \"b.map\". Файл №2из3"));
    EXPECT_EQ(window.shown, QStringList{"b.map"});
    EXPECT_TRUE(window.outlineWhileCutting) << "the raster being cut is outlined";
    EXPECT_EQ(window.done, std::vector<int>{1});
    EXPECT_FALSE(QFile::exists(usTile(4000, 2600, 13)));
    EXPECT_TRUE(QFile::exists(usTile(4002, 2600, 13)));
    EXPECT_FALSE(QFile::exists(usTile(4004, 2600, 13))) << "the run ended with the window";
    EXPECT_EQ(rasters.running(), nullptr);
    EXPECT_FALSE(rasters.outlines().current.usable());
}

TEST_F(UserRastersTest, ANewFolderIsNotReadWhileARunGoesOn)
{
    writeRaster(folder, "a", Qt::red, 4000, 2600, 13);
    ASSERT_TRUE(rasters.loadFolder(folder, 1, nullptr));
    struct Reloading : CutWindow {
        UserRasters* owner = nullptr;
        QString other;
        // Starts as true so that only a refused load can turn it to false.
        bool reloaded = true;
        void cutRunning(bool on) override
        {
            if (on)
                reloaded = owner->loadFolder(other, 1, nullptr);
        }
    } window;
    window.owner = &rasters;
    // The rasters are in the maps folder below, so loading the root gives an empty list. That
    // makes a load that went through during the run easy to tell from a refused one.
    window.other = root;
    rasters.cut({0}, options(), window);
    EXPECT_FALSE(window.reloaded);
    EXPECT_EQ(rasters.folder(), folder);
    EXPECT_EQ(rasters.entries().size(), 1u);
    EXPECT_TRUE(QFile::exists(usTile(4000, 2600, 13)));
    EXPECT_TRUE(rasters.loadFolder(root, 1, nullptr)) << "after the run it is";
    EXPECT_TRUE(rasters.entries().empty());
}

}  // namespace CORVANE_TU
}  // namespace corvane
