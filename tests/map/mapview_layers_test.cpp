// The drawing layers of the other subsystems: their fixed order, the
// switches that leave some out, the origin they are given, and the wiring
// to the program's seams.
#include "tests/map/mapview_fixture.h"

#include <stdexcept>
#include <vector>

#include "map/layer_hooks.h"
#include "shell/seams.h"

using namespace corvane;
using corvane::test::MapViewFixture;

namespace {

// Registers every slot with a recorder.
struct Recorder {
    QStringList calls;
    std::vector<LayerCanvas> canvases;  // the painter reference is not used afterwards
    void attach(LayerHooks& hooks)
    {
        for (int k = 0; k < int(MapLayer::Count); ++k) {
            const MapLayer layer = MapLayer(k);
            hooks.set(layer, [this, layer](const LayerCanvas& c) {
                calls << mapLayerName(layer);
                canvases.push_back(c);
            });
        }
    }
};

}  // namespace

class MapViewLayers : public MapViewFixture {};

TEST_F(MapViewLayers, ScreenLayersRunInTheirFixedOrder)
{
    struct Case {
        bool wiki3, yandex6, vector, allObjects;
        QStringList expected;
    };
    const QStringList tail = {"refresh_bookmarks", "refresh_pano",   "refresh_select",
                              "refresh_select2",   "refresh_select3", "refresh_select4",
                              "refresh_ruler",     "refresh_objects_halvorn",
                              "refresh_charges",   "player_marker"};
    const QStringList track = {"refresh_groute", "refresh_stop", "refresh_p", "refresh_car"};
    const QStringList vector = {"refresh_grObjects", "refresh_primitives", "refresh_temp_figure"};
    const Case cases[] = {
        {true, true, true, false,
         QStringList{"refresh_hints", "refresh_wiki3", "refresh_yandex6", "refresh_lines"} + vector
             + track + tail + QStringList{"refresh_center"}},
        {false, false, false, false,
         QStringList{"refresh_hints", "refresh_lines"} + track + tail + QStringList{"refresh_center"}},
        {false, false, true, true,
         QStringList{"refresh_hints", "refresh_lines"} + vector + tail
             + QStringList{"refresh_all", "refresh_center"}},
    };
    for (const Case& c : cases) {
        settings.wikimapiaVectorLayer = c.wiki3;
        settings.peopleVectorLayer = c.yandex6;
        settings.showVectorMaps = c.vector;
        settings.allObjectsMode = c.allObjects;
        Recorder rec;
        rec.attach(renderer->layers);
        renderer->refresh_screen();
        EXPECT_EQ(rec.calls, c.expected);
    }
}

TEST_F(MapViewLayers, LayersGetTheOriginTheirRectangleAndFlag)
{
    settings.showVectorMaps = true;
    Recorder rec;
    rec.attach(renderer->layers);
    renderer->refresh_screen();
    for (const LayerCanvas& c : rec.canvases) {
        EXPECT_EQ(c.originX, 112);
        EXPECT_EQ(c.originY, 212);
        EXPECT_FALSE(c.prerender);
    }
    const int grObjects = rec.calls.indexOf("refresh_grObjects");
    const int car = rec.calls.indexOf("refresh_car");
    ASSERT_GE(grObjects, 0);
    ASSERT_GE(car, 0);
    EXPECT_EQ(rec.canvases[grObjects].area, QRect(0, 0, 800, 600));
    EXPECT_EQ(rec.canvases[grObjects].flag, 0);
    EXPECT_EQ(rec.canvases[car].flag, 1);
}

TEST_F(MapViewLayers, ALayerDrawsAtItsWorldPixelMinusTheOrigin)
{
    // World pixel (600, 400) at zoom 3.
    renderer->layers.set(MapLayer::Bookmarks, [](const LayerCanvas& c) {
        c.canvas.fillRect(QRect(int(600 - c.originX), int(400 - c.originY), 3, 3), Qt::magenta);
    });
    renderer->refresh_screen();
    EXPECT_EQ(renderer->image().pixel(600 - 112 + 1, 400 - 212 + 1), QColor(Qt::magenta).rgb());
    // In the off-screen picture too (it is copied after the layers).
    const QPoint at = renderer->geometry().visibleInBig();
    EXPECT_EQ(renderer->bigBitmap().pixel(at + QPoint(489, 189)), QColor(Qt::magenta).rgb());
}

