// The tile-cache overlays in the running program's map: the people's-map
// objects and the Wikimapia polygons read from fixture files of the cache,
// drawn in their layers, hinted under the mouse, a faulty file logged once,
// and the Wikimapia name search in its panel.
#include "app/map_wiring.h"
#include "app/overlay_wiring.h"
#include "app/startup.h"
#include "geo/windows/wiki_search_panel.h"
#include "map/projection.h"
#include "map/tile_cache.h"
#include "map/tile_sources.h"
#include "shell/app.h"
#include "shell/windows/tform1.h"
#include "tests/support/test_caps.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// Puts hand-made overlay files into a tile cache and checks what the program's map makes of them,
// by pixel colours, hover hints, log lines and the rows of a search panel. The fixture sets a 400
// by 300 view centred on 37.6, 55.7 at zoom 15 and turns screen points into coordinates, so
// objects land on pixels the test can read back. The drawing tests keep one order: refresh to set
// the view's origin, write the file, switch the layer on, refresh again. The search tests write
// into zoom folders and pump the event loop while the panel works.
bool write(const QString& path, const QByteArray& bytes)
{
    // Cache files lie several folders deep, and opening a file for writing does not create its
    // folders. A failure here shows up as a failed open below.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Fixed notation never yields an exponent, and nine decimals of a degree are about a tenth of a
// millimetre on the ground, far below one pixel at zoom 15, so rounding cannot move a point on the
// screen.
QByteArray num(double v) { return QByteArray::number(v, 'f', 9); }

class OverlayWiringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = dir.path() + QStringLiteral("/w3x/");
        ASSERT_TRUE(QDir().mkpath(root));
        ASSERT_TRUE(createCacheFolders(root));
        app.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log.txt")));
        app.settings.autoLoadTiles = false;
        app.settings.mapRasterCache = false;
        app.settings.baseMapType = 6;  // Yandex: the people's map lies on its grid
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
        // Holds on to the map wiring passed in here, so it is created after it and released before
        // it in TearDown.
        overlays = std::make_unique<OverlayWiring>(app, *form1, *wiring, root);
    }
    void TearDown() override
    {
        overlays.reset();
        wiring.reset();
    }

    // The lon/lat of the screen point (x, y) of the view.
    QByteArray at(int x, int y)
    {
        // Inverse projection of a world pixel, the view's origin plus the screen offset. The
        // origin must already be set by a refresh, and zoom and base map type must be those of the
        // later drawing, or the point lands elsewhere. The result is a JSON pair, longitude first.
        double lon = 0, lat = 0;
        calc_LonLat(wiring->map.screenOriginX() + x, wiring->map.screenOriginY() + y,
                    wiring->map.curZoom, app.settings.baseMapType, lon, lat);
        return "[" + num(lon) + "," + num(lat) + "]";
    }
    // The cache file of `code` for the tile under the view's centre.
    QString centreFile(const char* code)
    {
        const TileSource& s = *tileSourceByCode(QLatin1String(code));
        WorldPixel p;
        // Repeats the centre given in SetUp, so the two must change together. World pixels are cut
        // into tiles of 256: pixel 1000 lies in tile 3, as 1000 / 256 is 3.9 and the cast drops
        // the fraction. The grid depends on the base map type, so a test sets that before asking
        // for the path.
        calc_xy(37.6, 55.7, wiring->map.curZoom, app.settings.baseMapType, p);
        return tileCachePath(root, s, int(p.x / 256), int(p.y / 256), wiring->map.curZoom);
    }
    // The data goes in unquoted, as ready JSON, while the other values are quoted without escaping
    // and so must hold no quotes or backslashes. The closing comma lets objects be joined by plain
    // concatenation.
    static QByteArray object(const QByteArray& id, const QByteArray& category,
                             const QByteArray& title, const QByteArray& type,
                             const QByteArray& data)
    {
        return "{\"properties\":{\"id\":\"" + id + "\",\"categoryId\":\"" + category
               + "\",\"title\":\"" + title + "\",\"type\":\"" + type + "\",\"data\":" + data
               + "}},";
    }
    // Pixels of row y between x0 and x1 near white and near black.
    std::pair<int, int> whiteAndBlack(int y, int x0, int x1)
    {
        const QImage& img = wiring->map.image();
        int white = 0, black = 0;
        for (int x = x0; x <= x1; ++x) {
            const QColor c = img.pixelColor(x, y);
            // Each comparison adds 0 or 1, and both ends of the range count. Greys between the two
            // limits fall in neither sum, so blended edge pixels do not blur the result.
            white += c.red() > 180 && c.green() > 180 && c.blue() > 180;
            black += c.red() < 50 && c.green() < 50 && c.blue() < 50;
        }
        return {white, black};
    }

    // Declared first so that it is destroyed last; the log file and the cache lie inside it.
    QTemporaryDir dir;
    QString root;
    App app;
    TForm1* form1 = nullptr;
    std::unique_ptr<MapWiring> wiring;
    std::unique_ptr<OverlayWiring> overlays;
};

