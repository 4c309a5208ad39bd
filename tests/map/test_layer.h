#pragma once
// A map layer whose drawing a test gives as a function.
#include <functional>
#include <utility>

#include "map/map_layer.h"

namespace corvane::test {

class FnLayer : public MapLayer {
public:
    FnLayer(LayerSlot slot, std::function<void(const LayerCanvas&)> fn)
        : MapLayer(slot), fn_(std::move(fn))
    {
    }
    void draw(const LayerCanvas& c) override
    {
        if (fn_)
            fn_(c);
    }

private:
    std::function<void(const LayerCanvas&)> fn_;
};

}  // namespace corvane::test
