#pragma once
// Zoom, scrolling and the centre of the map view: the zoom buttons and the
// level menu (with the five-frame animated zoom), the smooth scroll towards
// a point, the two scroll bars, the centre marker with the scale and
// coordinates box, the switches for the scroll bars and the scale box, and
// the saved pixels under the small box in the map's corner.
//
// The view stays centred on (curLon, curLat) of the renderer at curZoom.
// Animation frames are drawn from the renderer's off-screen picture only,
// never from tiles; the full redraw follows once at the end. Main thread
// only; the widgets call in and follow through the hooks.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

#include "map/map_layer.h"
#include "shell/settings.h"

class QPainter;

namespace corvane {

class MapRenderer;

// The overlay box in the map's top-left corner (the busy box of long
// operations).
inline constexpr int kOverlayBoxWidth = 170;
inline constexpr int kOverlayBoxHeight = 40;
inline constexpr int kOverlayBoxTop = 5;
inline constexpr int kOverlayBoxLeftStart = 5;

// Frames of the animated zoom.
inline constexpr int kZoomFrames = 5;

// Copies the renderer's off-screen picture into the visible picture with
// its content moved by (ox, oy) pixels (what a drag or a slide shows).
// Parts outside the off-screen picture are black.
void drawShiftedView(MapRenderer& map, int ox, int oy);

// The alpha of the centre marker: 255 - 25 * step, modulo 256.
int centreMarkerAlpha(int centerAlpha);

// The map's controls and picture as the zoom changes them (the map wiring).
class ZoomView {
public:
    virtual ~ZoomView() = default;
    virtual void setLevelCaption(int level) = 0;  // btLevel's caption
    virtual void setCheckedLevel(int level) = 0;  // pmLevel: image 85 on item `level` only
    virtual void repaint() = 0;                   // repaint the picture now
    virtual void repaintWindow() = 0;             // repaint the main window (the events run after it)
    // The scroll bars: maximum (tiles per side) and visibility.
    virtual void setScrollMaximum(int maximum) = 0;
    virtual void showScrollBars(bool visible) = 0;
    // The menu items and option boxes that mirror scrollButtons and
    // scaleExtraInfo.
    virtual void scrollButtonsChanged(bool on) = 0;
    virtual void scaleExtraInfoChanged(bool on) = 0;
    virtual void save_params() = 0;
    virtual void resetOverlayBox() = 0;  // overlayBoxLeft back to 5
};

// The lamp timer, stopped while the zoom animates (the monitor wiring).
class ZoomLamps {
public:
    virtual ~ZoomLamps() = default;
    virtual void lampsTimer(bool running) = 0;  // stop / restart tmLamps
};

// The jump to a bookmark (the bookmark wiring), which redraws by itself.
class ZoomJump {
public:
    virtual ~ZoomJump() = default;
    virtual bool viewJumpPending() = 0;
};

// The track player, which the zoom asks whether it runs.
class ZoomPlayer {
public:
    virtual ~ZoomPlayer() = default;
    virtual bool playerRunning() = 0;  // tmPlayer runs
};

struct ZoomParts {
    ZoomView* view = nullptr;
    ZoomLamps* lamps = nullptr;
    ZoomPlayer* player = nullptr;
    ZoomJump* jump = nullptr;

    // The interface names of the parts that are not there.
    QStringList missing() const;
};

class ZoomControl;

// The centre marker and scale box (refresh_center), the view's last layer.
class CentreMarkerLayer : public MapLayer {
public:
    explicit CentreMarkerLayer(ZoomControl& zoom) : MapLayer(LayerSlot::Center), zoom_(zoom) {}
    void draw(const LayerCanvas& c) override;

private:
    ZoomControl& zoom_;
};

class ZoomControl {
public:
    ZoomControl(MapRenderer& map, Settings& settings);

    ZoomParts parts;

    // The level shown on btLevel (what change_level applies).
    int levelShown() const { return levelShown_; }
    void setLevelShown(int level);
    // The level item of pmLevel carrying the check mark (0: none).
    int checkedLevel() const { return checkedLevel_; }

    // Held while the scroll bars are set in code: their change handler
    // does nothing then.
    bool scrollBarsBusy = false;

    // -- handlers --
    void AdvGlowButton26Click();  // zoom out
    void AdvGlowButton25Click();  // zoom in
    void N011Click(int tag);      // a level item of pmLevel (tag 1..24)
    void change_level();
    void chlevel();
    // Smooth scroll of the picture towards a point; the caller makes the
    // point current and redraws afterwards.
    void animate_screen(double lon, double lat);
    // A scroll bar moved: the current point becomes the north-west corner of
    // the tile the bars point at.
    void sbHorChange(int horizontal, int vertical);
    void itScrollClick();
    void itDopInfoClick();

    // refresh_center: the centre marker and, with scaleExtraInfo, the scale
    // and coordinates box, drawn on the picture.
    void refresh_center(QImage& picture);
    void refresh_center(QPainter& canvas, QSize size);
    // The same as the view's layer.
    CentreMarkerLayer centreLayer{*this};

    // The texts of the scale box: average, vertical, horizontal distance.
    struct ScaleTexts {
        QString average;
        QString vertical;
        QString horizontal;
        QString latitude;
        QString longitude;
        QString coordinates;  // the caption above the two coordinates
    };
    ScaleTexts scaleTexts(QSize size) const;

    // -- the corner box --
    int overlayBoxLeft = kOverlayBoxLeftStart;
    QRect overlayBox() const;
    void get_buf_panel();
    void put_buf_panel(bool release);
    bool panelBufferSaved() const { return panelBufferSaved_; }

    // Frames the last animation drew (checks).
    int lastAnimationFrames() const { return lastFrames_; }

private:
    void repaint();

    MapRenderer& map_;
    Settings& settings_;
    int levelShown_ = 0;
    int checkedLevel_ = 0;
    QImage panelBuffer_;
    bool panelBufferSaved_ = false;
    int lastFrames_ = 0;
};

}  // namespace corvane
