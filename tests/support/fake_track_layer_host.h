#pragma once
// A track layer's host for tests: every question a plain function field
// (TrackLayerCalls) that a test fills or leaves empty. An empty one is
// passed on to the inner host when there is one (a test that watches the
// program's own host), else answered as a layer without a host would have
// it: zoom 1, base map 0, no player, nothing checked, a gauge of 200 km/h,
// the plain texts, no object info; an empty step does nothing.
#include "monitor/track_drawing.h"
#include "monitor/track_layer_host.h"

#include <functional>

namespace corvane::test {

struct TrackLayerCalls {
    std::function<int()> zoom;
    std::function<int()> baseMapType;
    std::function<std::optional<std::pair<int, int>>()> slider;
    std::function<bool(int row)> isChecked;
    std::function<std::optional<std::vector<int>>()> checkedRows;
    std::function<int()> gaugeMaxSpeed;
    std::function<PointTextContext()> textContext;
    std::function<std::optional<TrackObjectInfo>(int objectIndex)> objectInfo;
    std::function<void(const CarHint& hint)> addHint;
    std::function<void()> lengthChanged;
};

class FakeTrackLayerHost : public TrackLayerHost {
public:
    explicit FakeTrackLayerHost(TrackLayerHost* inner = nullptr) : inner(inner) {}

    TrackLayerCalls hooks;
    TrackLayerHost* const inner;

    void attach(TrackLayer& layer) { layer.host = this; }

    int zoom() override { return ask(hooks.zoom, &TrackLayerHost::zoom, 1); }
    int baseMapType() override { return ask(hooks.baseMapType, &TrackLayerHost::baseMapType, 0); }
    std::optional<std::pair<int, int>> slider() override
    {
        return ask(hooks.slider, &TrackLayerHost::slider, std::optional<std::pair<int, int>>());
    }
    bool isChecked(int row) override { return ask(hooks.isChecked, &TrackLayerHost::isChecked, false, row); }
    std::optional<std::vector<int>> checkedRows() override
    {
        return ask(hooks.checkedRows, &TrackLayerHost::checkedRows, std::optional<std::vector<int>>());
    }
    int gaugeMaxSpeed() override { return ask(hooks.gaugeMaxSpeed, &TrackLayerHost::gaugeMaxSpeed, 200); }
    PointTextContext textContext() override
    {
        return ask(hooks.textContext, &TrackLayerHost::textContext, PointTextContext());
    }
    std::optional<TrackObjectInfo> objectInfo(int objectIndex) override
    {
        return ask(hooks.objectInfo, &TrackLayerHost::objectInfo, std::optional<TrackObjectInfo>(), objectIndex);
    }
    void addHint(const CarHint& hint) override
    {
        if (hooks.addHint)
            hooks.addHint(hint);
        else if (inner)
            inner->addHint(hint);
    }
    void lengthChanged() override
    {
        if (hooks.lengthChanged)
            hooks.lengthChanged();
        else if (inner)
            inner->lengthChanged();
    }

private:
    template <class F, class M, class R, class... A>
    R ask(const F& fn, M method, R none, const A&... args)
    {
        if (fn)
            return fn(args...);
        if (inner)
            return (inner->*method)(args...);
        return none;
    }
};

}  // namespace corvane::test
