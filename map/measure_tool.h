#pragma once
// The ruler and the area: the two check buttons btRuler and btArea (at most
// one down), the measuring points they share, the rubber band and the box
// that follow the mouse, the points' deletion from the popup menu pmRuler,
// and the ruler's drawing as a layer of the map (refresh_ruler), so the
// redraw, the pre-render and the glued pictures all show it.
//
// The points are kept when both buttons are up (then neither drawn nor
// extended) and come back when one is pressed again. Main thread only; the
// buttons and the menu are the map controls', which call in here.
#include <QString>

#include <vector>

#include "map/map_layer.h"
#include "map/measuring.h"
#include "map/mouse_interaction.h"

namespace corvane {

class MapRenderer;
class ZoomControl;
struct Settings;

// The editor tool the measuring buttons end (up_all_buttons_obj with no
// button): the primitives editor's state.
class MeasureEditor {
public:
    virtual ~MeasureEditor() = default;
    virtual void up_all_buttons_obj() = 0;
};

class MeasureTool;

// refresh_ruler as the view's layer.
class RulerLayer : public MapLayer {
public:
    explicit RulerLayer(MeasureTool& tool) : MapLayer(LayerSlot::Ruler), tool_(tool) {}
    void draw(const LayerCanvas& c) override;

private:
    MeasureTool& tool_;
};

class MeasureTool : public MouseMeasure {
public:
    // The ruler's and the area's buttons are mouse.ruler and mouse.area.
    MeasureTool(MapRenderer& map, Settings& settings, MapMouse& mouse, ZoomControl& zoom);

    // The primitives editor whose tool the buttons end (null: none).
    MeasureEditor* editor = nullptr;

    // rulerPoints: the points in the order clicked, each coordinate cut to
    // six decimals.
    std::vector<LonLatPoint> rulerPoints;

    // -- buttons and menu --
    // btRulerClick / btAreaClick with the button's new state.
    void btRulerClick(bool down);
    void btAreaClick(bool down);
    // True while a measuring button is down: the picture's popup menu is
    // pmRuler then, pmMain otherwise.
    bool menuIsRuler() const;
    void itDeleteRulerClick();
    void itDeleteAllRulerClick();

    // -- the mouse's steps --
    void measureRubberBand(int x, int y) override;
    void measurePoint(int x, int y) override;

    // refresh_ruler: the points with their labels on a canvas whose top-left
    // corner is world pixel (originX, originY).
    void refresh_ruler(QPainter& canvas, qint64 originX, qint64 originY);
    RulerLayer rulerLayer{*this};

    // The texts the box showed last (checks).
    const BoxTexts& lastBox() const { return lastBox_; }

private:
    bool on() const;
    QPoint screenOf(const LonLatPoint& p, qint64 originX, qint64 originY) const;
    void centreOnLastPoint();
    // The ruler or area button pressed: its mode follows the button, the
    // other mode ends, and a measure under way is shown again.
    void pressMeasure(bool& mode, bool& other, bool down);
    void controlsChanged();

    MapRenderer& map_;
    Settings& settings_;
    MapMouse& mouse_;
    ZoomControl& zoom_;
    BoxTexts lastBox_;
};

}  // namespace corvane
