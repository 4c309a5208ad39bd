// The photo overlay in the running program's map: the photo lists of two
// cached tiles read at the redraw (a photo both list is one point), the
// markers drawn, a click between two markers 5 px apart opening the viewer
// with both, and the main window's btSearch opening the place search.
#include "app/map_wiring.h"
#include "app/photo_wiring.h"
#include "app/place_search_wiring.h"
#include "app/startup.h"
#include "geo/windows/tfmpano.h"
#include "geo/windows/tfmsearch.h"
#include "map/projection.h"
#include "map/tile_cache.h"
#include "map/tile_sources.h"
#include "shell/app.h"
#include "shell/windows/tform1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

bool write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

class PhotoWiringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = dir.path() + QStringLiteral("/ph/");
        ASSERT_TRUE(QDir().mkpath(root));
        ASSERT_TRUE(createCacheFolders(root));
        app.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log.txt")));
        app.settings.autoLoadTiles = false;
        app.settings.mapRasterCache = false;
        app.settings.photoLayer = true;
        createAllWindows(app, {});
        form1 = app.window<TForm1>(u"Form1");
        ASSERT_NE(form1, nullptr);
        app.session.formsCreated = true;
        app.session.busy = false;
        wiring = std::make_unique<MapWiring>(app, *form1, root);
        wiring->map.curLon = 37.6;
        wiring->map.curLat = 55.7;
        wiring->map.curZoom = 15;
        wiring->map.setViewSize(QSize(400, 300));
        photos = std::make_unique<PhotoWiring>(app, *wiring);
    }
    void TearDown() override
    {
        photos.reset();
        wiring.reset();
    }
    // The lon/lat a quarter pixel inside the view's pixel (x, y).
    void lonLat(int x, int y, double& lon, double& lat)
    {
        calc_LonLat(4 * (wiring->map.screenOriginX() + x) + 1, 4 * (wiring->map.screenOriginY() + y) + 1,
                    wiring->map.curZoom + 2, app.settings.baseMapType, lon, lat);
    }
    // A placemark at the screen point (x, y).
    QByteArray placemark(const QByteArray& name, int x, int y)
    {
        double lon = 0, lat = 0;
        lonLat(x, y, lon, lat);
        return "<Placemark>\n<name>" + name + "</name>\n<Snippet>by " + name
               + "</Snippet>\n<description><![CDATA[\n<p>" + name + " page</p>\n]]>\n</description>\n"
                 "<Point><coordinates>"
               + QByteArray::number(lon, 'f', 9) + "," + QByteArray::number(lat, 'f', 9)
               + ",0</coordinates></Point>\n</Placemark>\n";
    }
    // The photo list of the tile under the view's pixel (x, y).
    QString photoFile(int x, int y)
    {
        const TileSource& s = *tileSourceByCode(QLatin1String("ph"));
        return tileCachePath(root, s, int((wiring->map.screenOriginX() + x) / 256),
                             int((wiring->map.screenOriginY() + y) / 256), wiring->map.curZoom,
                             QLatin1String(kPhotoPointsExtension));
    }

    QTemporaryDir dir;
    QString root;
    App app;
    TForm1* form1 = nullptr;
    std::unique_ptr<MapWiring> wiring;
    std::unique_ptr<PhotoWiring> photos;
};

TEST_F(PhotoWiringTest, TilePhotosAreDrawnOnceAndAClickBetweenTwoOpensTheViewerWithBoth)
{
    wiring->map.refresh_screen();  // the view's origin
    const QByteArray a = placemark("Alpha", 200, 150);
    const QByteArray b = placemark("Beta", 205, 150);
    // The view is wider than a tile: its left or right edge lies in another tile.
    const QString centre = photoFile(200, 150);
    const QString other = photoFile(0, 150) != centre ? photoFile(0, 150) : photoFile(399, 150);
    ASSERT_NE(other, centre);
    ASSERT_TRUE(write(centre, "<kml>\n" + a + b + "</kml>\n"));
    ASSERT_TRUE(write(other, "<kml>\n" + a + placemark("Far", 60, 40) + "</kml>\n"));
    wiring->map.refresh_screen();
    ASSERT_EQ(photos->store().size(), 3) << "Alpha is listed by both tiles and kept once";
    EXPECT_EQ(wiring->hints.sources.photoPoints.size(), 3);
    // The marker: 8 x 8, centred on the point.
    const QImage& img = wiring->map.image();
    EXPECT_EQ(img.pixelColor(60, 40), QColor(30, 110, 230));
    EXPECT_EQ(img.pixelColor(57, 37), QColor(30, 110, 230));
    EXPECT_EQ(img.pixelColor(56, 36), QColor(255, 255, 255));
    EXPECT_EQ(img.pixelColor(63, 43), QColor(255, 255, 255));

    double lon = 0, lat = 0;
    lonLat(202, 150, lon, lat);
    wiring->hints.ImageClick(lon, lat);
    auto* viewer = app.window<TfmPano>(u"fmPano");
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(viewer->windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_EQ(viewer->lb->count(), 2);
    EXPECT_EQ(viewer->lb->item(0)->text(), QStringLiteral("Alpha (by Alpha)"));
    EXPECT_EQ(viewer->lb->item(1)->text(), QStringLiteral("Beta (by Beta)"));
    EXPECT_EQ(viewer->lb->currentRow(), 0);
    viewer->close();

    // Far from every photo: the viewer is not opened.
    lonLat(350, 250, lon, lat);
    wiring->hints.ImageClick(lon, lat);
    EXPECT_FALSE(viewer->isVisible());

    // With the layer off the list is empty at the next redraw.
    app.settings.photoLayer = false;
    wiring->map.refresh_screen();
    EXPECT_EQ(photos->store().size(), 0);
}

TEST_F(PhotoWiringTest, TheSearchButtonOpensThePlaceSearchThatMovesTheMap)
{
    PlaceSearchWiring search(app, *form1, *wiring);
    auto* button = form1->findChild<QToolButton*>(QStringLiteral("btSearch"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Поиск географических объектов в Интернет"));
    button->click();
    auto* window = app.window<TfmSearch>(u"fmSearch");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    search.centreOn(30.5, 50.25);
    EXPECT_DOUBLE_EQ(wiring->map.curLon, 30.5);
    EXPECT_DOUBLE_EQ(wiring->map.curLat, 50.25);
    window->close();
}

}  // namespace
}  // namespace corvane
