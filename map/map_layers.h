#pragma once
// The renderer's registry of map layers, kept in their drawing order (by
// slot, then by registration). The registry does not own the layers: a
// layer leaves it when it is removed or destroyed, and a registry that goes
// first lets its layers go.
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

#include "map/map_layer.h"

namespace corvane {

class MapLayers {
public:
    MapLayers() = default;
    ~MapLayers();
    MapLayers(const MapLayers&) = delete;
    MapLayers& operator=(const MapLayers&) = delete;

    // Registers a layer (it leaves any other registry first); adding it
    // again changes nothing.
    void add(MapLayer& layer);
    void remove(MapLayer& layer);
    bool contains(const MapLayer& layer) const;
    // Whether a layer is registered in the slot.
    bool has(LayerSlot slot) const;
    int size() const { return int(layers_.size()); }

    // A layer that threw: the slot's name and the failure.
    struct Failure {
        QString layer;
        QString message;
    };
    using Failures = std::vector<Failure>;

    // Draws the layers of a pass that are on, in order, on a canvas of
    // `size`; `visiblePart` is where the visible picture lies on it.
    Failures draw(LayerPass pass, QPainter& painter, qint64 originX, qint64 originY, QSize size,
                  QPoint visiblePart, const LayerSwitches& on) const;
    // Whether any registered layer draws in the pass and is on.
    bool drawsAny(LayerPass pass, const LayerSwitches& on) const;
    // Draws only the layers of one slot (when they draw in the pass and are on).
    Failures drawSlot(LayerSlot slot, LayerPass pass, QPainter& painter, qint64 originX,
                      qint64 originY, QSize size, const LayerSwitches& on) const;

    // The slots a pass runs for the switches by the fixed rules, whether
    // or not a layer is registered in them (for checks and logs).
    static std::vector<LayerSlot> order(LayerPass pass, const LayerSwitches& on);

private:
    bool registered(const MapLayer* layer) const;
    void run(MapLayer& layer, const LayerCanvas& c, Failures& failures) const;

    std::vector<MapLayer*> layers_;  // by slot, then by registration
};

}  // namespace corvane