TEST_F(MapViewLayers, CentreMarkerAndAllVehiclesAreNotInTheOffScreenPicture)
{
    settings.allObjectsMode = true;
    auto dot = [](QColor colour) {
        return [colour](const LayerCanvas& c) { c.canvas.fillRect(QRect(10, 10, 2, 2), colour); };
    };
    renderer->layers.set(MapLayer::AllObjects, dot(Qt::cyan));
    renderer->refresh_screen();
    EXPECT_EQ(renderer->image().pixel(10, 10), QColor(Qt::cyan).rgb());
    const QPoint at = renderer->geometry().visibleInBig();
    EXPECT_NE(renderer->bigBitmap().pixel(at + QPoint(10, 10)), QColor(Qt::cyan).rgb());
}

TEST_F(MapViewLayers, AFailingLayerIsReportedAndTheOthersStillDraw)
{
    QStringList failures;
    QStringList calls;
    renderer->layers.failed = [&](const QString& layer, const QString& message) {
        failures << layer + ": " + message;
    };
    renderer->layers.set(MapLayer::Lines, [](const LayerCanvas&) { throw std::runtime_error("boom"); });
    renderer->layers.set(MapLayer::Ruler, [&](const LayerCanvas&) { calls << "ruler"; });
    renderer->refresh_screen();
    EXPECT_EQ(failures, QStringList({"refresh_lines: boom"}));
    EXPECT_EQ(calls, QStringList({"ruler"}));
    EXPECT_EQ(renderer->redrawCount(), 1);
}

TEST_F(MapViewLayers, APainterStateLeftBehindByALayerDoesNotLeak)
{
    renderer->layers.set(MapLayer::Lines, [](const LayerCanvas& c) {
        c.canvas.setCompositionMode(QPainter::CompositionMode_Clear);
        c.canvas.translate(1000, 1000);
    });
    renderer->layers.set(MapLayer::Ruler, [](const LayerCanvas& c) {
        c.canvas.fillRect(QRect(20, 20, 2, 2), Qt::yellow);
    });
    renderer->refresh_screen();
    EXPECT_EQ(renderer->image().pixel(20, 20), QColor(Qt::yellow).rgb());
}

TEST_F(MapViewLayers, SeamsReachTheRegistryAndTheRendererFillsTheMapSeams)
{
    Seams seams;
    renderer->connectSeams(seams);
    QStringList calls;
    seams.geo.refresh_lines.set([&](QPainter&, int ox, int oy) {
        calls << QStringLiteral("lines %1 %2").arg(ox).arg(oy);
    });
    seams.monitor.refresh_car.set([&](QPainter&, int, int, int flag) {
        calls << QStringLiteral("car %1").arg(flag);
    });
    seams.geo.refresh_grObjects.set([&](QPainter&, int, int, int l, int t, int w, int h, int flag) {
        calls << QStringLiteral("gr %1 %2 %3 %4 %5").arg(l).arg(t).arg(w).arg(h).arg(flag);
    });
    settings.showVectorMaps = true;
    seams.map.refresh_screen();  // through the seam
    EXPECT_EQ(calls, QStringList({"lines 112 212", "gr 0 0 800 600 0", "car 1"}));
    EXPECT_EQ(renderer->redrawCount(), 1);
    renderer->Timer1Timer();
    EXPECT_EQ(renderer->redrawCount(), 2);
}

TEST(LayerHooksOrder, PrerenderLeavesOutHintsPeoplesMapAndPlayer)
{
    LayerHooks hooks;
    LayerSwitches on;
    on.wiki3 = on.yandex6 = on.vector = true;
    QStringList names;
    for (MapLayer l : hooks.prerenderOrder(on))
        names << mapLayerName(l);
    EXPECT_EQ(names, QStringList({"refresh_wiki3", "refresh_lines", "refresh_grObjects",
                                  "refresh_primitives", "refresh_temp_figure", "refresh_groute",
                                  "refresh_stop", "refresh_p", "refresh_car", "refresh_bookmarks",
                                  "refresh_pano", "refresh_select", "refresh_select2",
                                  "refresh_select3", "refresh_select4", "refresh_ruler",
                                  "refresh_objects_halvorn", "refresh_charges"}));
    on.allObjectsMode = true;
    names.clear();
    for (MapLayer l : hooks.prerenderOrder(on))
        names << mapLayerName(l);
    EXPECT_TRUE(names.contains("refresh_all"));
    EXPECT_FALSE(names.contains("refresh_car"));
    EXPECT_LT(names.indexOf("refresh_temp_figure"), names.indexOf("refresh_all"));
    EXPECT_LT(names.indexOf("refresh_all"), names.indexOf("refresh_bookmarks"));
}