TEST_F(OverlayWiringTest, PeopleMapObjectsAreDrawnAndHintedUnlessTheRasterPeoplesMapIsOn)
{
    wiring->map.refresh_screen();  // the origin of the view
    // The railway runs along row 170 from x 100 to 300, the junction sits at (200, 60), and the
    // building covers x 120 to 180 and y 80 to 120. They are kept apart so that one probe meets
    // one object.
    ASSERT_TRUE(write(centreFile("y6"),
                      object("1", "railway", "Ветка", "polyline", "[" + at(100, 170) + "," + at(300, 170) + "]")
                          + object("2", "junction-roads", "", "point", "[" + at(200, 60) + "]")
                          + object("3", "building-residential", "", "polygon",
                                   "[" + at(120, 80) + "," + at(180, 80) + "," + at(180, 120) + ","
                                       + at(120, 120) + "]")));
    app.settings.peopleVectorLayer = true;
    wiring->map.refresh_screen();
    // Three, although the junction is not painted: the store counts the objects it holds for the
    // view, not those that leave a mark.
    EXPECT_EQ(overlays->store().visible(OverlayKind::People).size(), 3u);
    // Sampling from 110 to 290 stays ten pixels inside both ends of the line, clear of how its
    // caps are drawn.
    const auto [white, black] = whiteAndBlack(170, 110, 290);
    EXPECT_GT(white, 5) << "the railway's dashes";
    EXPECT_GT(black, 5) << "the railway's black stroke";
    // The junction point draws no marker.
    EXPECT_NE(wiring->map.image().pixelColor(200, 60), QColor(255, 160, 0));

    // The hover hint names the building by its category.
    EXPECT_TRUE(wiring->hints.hoverSearch(150, 80));
    ASSERT_FALSE(wiring->hints.hoverLines.empty());
    EXPECT_EQ(wiring->hints.hoverLines.back().text, QStringLiteral("Жилое здание"));

    // With the raster people's map on, nothing of it is drawn.
    for (bool* raster : {&app.settings.peopleMapLayer, &app.settings.peopleHybridLayer}) {
        *raster = true;
        wiring->map.refresh_screen();
        const auto [w, b] = whiteAndBlack(170, 110, 290);
        EXPECT_EQ(b, 0);
        *raster = false;
    }
}

TEST_F(OverlayWiringTest, AFileWithAMalformedCoordinateDrawsWhatCameBeforeAndIsLoggedOnce)
{
    wiring->map.refresh_screen();
    // The second object has x55 where a number belongs. The third is well formed but comes after
    // it, so a count of 1 below shows that reading stops at the fault and does not skip over it.
    ASSERT_TRUE(write(centreFile("y6"),
                      object("1", "railway", "Ветка", "polyline", "[" + at(100, 170) + "," + at(300, 170) + "]")
                          + object("2", "road", "Бад", "polyline", "[[37.6,x55],[37.7,55.8]]")
                          + object("3", "road", "После", "polyline", "[" + at(100, 50) + "," + at(300, 50) + "]")));
    app.settings.peopleVectorLayer = true;
    // Taken after the first refresh and before the layer is on, so the difference holds just what
    // reading this file logs.
    const int before = app.statusLog.lineCount();
    wiring->map.refresh_screen();
    EXPECT_FALSE(wiring->map.image().isNull());
    EXPECT_EQ(overlays->store().visible(OverlayKind::People).size(), 1u);
    EXPECT_GT(whiteAndBlack(170, 110, 290).second, 5);
    EXPECT_EQ(app.statusLog.lineCount(), before + 1);
    wiring->map.refresh_screen();
    wiring->map.refresh_screen();
    EXPECT_EQ(app.statusLog.lineCount(), before + 1) << "the same file is not logged again";
    // One parse over three refreshes: the partial result of a faulty file is kept too, which is
    // also why its message does not come back with each redraw.
    EXPECT_EQ(overlays->store().parses(), 1) << "the parsed file is kept";
}

