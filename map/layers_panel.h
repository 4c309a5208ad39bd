#pragma once
// The map layers panel (ribbon page "Карты"): the sixteen base-map radio
// buttons, which lie on different tool bars and are kept to one choice
// here; the overlay boxes; the family rule that enables the overlays of the
// base map's Mercator variant and disables and clears the others; the
// option panels of four tool bars; and the icon strip that shows which
// layers are on.
//
// This class holds the checked and enabled state of every switch and
// writes the settings; the widgets show that state (stateChanged) and pass
// the user's clicks in. Main thread only.
#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>
#include <vector>

#include "shell/settings.h"

namespace corvane {

enum class SwitchKind : quint8 {
    Base,     // base-map radio button (its tag is the base map's number)
    Overlay,  // tile overlay box under the family rule
    Drawing,  // chVector, chGrad: drawing switches outside the family rule
};

struct LayerSwitchInfo {
    const char* name;  // object name, e.g. "rb1"
    int icon;          // index in pngLayers
    SwitchKind kind;
    int tag;                  // base-map number (Base only)
    bool Settings::*setting;  // the overlay's or drawing switch's setting
};

// The switches in the order of the icon strip.
const std::vector<LayerSwitchInfo>& layerSwitches();
// Index of a switch by object name, -1 when unknown.
int layerSwitchIndex(const QString& name);

// The option panels, in the order of their tool bars' handlers.
enum class OptionPanel : int { Google = 0, Other = 1, Wiki = 2, Yandex = 3, None = -1 };
// Object names "paGoogle", "paOther", "paWiki", "paYandex".
const char* optionPanelName(OptionPanel panel);
// The panel's left offset from the tool bar's left edge (66, 76, 60, 66).
int optionPanelOffset(OptionPanel panel);
// The panels' distance from the window's top.
inline constexpr int kOptionPanelTop = 130;

// Icon strip: icon size and the transparent colour of its picture.
inline constexpr int kLayerIconSize = 18;
inline constexpr quint32 kLayerStripTransparent = 0xE9B794;

// The map and its controls as the layers panel changes them (the map
// wiring implements it).
class LayersView {
public:
    virtual ~LayersView() = default;
    // The checked or enabled state of switches changed: the widgets follow.
    virtual void stateChanged() = 0;
    // The strip icons or the page caption changed.
    virtual void stripChanged() = 0;
    // Empty the picture and redraw (overlayBoxLeft back to 5).
    virtual void refresh_main_screen() = 0;
    // Redraw the map.
    virtual void refresh_screen() = 0;
    // The drawing switches' own handlers (chGrad, chVector); each sets its
    // setting.
    virtual void chGradClick(bool checked) = 0;
    virtual void chVectorClick(bool checked) = 0;
    // The option panels' visibility changed.
    virtual void optionPanelsChanged() = 0;
};

class LayersPanel {
public:
    explicit LayersPanel(Settings& settings);

    // Without it the panel keeps its own state and a drawing switch only
    // sets its setting.
    LayersView* view = nullptr;

    bool checked(int index) const { return checked_[size_t(index)]; }
    bool enabled(int index) const { return enabled_[size_t(index)]; }
    bool checked(const QString& name) const;
    bool enabled(const QString& name) const;

    // A click on a switch by object name: a base-map radio button selects
    // its map; an overlay box (its new checked state given) is applied when
    // enabled; a drawing switch runs its handler. Unknown names are ignored.
    void click(const QString& name, bool checked);
    // The base-map handler (rb1Click, chYandex1Click, ...).
    void selectBase(int index);
    // The overlay handler (rb2Click, ...): only an enabled box changes.
    void clickOverlay(int index, bool checked);

    // select_rb: unchecks every base radio button but the given one.
    void select_rb(int index);
    // The family rule for a spherical (1) or ellipsoidal (2) base map.
    void group1_card_enabled();
    void group2_card_enabled();

    // Writes the settings into the switches (the map switches of the
    // window-state restore): chGrad, chVector, the base-map radio button of
    // baseMapType with its family rule (none for a number outside the
    // table), then the overlay boxes.
    void restoreFromSettings();
    // The base-map radio button of a baseMapType value, -1 for none
    // (1..5 all select rb1).
    static int baseSwitchOfType(int baseMapType);

    // refresh_layers: the icon indexes of the checked switches, in strip
    // order, and the page caption (5 + Round(5.2 n) blanks, then "Карты").
    void refresh_layers();
    const std::vector<int>& stripIcons() const { return icons_; }
    int stripWidth() const { return kLayerIconSize * int(icons_.size()); }
    QString pageCaption() const { return caption_; }

    // The option buttons of the four tool bars: the other panels close, the
    // own one toggles.
    void optionClick(OptionPanel panel);
    OptionPanel openPanel() const { return open_; }

private:
    void setOverlay(int index, bool checked);
    void changed();

    Settings& settings_;
    std::vector<bool> checked_;
    std::vector<bool> enabled_;
    std::vector<int> icons_;
    QString caption_;
    OptionPanel open_ = OptionPanel::None;
};

}  // namespace corvane
