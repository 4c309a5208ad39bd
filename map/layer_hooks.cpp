/*
 * Keeps one drawing function per map layer and runs them over a painter in a fixed order. Slots
 * are filled through set, or through connectSeams, which wraps the hooks of the other subsystems;
 * the draw methods then build a LayerCanvas and hand it to run, layer by layer. The visible
 * picture and the pre-rendered one have separate order functions, because they differ in which
 * layers appear and in where the all-vehicles layer falls. On the screen that layer and the centre
 * marker are left to drawAfterCopy.
 */
#include "map/layer_hooks.h"

#include <exception>

#include "map/projection.h"
#include "shell/seams.h"

namespace corvane {

QString mapLayerName(MapLayer layer)
{
    // Indexed by the enum value, so the entries must stand in enum order: MapLayer::Lines is 3 and
    // gives "refresh_lines". The assertion below compares only the counts and would not notice two
    // swapped names.
    static const char* const kNames[] = {
        "refresh_hints",     "refresh_wiki3",    "refresh_yandex6",
        "refresh_lines",     "refresh_grObjects", "refresh_primitives",
        "refresh_temp_figure", "refresh_groute", "refresh_stop",
        "refresh_p",         "refresh_car",      "refresh_bookmarks",
        "refresh_pano",      "refresh_select",   "refresh_select2",
        "refresh_select3",   "refresh_select4",  "refresh_ruler",
        "refresh_objects_halvorn", "refresh_charges", "player_marker",
        "refresh_all",       "refresh_center",
    };
    static_assert(std::size(kNames) == size_t(MapLayer::Count));
    const int i = int(layer);
    // Count and numbers outside the enum give a null string instead of a read past the table.
    return i >= 0 && i < int(MapLayer::Count) ? QString::fromLatin1(kNames[i]) : QString();
}

int LayerCanvas::originX32() const { return clampToInt32(originX); }
int LayerCanvas::originY32() const { return clampToInt32(originY); }

LayerSwitches LayerSwitches::fromSettings(const Settings& settings)
{
    LayerSwitches s;
    s.wiki3 = settings.wikimapiaVectorLayer;
    s.yandex6 = settings.peopleVectorLayer;
    s.vector = settings.showVectorMaps;
    s.allObjectsMode = settings.allObjectsMode;
    return s;
}

void LayerHooks::set(MapLayer layer, LayerFn fn)
{
    // Count is the size of the array, not a slot. A layer outside the range is dropped without a
    // report.
    if (layer >= MapLayer::Hints && layer < MapLayer::Count)
        fns_[size_t(layer)] = std::move(fn);
}

// A null function leaves the slot empty, and run skips empty slots.
void LayerHooks::reset(MapLayer layer) { set(layer, nullptr); }

bool LayerHooks::isSet(MapLayer layer) const
{
    // After connectSeams this is true for every slot connected there, even while the hook behind
    // it is still empty, because the slot holds the wrapper.
    return layer >= MapLayer::Hints && layer < MapLayer::Count && bool(fns_[size_t(layer)]);
}

void LayerHooks::run(MapLayer layer, const LayerCanvas& c) const
{
    // The index needs no check: the callers pass layers from the order lists or named constants,
    // all below Count.
    const LayerFn& fn = fns_[size_t(layer)];
    if (!fn)
        return;
    // Pens, clips and transforms that one layer sets must not reach the next. The matching restore
    // stands after the handlers, so it also runs when the layer throws halfway.
    c.canvas.save();
    try {
        fn(c);
    } catch (const std::exception& e) {
        if (failed)
            failed(mapLayerName(layer), QString::fromLocal8Bit(e.what()));
    } catch (...) {
        if (failed)
            failed(mapLayerName(layer), QStringLiteral("unknown failure"));
    }
    c.canvas.restore();
}

std::vector<MapLayer> LayerHooks::screenOrder(const LayerSwitches& on) const
{
    // AllObjects and Center are missing on purpose; drawAfterCopy runs them. With every switch off
    // the list has 16 layers: Hints, Lines, the four vehicle layers and the ten at the end.
    std::vector<MapLayer> order = {MapLayer::Hints};
    if (on.wiki3)
        order.push_back(MapLayer::Wiki3);
    if (on.yandex6)
        order.push_back(MapLayer::Yandex6);
    order.push_back(MapLayer::Lines);
    if (on.vector)
        order.insert(order.end(), {MapLayer::GrObjects, MapLayer::Primitives, MapLayer::TempFigure});
    if (!on.allObjectsMode)
        order.insert(order.end(), {MapLayer::Groute, MapLayer::Stop, MapLayer::P, MapLayer::Car});
    order.insert(order.end(),
                 {MapLayer::Bookmarks, MapLayer::Pano, MapLayer::Select, MapLayer::Select2,
                  MapLayer::Select3, MapLayer::Select4, MapLayer::Ruler, MapLayer::ObjectsHalvorn,
                  MapLayer::Charges, MapLayer::PlayerMarker});
    return order;
}

std::vector<MapLayer> LayerHooks::prerenderOrder(const LayerSwitches& on) const
{
    // Hints, Yandex6, PlayerMarker and Center never enter this list, so the yandex6 switch has no
    // effect here.
    std::vector<MapLayer> order;
    if (on.wiki3)
        order.push_back(MapLayer::Wiki3);
    order.push_back(MapLayer::Lines);
    if (on.vector)
        order.insert(order.end(), {MapLayer::GrObjects, MapLayer::Primitives, MapLayer::TempFigure});
    // AllObjects takes the place of the four single-vehicle layers and so lies under the bookmarks
    // and all that follows, while on the screen it is drawn after the other layers.
    if (on.allObjectsMode)
        order.push_back(MapLayer::AllObjects);
    else
        order.insert(order.end(), {MapLayer::Groute, MapLayer::Stop, MapLayer::P, MapLayer::Car});
    order.insert(order.end(),
                 {MapLayer::Bookmarks, MapLayer::Pano, MapLayer::Select, MapLayer::Select2,
                  MapLayer::Select3, MapLayer::Select4, MapLayer::Ruler, MapLayer::ObjectsHalvorn,
                  MapLayer::Charges});
    return order;
}

void LayerHooks::drawScreenLayers(QPainter& canvas, qint64 originX, qint64 originY, QSize size,
                                  const LayerSwitches& on) const
{
    for (MapLayer layer : screenOrder(on)) {
        // Built anew for each layer, so the flag set for Car does not carry over to the layers
        // after it.
        LayerCanvas c{canvas, originX, originY, QRect(QPoint(0, 0), size), 0, false};
        if (layer == MapLayer::Car)
            c.flag = 1;
        run(layer, c);
    }
}

void LayerHooks::drawAfterCopy(QPainter& canvas, qint64 originX, qint64 originY, QSize size,
                               const LayerSwitches& on) const
{
    const LayerCanvas c{canvas, originX, originY, QRect(QPoint(0, 0), size), 0, false};
    if (on.allObjectsMode)
        run(MapLayer::AllObjects, c);
    run(MapLayer::Center, c);
}

void LayerHooks::drawPrerenderLayers(QPainter& canvas, qint64 originX, qint64 originY,
                                     QPoint visiblePart, QSize bigSize,
                                     const LayerSwitches& on) const
{
    for (MapLayer layer : prerenderOrder(on)) {
        LayerCanvas c{canvas, originX, originY, QRect(QPoint(0, 0), bigSize), 0, true};
        if (layer == MapLayer::GrObjects || layer == MapLayer::Primitives) {
            // Only these two layers get the shifted rectangle and flag 1. The others, Car
            // included, keep (0, 0) and flag 0.
            c.area = QRect(visiblePart, bigSize);
            c.flag = 1;
        }
        run(layer, c);
    }
}

void LayerHooks::connectSeams(const Seams& seams)
{
    using Draw = Hook<void(QPainter&, int, int)>;
    // The stored function keeps a reference to the hook inside the seams, not a copy, and asks
    // isSet at each draw. That is why a hook filled after this call still takes effect, and why
    // the seams must outlive the slots.
    auto plain = [this](MapLayer layer, const Draw& hook) {
        set(layer, [&hook](const LayerCanvas& c) {
            if (hook.isSet())
                hook(c.canvas, c.originX32(), c.originY32());
        });
    };
    // Hints, Select to Select4, Ruler, PlayerMarker and Center are not connected here; their slots
    // stay as they were and have to be filled through set.
    plain(MapLayer::Wiki3, seams.geo.refresh_wiki3);
    plain(MapLayer::Yandex6, seams.geo.refresh_yandex6);
    plain(MapLayer::Lines, seams.geo.refresh_lines);
    plain(MapLayer::TempFigure, seams.geo.refresh_temp_figure);
    plain(MapLayer::Groute, seams.monitor.refresh_groute);
    plain(MapLayer::Stop, seams.analysis.refresh_stop);
    plain(MapLayer::P, seams.monitor.refresh_p);
    plain(MapLayer::Bookmarks, seams.geo.refresh_bookmarks);
    plain(MapLayer::Pano, seams.geo.refresh_pano);
    plain(MapLayer::ObjectsHalvorn, seams.intake.refresh_objects_halvorn);
    plain(MapLayer::Charges, seams.analysis.refresh_charges);
    plain(MapLayer::AllObjects, seams.monitor.refresh_all);

    // These two hooks also take the rectangle and the flag, so the plain wrapper does not fit
    // them. The local name is itself a reference, so the capture stays valid after this method
    // returns.
    const auto& grObjects = seams.geo.refresh_grObjects;
    set(MapLayer::GrObjects, [&grObjects](const LayerCanvas& c) {
        if (grObjects.isSet())
            grObjects(c.canvas, c.originX32(), c.originY32(), c.area.left(), c.area.top(),
                      c.area.width(), c.area.height(), c.flag);
    });
    const auto& primitives = seams.geo.refresh_primitives;
    set(MapLayer::Primitives, [&primitives](const LayerCanvas& c) {
        if (primitives.isSet())
            primitives(c.canvas, c.originX32(), c.originY32(), c.area.left(), c.area.top(),
                       c.area.width(), c.area.height(), c.flag);
    });
    const auto& car = seams.monitor.refresh_car;
    set(MapLayer::Car, [&car](const LayerCanvas& c) {
        if (car.isSet())
            car(c.canvas, c.originX32(), c.originY32(), c.flag);
    });
}

}  // namespace corvane