// Builds one object in the cache's KML form: the name stands before the line break tag, the link
// follows, and each point gets a height of 0. Points are written as given, so a polygon's first
// corner is not repeated at the end. The link is the same for each placemark.
QByteArray placemark(const QByteArray& name, const QList<QByteArray>& lonLat)
{
    QByteArray out = "<Placemark>\n<description>\n<![CDATA[\n" + name
                     + "<br>\n<a href=\"http://wikimapia.org/77/\">x</a>\n]]></description>\n"
                       "<coordinates>\n";
    for (const QByteArray& v : lonLat)
        out += v + ",0\n";
    return out + "</coordinates>\n</Placemark>\n";
}

TEST_F(OverlayWiringTest, WikimapiaPolygonsAreHintedAndOpenTheirLinkTargets)
{
    // Set before the refresh and before any coordinate is computed, because both the points and
    // the tile path are projected with it.
    app.settings.baseMapType = 1;
    wiring->map.refresh_screen();
    // Strips the brackets, as KML wants a bare pair: "[37.6,55.7]" has 11 characters, and the 9
    // from index 1 are "37.6,55.7".
    auto ll = [&](int x, int y) { QByteArray a = at(x, y); return a.mid(1, a.size() - 2); };
    // The quotes in the name are escaped twice: &amp;quot; becomes &quot; and only then a quote
    // mark, so the plain quotes expected in the hint need both steps.
    ASSERT_TRUE(write(centreFile("w3"),
                      "<kml>\n" + placemark("Парк &amp;quot;Сокольники&amp;quot;",
                                            {ll(150, 100), ll(250, 100), ll(250, 200), ll(150, 200)})
                          + "</kml>\n"));
    // Drawn with the layer still off, to take the colours at the centre and on the upper edge of
    // the square as a reference.
    wiring->map.refresh_screen();
    const QColor insideBefore = wiring->map.image().pixelColor(200, 150);
    const QColor edgeBefore = wiring->map.image().pixelColor(200, 100);
    app.settings.wikimapiaVectorLayer = true;
    wiring->map.refresh_screen();
    ASSERT_EQ(overlays->store().visible(OverlayKind::Wiki).size(), 1u);
    // Translucent white inside, a white outline.
    const QColor inside = wiring->map.image().pixelColor(200, 150);
    // The limit of 40 separates fill from outline: with a red of 200 before, the inside must end
    // between 201 and 239 and the edge above 240. The edge check needs a background below 215 to
    // have room under 255.
    EXPECT_GT(inside.red(), insideBefore.red());
    EXPECT_LT(inside.red(), insideBefore.red() + 40);
    EXPECT_GT(wiring->map.image().pixelColor(200, 100).red(), edgeBefore.red() + 40);
    EXPECT_TRUE(wiring->hints.hoverSearch(200, 150));
    ASSERT_FALSE(wiring->hints.hoverLines.empty());
    EXPECT_EQ(wiring->hints.hoverLines.back().text, QStringLiteral("Парк \"Сокольники\""));
    ASSERT_EQ(wiring->objects.wikiPolygons.size(), 1u);
    EXPECT_EQ(wiring->objects.wikiPolygons[0].link, QStringLiteral("http://wikimapia.org/77/"));
}

