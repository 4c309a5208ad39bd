/*
 * Keeps a sorted vector of layer pointers and runs those that both the pass and the switches let
 * through. A layer also points back to its registry, and add, remove and the destructor keep the
 * two sides in step. draw and drawSlot walk a copy of the vector and pass each chosen layer to
 * run, which turns an exception into a Failure entry.
 */
#include "map/map_layers.h"

#include <algorithm>
#include <exception>

namespace corvane {

MapLayers::~MapLayers()
{
    // Without this, a layer that outlives the registry would call remove on a destroyed object
    // from its own destructor.
    for (MapLayer* layer : layers_)
        layer->registry_ = nullptr;
}

void MapLayers::add(MapLayer& layer)
{
    if (layer.registry_ == this)
        return;
    // A layer has a single back pointer, so the old registry must drop it before this one takes
    // it.
    if (layer.registry_)
        layer.registry_->remove(layer);
    // After the last layer of the same or an earlier slot.
    const auto at = std::upper_bound(layers_.begin(), layers_.end(), layer.slot(),
                                     [](LayerSlot slot, const MapLayer* l) { return slot < l->slot(); });
    // With layers in slots Hints, Lines and Car, a second Lines layer goes in at index 2, before
    // Car.
    layers_.insert(at, &layer);
    layer.registry_ = this;
}

void MapLayers::remove(MapLayer& layer)
{
    if (layer.registry_ != this)
        return;
    std::erase(layers_, &layer);
    layer.registry_ = nullptr;
}

bool MapLayers::contains(const MapLayer& layer) const { return layer.registry_ == this; }

bool MapLayers::registered(const MapLayer* layer) const
{
    // By address only: a layer removed meanwhile may be gone already.
    return std::find(layers_.begin(), layers_.end(), layer) != layers_.end();
}

bool MapLayers::has(LayerSlot slot) const
{
    return std::any_of(layers_.begin(), layers_.end(),
                       [slot](const MapLayer* l) { return l->slot() == slot; });
}

void MapLayers::run(MapLayer& layer, const LayerCanvas& c, Failures& failures) const
{
    // Paired with the restore below, which is reached after a throw too, since both handlers
    // swallow it; pen, clip or transform changes never reach the next layer.
    c.painter.save();
    try {
        layer.draw(c);
    } catch (const std::exception& e) {
        failures.push_back({layerSlotName(layer.slot()), QString::fromLocal8Bit(e.what())});
    } catch (...) {
        failures.push_back({layerSlotName(layer.slot()), QStringLiteral("unknown failure")});
    }
    c.painter.restore();
}

MapLayers::Failures MapLayers::draw(LayerPass pass, QPainter& painter, qint64 originX,
                                    qint64 originY, QSize size, QPoint visiblePart,
                                    const LayerSwitches& on) const
{
    Failures failures;
    const LayerCanvas c{painter, originX, originY, QRect(QPoint(0, 0), size), visiblePart,
                        pass == LayerPass::Prerender};
    // A copy: a layer may register or remove layers while it draws.
    const std::vector<MapLayer*> layers = layers_;
    // The registered test must stay first: it stops the condition before a removed layer is
    // dereferenced. Layers added during the walk wait for the next call.
    for (MapLayer* layer : layers)
        if (registered(layer) && layer->drawsIn(pass) && layer->isOn(on))
            run(*layer, c, failures);
    return failures;
}

bool MapLayers::drawsAny(LayerPass pass, const LayerSwitches& on) const
{
    return std::any_of(layers_.begin(), layers_.end(), [&](const MapLayer* l) {
        return l->drawsIn(pass) && l->isOn(on);
    });
}

MapLayers::Failures MapLayers::drawSlot(LayerSlot slot, LayerPass pass, QPainter& painter,
                                        qint64 originX, qint64 originY, QSize size,
                                        const LayerSwitches& on) const
{
    Failures failures;
    const LayerCanvas c{painter, originX, originY, QRect(QPoint(0, 0), size), QPoint(0, 0),
                        pass == LayerPass::Prerender};
    const std::vector<MapLayer*> layers = layers_;
    for (MapLayer* layer : layers)
        if (registered(layer) && layer->slot() == slot && layer->drawsIn(pass) && layer->isOn(on))
            run(*layer, c, failures);
    return failures;
}

std::vector<LayerSlot> MapLayers::order(LayerPass pass, const LayerSwitches& on)
{
    std::vector<LayerSlot> order;
    for (int k = 0; k < int(LayerSlot::Count); ++k) {
        const LayerSlot slot = LayerSlot(k);
        // Asks the fixed rules, not the virtual drawsIn and isOn, so a layer's overrides do not
        // show here.
        if (slotDrawsIn(slot, pass) && slotIsOn(slot, on))
            order.push_back(slot);
    }
    return order;
}

}  // namespace corvane
