// The layers drawn over the map tiles: their fixed order, the switches that
// leave some out, the origin they are given, registration and failures.
#include "tests/map/mapview_fixture.h"
#include "tests/map/test_layer.h"

#include <memory>
#include <stdexcept>
#include <vector>

#include "map/map_drawing.h"
#include "map/map_layers.h"
#include "shell/seams.h"

using namespace corvane;
using corvane::test::FnLayer;
using corvane::test::MapViewFixture;

namespace CORVANE_TU {

// One run of a layer, copied out of the canvas by value so that it can still be checked after the
// redraw has returned. The slot is kept as its name, which makes a failed comparison of lists
// readable.
struct Call {
    QString slot;
    qint64 originX = 0;
    qint64 originY = 0;
    QRect area;
    QPoint visiblePart;
    bool prerender = false;
};

// A layer in every slot, each recording its calls.
struct Recorder {
    // In run order, since each layer appends here at the moment it is drawn.
    std::vector<Call> calls;
    // Owns the layers, while the registry is only handed references to them. When a Recorder goes
    // out of scope its layers are destroyed and so leave the registry.
    std::vector<std::unique_ptr<FnLayer>> layers;
    void attach(MapLayers& registry)
    {
        // Registered backwards: the order comes from the slots.
        for (int k = int(LayerSlot::Count) - 1; k >= 0; --k) {
            const LayerSlot slot = LayerSlot(k);
            // The callback holds this Recorder's address, so a Recorder must stay where it is once
            // attached; a copied or moved one would leave the layers writing to the old place.
            layers.push_back(std::make_unique<FnLayer>(slot, [this, slot](const LayerCanvas& c) {
                calls.push_back({layerSlotName(slot), c.originX, c.originY, c.area, c.visiblePart,
                                 c.prerender});
            }));
            registry.add(*layers.back());
        }
    }
    QStringList names() const
    {
        QStringList n;
        for (const Call& c : calls)
            n << c.slot;
        return n;
    }
    // Gives the first run recorded for the slot, or null when that slot was not drawn. The pointer
    // goes into the calls vector, so a further redraw may leave it dangling.
    const Call* find(const QString& slot) const
    {
        for (const Call& c : calls)
            if (c.slot == slot)
                return &c;
        return nullptr;
    }
};

class MapViewLayers : public MapViewFixture {};

TEST_F(MapViewLayers, ScreenLayersRunInTheirFixedOrder)
{
    struct Case {
        bool wiki3, yandex6, vector, allObjects;
        QStringList expected;
    };
    // Expected in all three cases, since none of these slots hangs on the switches varied here.
    const QStringList tail = {"refresh_bookmarks", "refresh_pano",   "refresh_select",
                              "refresh_select2",   "refresh_select3", "refresh_select4",
                              "refresh_ruler",     "refresh_objects_halvorn",
                              "refresh_charges",   "player_marker"};
    // Left out in all-vehicles mode, where refresh_all stands in for them. On screen refresh_all
    // does not take their place in the order: it comes after the whole tail, just before the
    // centre marker.
    const QStringList track = {"refresh_groute", "refresh_stop", "refresh_p", "refresh_car"};
    const QStringList vector = {"refresh_grObjects", "refresh_primitives", "refresh_temp_figure"};
    const Case cases[] = {
        {true, true, true, false,
         QStringList{"refresh_hints", "refresh_wiki3", "refresh_yandex6", "refresh_lines"} + vector
             + track + tail + QStringList{"refresh_center"}},
        // The figure being drawn in the editor shows with the switch off too.
        {false, false, false, false,
         QStringList{"refresh_hints", "refresh_lines", "refresh_temp_figure"} + track + tail
             + QStringList{"refresh_center"}},
        {false, false, true, true,
         QStringList{"refresh_hints", "refresh_lines"} + vector + tail
             + QStringList{"refresh_all", "refresh_center"}},
    };
    for (const Case& c : cases) {
        // The settings are turned into the layer switches during the redraw, so they have to be
        // set before refresh_screen. The first one governs refresh_wiki3 and the second
        // refresh_yandex6.
        settings.wikimapiaVectorLayer = c.wiki3;
        settings.peopleVectorLayer = c.yandex6;
        settings.showVectorMaps = c.vector;
        settings.allObjectsMode = c.allObjects;
        // A new Recorder for each case: the previous one took its layers out of the registry when
        // it was destroyed, so no slot is drawn twice and no names carry over.
        Recorder rec;
        rec.attach(renderer->layers);
        renderer->refresh_screen();
        EXPECT_EQ(rec.names(), c.expected);
    }
}

TEST_F(MapViewLayers, LayersGetTheOriginAndTheirCanvas)
{
    settings.showVectorMaps = true;
    Recorder rec;
    rec.attach(renderer->layers);
    renderer->refresh_screen();
    // Without this an empty record would let the loop below pass without checking anything.
    ASSERT_FALSE(rec.calls.empty());
    for (const Call& c : rec.calls) {
        // The origin is the world pixel at the view's top left corner. The 800 x 600 view is
        // centred on world pixel (512, 512), the middle of the 1024-pixel world at zoom 3, which
        // gives 512 - 400 = 112 and 512 - 300 = 212.
        EXPECT_EQ(c.originX, 112);
        EXPECT_EQ(c.originY, 212);
        EXPECT_FALSE(c.prerender);
        EXPECT_EQ(c.area, QRect(0, 0, 800, 600));
        EXPECT_EQ(c.visiblePart, QPoint(0, 0));
    }
    // One slot that needs the vector switch and one that needs all-vehicles mode off, so the
    // values above are known to have been checked for both groups.
    EXPECT_NE(rec.find("refresh_grObjects"), nullptr);
    EXPECT_NE(rec.find("refresh_car"), nullptr);
}

TEST_F(MapViewLayers, ALayerDrawsAtItsWorldPixelMinusTheOrigin)
{
    // World pixel (600, 400) at zoom 3.
    FnLayer bookmarks(LayerSlot::Bookmarks, [](const LayerCanvas& c) {
        c.painter.fillRect(QRect(int(600 - c.originX), int(400 - c.originY), 3, 3), Qt::magenta);
    });
    renderer->layers.add(bookmarks);
    renderer->refresh_screen();
    // The square's corner lands at (600 - 112, 400 - 212) = (488, 188). The extra 1 samples the
    // middle of the 3 x 3 square, so the check does not rest on an edge pixel.
    EXPECT_EQ(renderer->image().pixel(600 - 112 + 1, 400 - 212 + 1), QColor(Qt::magenta).rgb());
    // In the off-screen picture too (it is copied after the layers).
    const QPoint at = renderer->geometry().visibleInBig();
    // The same screen pixel, (489, 189), shifted by the place where the visible part begins inside
    // the larger picture.
    EXPECT_EQ(renderer->bigBitmap().pixel(at + QPoint(489, 189)), QColor(Qt::magenta).rgb());
}

TEST_F(MapViewLayers, CentreMarkerAndAllVehiclesAreNotInTheOffScreenPicture)
{
    // The AllObjects slot is drawn only in this mode; without it the cyan dot would be missing
    // from the screen as well.
    settings.allObjectsMode = true;
    auto dot = [](QColor colour) {
        return [colour](const LayerCanvas& c) { c.painter.fillRect(QRect(10, 10, 2, 2), colour); };
    };
    FnLayer all(LayerSlot::AllObjects, dot(Qt::cyan));
    FnLayer centre(LayerSlot::Center, [](const LayerCanvas& c) {
        c.painter.fillRect(QRect(30, 30, 2, 2), Qt::yellow);
    });
    renderer->layers.add(all);
    renderer->layers.add(centre);
    renderer->refresh_screen();
    EXPECT_EQ(renderer->image().pixel(10, 10), QColor(Qt::cyan).rgb());
    EXPECT_EQ(renderer->image().pixel(30, 30), QColor(Qt::yellow).rgb());
    const QPoint at = renderer->geometry().visibleInBig();
    // These two slots are drawn after the visible part has been copied out of the off-screen
    // picture, so their dots exist on the screen image alone. The points are the exact
    // counterparts of the two screen pixels checked above.
    EXPECT_NE(renderer->bigBitmap().pixel(at + QPoint(10, 10)), QColor(Qt::cyan).rgb());
    EXPECT_NE(renderer->bigBitmap().pixel(at + QPoint(30, 30)), QColor(Qt::yellow).rgb());
}

TEST_F(MapViewLayers, TheOffScreenPictureFollowsEachRedrawWhetherReadOrNot)
{
    // The light-blue surroundings are filled in only when read: reading
    // them between two redraws, or not, gives the same picture, for a
    // redraw of the same view and for one of a moved view.
    QColor colour = Qt::magenta;
    // The colour is captured by reference, so changing the variable between redraws changes what
    // the next one paints. Magenta left in the off-screen picture would then show that it had kept
    // the first redraw.
    FnLayer mark(LayerSlot::Bookmarks, [&colour](const LayerCanvas& c) {
        c.painter.fillRect(QRect(int(600 - c.originX), int(400 - c.originY), 3, 3), colour);
    });
    renderer->layers.add(mark);
    struct Case {
        const char* name;
        bool readBetween;
        double secondLon;
    };
    for (const Case& k : {Case{"same view, read", true, 0.0}, Case{"same view, not read", false, 0.0},
                          Case{"moved view, read", true, 10.0}, Case{"moved view, not read", false, 10.0}}) {
        SCOPED_TRACE(k.name);
        // The same renderer serves all four cases, so the longitude left by a moved-view case has
        // to be put back first.
        renderer->curLon = 0;
        colour = Qt::magenta;
        renderer->refresh_screen();
        // Taken before the off-screen picture is read, and compared again after the read, to show
        // that filling in the surroundings does not shift the source rectangle.
        const QRect zoomFirst = renderer->zoomSourceRect(1.4);
        if (k.readBetween) {
            ASSERT_EQ(renderer->bigBitmap().size(), QSize(3072, 3072));
            EXPECT_EQ(renderer->zoomSourceRect(1.4), zoomFirst);
        }
        renderer->curLon = k.secondLon;
        colour = Qt::cyan;
        renderer->refresh_screen();
        const QRect zoomSecond = renderer->zoomSourceRect(1.4);
        const QImage& big = renderer->bigBitmap();
        ASSERT_EQ(big.size(), QSize(3072, 3072));
        EXPECT_EQ(renderer->zoomSourceRect(1.4), zoomSecond);
        const ViewGeometry& g = renderer->geometry();
        const QPoint at = g.visibleInBig();
        // Worked out from the current geometry because the moved view has another origin: 10
        // degrees of the 1024-pixel world is about 28 pixels, so the mark sits that much further
        // left than at longitude 0.
        const QPoint markOnScreen(int(600 - g.screenOriginX) + 1, int(400 - g.screenOriginY) + 1);
        // Outside the view the pixel comparison below would say nothing about the layer, so the
        // mark must still be visible after the move.
        ASSERT_TRUE(QRect(QPoint(0, 0), renderer->viewSize()).contains(markOnScreen));
        EXPECT_EQ(big.pixel(at + markOnScreen), QColor(Qt::cyan).rgb());
        // The first and last pixels of the 800 x 600 view and its middle: an offset of even one
        // pixel would push a corner into the surroundings.
        for (QPoint p : {QPoint(0, 0), QPoint(799, 599), QPoint(400, 300)})
            EXPECT_EQ(big.pixel(at + p), renderer->image().pixel(p));
        // Near two opposite corners of the 3072-pixel picture, well away from the visible part,
        // where only the placeholder fill is expected.
        EXPECT_EQ(big.pixel(10, 10), colourFromBgr(kPlaceholderLightBgr).rgb());
        EXPECT_EQ(big.pixel(3000, 3000), colourFromBgr(kPlaceholderLightBgr).rgb());
    }
}

TEST_F(MapViewLayers, AFailingLayerIsReportedAndTheOthersStillDraw)
{
    QStringList failures;
    QStringList calls;
    // The signal carries the slot's name and the exception's text, which the redraw catches
    // instead of letting it out of refresh_screen.
    QObject::connect(renderer.get(), &MapRenderer::layerFailed,
                     [&](const QString& layer, const QString& message) {
                         failures << layer + ": " + message;
                     });
    // Lines comes before Ruler in the fixed order, so the ruler can run only if the redraw goes on
    // past the exception. Both layers are declared after the lists they write to, directly or
    // through the signal, and so are destroyed and unregistered before them.
    FnLayer lines(LayerSlot::Lines, [](const LayerCanvas&) { throw std::runtime_error("boom"); });
    FnLayer ruler(LayerSlot::Ruler, [&](const LayerCanvas&) { calls << "ruler"; });
    renderer->layers.add(lines);
    renderer->layers.add(ruler);
    renderer->refresh_screen();
    EXPECT_EQ(failures, QStringList({"refresh_lines: boom"}));
    EXPECT_EQ(calls, QStringList({"ruler"}));
    // A redraw with a failed layer still finishes and is counted.
    EXPECT_EQ(renderer->redrawCount(), 1);
}

TEST_F(MapViewLayers, APainterStateLeftBehindByALayerDoesNotLeak)
{
    // Either change would spoil the ruler's square if it lasted: Clear would erase the pixels
    // instead of painting them yellow, and the shift would move the square from (20, 20) to (1020,
    // 1020), outside the view.
    FnLayer lines(LayerSlot::Lines, [](const LayerCanvas& c) {
        c.painter.setCompositionMode(QPainter::CompositionMode_Clear);
        c.painter.translate(1000, 1000);
    });
    FnLayer ruler(LayerSlot::Ruler, [](const LayerCanvas& c) {
        c.painter.fillRect(QRect(20, 20, 2, 2), Qt::yellow);
    });
    renderer->layers.add(lines);
    renderer->layers.add(ruler);
    renderer->refresh_screen();
    EXPECT_EQ(renderer->image().pixel(20, 20), QColor(Qt::yellow).rgb());
}

TEST_F(MapViewLayers, LayersOfOneSlotDrawInRegistrationOrderAndLeaveWhenDestroyed)
{
    QStringList calls;
    FnLayer first(LayerSlot::Bookmarks, [&](const LayerCanvas&) { calls << "first"; });
    FnLayer lines(LayerSlot::Lines, [&](const LayerCanvas&) { calls << "lines"; });
    renderer->layers.add(first);
    {
        // The inner scope ends this layer's life while the renderer is still in use; its
        // destructor has to unregister it, or the next redraw would call a dead object.
        FnLayer second(LayerSlot::Bookmarks, [&](const LayerCanvas&) { calls << "second"; });
        renderer->layers.add(second);
        renderer->layers.add(lines);
        renderer->layers.add(lines);  // twice: still once
        renderer->refresh_screen();
        // Lines was added last but runs first, because the slot decides before registration order
        // does. Registration order only settles the two Bookmarks layers.
        EXPECT_EQ(calls, QStringList({"lines", "first", "second"}));
    }
    calls.clear();
    // The explicit way out, next to the destruction of the second layer above. Having been added
    // twice, the layer must still be gone after one remove.
    renderer->layers.remove(lines);
    renderer->refresh_screen();
    EXPECT_EQ(calls, QStringList({"first"}));
    EXPECT_EQ(renderer->layers.size(), 1);
    EXPECT_TRUE(renderer->layers.has(LayerSlot::Bookmarks));
    EXPECT_FALSE(renderer->layers.has(LayerSlot::Lines));
}

TEST_F(MapViewLayers, TheRendererFillsTheMapSeams)
{
    Seams seams;
    // Points the seam's functions at this renderer, so code that knows only the seams can ask for
    // a redraw.
    renderer->connectSeams(seams);
    QStringList calls;
    FnLayer car(LayerSlot::Car, [&](const LayerCanvas& c) {
        calls << QStringLiteral("car %1 %2").arg(c.originX).arg(c.originY);
    });
    renderer->layers.add(car);
    seams.map.refresh_screen();  // through the seam
    // A single entry shows that one call through the seam makes one redraw, with the same origin
    // as a direct call.
    EXPECT_EQ(calls, QStringList({"car 112 212"}));
    EXPECT_EQ(renderer->redrawCount(), 1);
    renderer->Timer1Timer();
    EXPECT_EQ(renderer->redrawCount(), 2);
}

TEST(MapLayersRegistry, ALayerOutlivingItsRegistryIsLetGo)
{
    // Has no drawing function, as only its registration is looked at here.
    FnLayer layer(LayerSlot::Lines, nullptr);
    {
        MapLayers registry;
        registry.add(layer);
        EXPECT_EQ(layer.registry(), &registry);
        MapLayers other;
        // A layer belongs to one registry at a time, so adding it here takes it out of the first.
        other.add(layer);  // moves over
        EXPECT_FALSE(registry.contains(layer));
        EXPECT_EQ(registry.size(), 0);
        EXPECT_TRUE(other.contains(layer));
    }
    // The registry that held the layer has been destroyed before it, and must clear the layer's
    // back pointer; otherwise the layer's own destructor would later reach into a dead registry.
    EXPECT_EQ(layer.registry(), nullptr);
}

TEST(MapLayersRegistry, ALayerMaySayOtherwiseThanItsSlot)
{
    // A layer decides its passes and switches itself; the slot only gives
    // the defaults.
    struct AlwaysLines : FnLayer {
        using FnLayer::FnLayer;
        bool drawsIn(LayerPass pass) const override { return pass == LayerPass::Prerender; }
        bool isOn(const LayerSwitches& on) const override { return on.yandex6; }
    };
    QStringList calls;
    AlwaysLines layer(LayerSlot::Lines, [&](const LayerCanvas& c) {
        calls << (c.prerender ? "prerender" : "screen");
    });
    MapLayers registry;
    registry.add(layer);
    // A small scratch picture to give draw a live painter. It is declared before the painter so
    // that the painter is destroyed first, as Qt requires.
    QImage picture(8, 8, QImage::Format_RGB32);
    QPainter p(&picture);
    LayerSwitches on;
    // All three passes are tried with yandex6 off. A Lines layer with the default rules would have
    // been drawn here, so an empty list shows that the layer's own isOn is asked.
    for (LayerPass pass : {LayerPass::Screen, LayerPass::AfterCopy, LayerPass::Prerender})
        registry.draw(pass, p, 0, 0, picture.size(), QPoint(), on);
    EXPECT_TRUE(calls.isEmpty());
    on.yandex6 = true;
    for (LayerPass pass : {LayerPass::Screen, LayerPass::AfterCopy, LayerPass::Prerender})
        registry.draw(pass, p, 0, 0, picture.size(), QPoint(), on);
    // With the switch on, only the pass named by the overridden drawsIn runs the layer, and it
    // runs once.
    EXPECT_EQ(calls, QStringList({"prerender"}));
}

TEST(MapLayersRegistry, DrawsAnyAnswersWhetherADrawWouldRunALayer)
{
    // The redraw skips the after-copy pass (and the copy of the picture its
    // painter makes) on this answer, so it must agree with draw itself, a
    // layer's own passes and switches included.
    struct PrerenderOnly : FnLayer {
        using FnLayer::FnLayer;
        bool drawsIn(LayerPass pass) const override { return pass == LayerPass::Prerender; }
        bool isOn(const LayerSwitches& on) const override { return on.yandex6; }
    };
    bool ran = false;
    // Shared by all the layers, since the question is only whether anything ran, not which layer
    // did.
    auto mark = [&ran](const LayerCanvas&) { ran = true; };
    FnLayer centre(LayerSlot::Center, mark);
    FnLayer all(LayerSlot::AllObjects, mark);
    FnLayer car(LayerSlot::Car, mark);
    PrerenderOnly special(LayerSlot::Lines, mark);
    struct Case {
        const char* name;
        // Borrowed pointers: the layers above are used again in several cases and must outlive the
        // list.
        std::vector<MapLayer*> layers;
    };
    const std::vector<Case> cases = {
        {"none", {}},
        {"centre marker", {&centre}},
        {"all vehicles", {&all}},
        {"car", {&car}},
        {"own rules", {&special}},
        {"car and all vehicles", {&car, &all}},
    };
    QImage picture(8, 8, QImage::Format_RGB32);
    QPainter p(&picture);
    for (const Case& k : cases) {
        // A fresh registry for each case; its destruction lets the layers go before the next case
        // registers them.
        MapLayers registry;
        for (MapLayer* layer : k.layers)
            registry.add(*layer);
        // Goes through the four settings of two switches: bit 0 is all-vehicles mode, bit 1 is
        // yandex6. With bits = 2, for instance, only yandex6 is on, so the layer with its own
        // rules runs in the prerender pass and in no other.
        for (int bits = 0; bits < 4; ++bits) {
            LayerSwitches on;
            on.allObjectsMode = bits & 1;
            on.yandex6 = bits & 2;
            for (LayerPass pass : {LayerPass::Screen, LayerPass::AfterCopy, LayerPass::Prerender}) {
                SCOPED_TRACE(testing::Message() << k.name << ", switches " << bits << ", pass "
                                                << int(pass));
                // Cleared before each draw, or one run would count for all the combinations after
                // it.
                ran = false;
                registry.draw(pass, p, 0, 0, picture.size(), QPoint(), on);
                // What draw really did is the measure, so no table of expected answers has to be
                // kept in step with the slots' rules.
                EXPECT_EQ(registry.drawsAny(pass, on), ran);
            }
        }
    }
    MapLayers registry;
    registry.add(centre);
    // The centre marker needs no switch, so the answer is yes with the defaults and turns to no
    // once the layer is removed: it follows the registered layers, not the slots that exist.
    EXPECT_TRUE(registry.drawsAny(LayerPass::AfterCopy, LayerSwitches()));
    registry.remove(centre);
    EXPECT_FALSE(registry.drawsAny(LayerPass::AfterCopy, LayerSwitches()));
}

TEST(MapLayersOrder, PrerenderLeavesOutHintsPeoplesMapPlayerAndCentre)
{
    LayerSwitches on;
    // Everything optional is switched on, so a name missing below is left out by the pass itself.
    // The yandex6 layer is the telling one: it is on here and still absent.
    on.wiki3 = on.yandex6 = on.vector = true;
    QStringList names;
    for (LayerSlot s : MapLayers::order(LayerPass::Prerender, on))
        names << layerSlotName(s);
    EXPECT_EQ(names, QStringList({"refresh_wiki3", "refresh_lines", "refresh_grObjects",
                                  "refresh_primitives", "refresh_temp_figure", "refresh_groute",
                                  "refresh_stop", "refresh_p", "refresh_car", "refresh_bookmarks",
                                  "refresh_pano", "refresh_select", "refresh_select2",
                                  "refresh_select3", "refresh_select4", "refresh_ruler",
                                  "refresh_objects_halvorn", "refresh_charges"}));
    // Here refresh_all does take the place of the route and vehicle slots, between the drawn
    // figure and the bookmarks, unlike on screen, where it follows the whole tail.
    on.allObjectsMode = true;
    names.clear();
    for (LayerSlot s : MapLayers::order(LayerPass::Prerender, on))
        names << layerSlotName(s);
    EXPECT_TRUE(names.contains("refresh_all"));
    EXPECT_FALSE(names.contains("refresh_car"));
    EXPECT_LT(names.indexOf("refresh_temp_figure"), names.indexOf("refresh_all"));
    EXPECT_LT(names.indexOf("refresh_all"), names.indexOf("refresh_bookmarks"));
}

}  // namespace