class WikiSearchTest : public OverlayWiringTest {
protected:
    // The panel works through the event loop, so waiting means pumping it. The extra round after
    // the loop delivers what is still queued at the end of the search, such as late rows. False
    // means the time cap ran out.
    bool waitSearch(WikiSearchPanel* p)
    {
        const QDeadlineTimer deadline(testCapMs(kHangCapMs));
        while (p->searching() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents();
        return !p->searching();
    }
};

TEST_F(WikiSearchTest, SearchListsEachCachedZoomFindsAnyCaseAndAChoiceSwitchesTheZoom)
{
    WikiSearchPanel* p = overlays->searchPanel();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->lbCaption->text(), QStringLiteral("WikiMapia - поиск"));
    const QByteArray kml = "<kml>\n" + placemark("Музей кино", {"37.51,55.71", "37.52,55.71", "37.52,55.72"})
                           + placemark("Школа", {"37.41,55.61", "37.42,55.61"}) + "</kml>\n";
    // The same content lies in two zoom folders, so one matching name gives two rows, told apart
    // by the folder's number in brackets.
    ASSERT_TRUE(write(root + "cache/w3/12/x1y1.xml", kml));
    ASSERT_TRUE(write(root + "cache/w3/15/x9y9.xml", kml));
    // Upper case against "Музей" in the files: the match has to fold Cyrillic letters, not just
    // Latin ones.
    p->edSearchWiki->setText(QStringLiteral("МУЗЕЙ"));
    p->btSearchWiki->click();
    EXPECT_TRUE(p->btSearchWiki->isHidden());
    EXPECT_FALSE(p->pbWiki->isHidden());
    ASSERT_TRUE(waitSearch(p));
    EXPECT_FALSE(p->btSearchWiki->isHidden());
    EXPECT_TRUE(p->pbWiki->isHidden());
    ASSERT_EQ(p->lb->count(), 2);
    EXPECT_EQ(p->lb->item(0)->text(), QStringLiteral("(12) Музей кино"));
    EXPECT_EQ(p->lb->item(1)->text(), QStringLiteral("(15) Музей кино"));

    emit p->lb->itemClicked(p->lb->item(1));
    EXPECT_EQ(wiring->map.curZoom, 15);
    // The map goes to the placemark's first point, not to the mean of its three, which would be
    // about 37.5167, 55.7133.
    EXPECT_DOUBLE_EQ(wiring->map.curLon, 37.51);
    EXPECT_DOUBLE_EQ(wiring->map.curLat, 55.71);

    // An empty text lists every object.
    p->edSearchWiki->clear();
    p->btSearchWiki->click();
    ASSERT_TRUE(waitSearch(p));
    // Two files with two placemarks each. A count of 4 and not 6 also shows that a new search
    // replaces the rows of the one before.
    EXPECT_EQ(p->lb->count(), 4);
}

TEST_F(WikiSearchTest, CancellingASearchOverManyFilesEndsItAtOnce)
{
    const QByteArray kml = "<kml>\n" + placemark("Дом", {"37.51,55.71", "37.52,55.71"}) + "</kml>\n";
    // The search box stays empty, so each file would give a row and a search run to its end would
    // list 2000. That makes a lower count proof of an early stop.
    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE(write(root + QStringLiteral("cache/w3/14/x%1y1.xml").arg(i), kml));
    WikiSearchPanel* p = overlays->searchPanel();
    p->btSearchWiki->click();
    // One round of events lets the search get under way, so the cancel meets a running one,
    // perhaps with some rows already listed.
    QCoreApplication::processEvents();
    QElapsedTimer t;
    t.start();
    p->cancelSearch();
    EXPECT_LT(t.elapsed(), testCapMs(2000));
    // Checked without pumping events in between: the cancel itself must leave the panel idle and
    // its button back.
    EXPECT_FALSE(p->searching());
    EXPECT_FALSE(p->btSearchWiki->isHidden());
    const int listed = p->lb->count();
    QCoreApplication::processEvents();
    EXPECT_EQ(p->lb->count(), listed) << "nothing arrives after the cancel";
    EXPECT_LT(listed, 2000);
}

}  // namespace
}  // namespace corvane
