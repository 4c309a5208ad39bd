#pragma once
// The main window's controls of the map: the map picture with its two
// scroll bars, the navigation buttons on the three ribbon pages, the zoom
// buttons and the level menu on btLevel, the screenshot button, the base-map
// radio buttons and overlay boxes of the "Карты" page with their option
// panels and the icon strip, the three buttons of the tile download, and
// the map's popup menu pmMain, the measuring buttons with their menu
// pmRuler.
//
// The controls are built into the frame's ribbon groups and floating panels
// (found by object name) and carry their names as object names. They only
// pass clicks to the map logic and show its state.
#include "map/layers_panel.h"
#include "shell/windows/tform1.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <map>
#include <vector>

class QAbstractButton;
class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QScrollBar;
class QTabWidget;
class QToolButton;
class QWidget;

namespace corvane {

class LayersPanel;
class MapMouse;
class MapView;
class ZoomControl;

class MapControls : public QObject {
    Q_OBJECT
public:
    // form: the main window (its ribbon `MainPager`, its groups and panels).
    MapControls(TForm1& form, MapView& view, MapMouse& mouse, ZoomControl& zoom,
                LayersPanel& layers);
    // Takes the controls it built out of the frame again.
    ~MapControls() override;

    // The widget that goes into the map area: the picture and the scroll bars.
    QWidget* area() const { return area_; }

    std::array<QToolButton*, 3> btNavigation{};  // btNavigation, _2 (Tag 1), _3 (Tag 2)
    QToolButton* AdvGlowButton24 = nullptr;      // zoom out
    QToolButton* AdvGlowButton48 = nullptr;      // zoom in
    QToolButton* TeButton5 = nullptr;            // screenshot
    // The download of the view's missing tiles, one button on each of the
    // three pages ("Загрузка карт"); the menu item CustomItem4 does the same.
    QToolButton* btDownload = nullptr;
    QToolButton* AdvGlowButton47 = nullptr;
    QToolButton* AdvGlowButton26 = nullptr;
    QMenu* pmLevel = nullptr;
    std::array<QAction*, 24> levelItems{};       // N011 .. N241
    // The measuring group ("Измерения") and the picture's menu while one of
    // its buttons is down.
    QToolButton* btRuler = nullptr;
    QToolButton* btArea = nullptr;
    QMenu* pmRuler = nullptr;
    QAction* itDeleteRuler = nullptr;
    QAction* itDeleteAllRuler = nullptr;
    QMenu* pmMain = nullptr;
    // The menu the primitives editor's tool sets (pmObject, pmGraph); none
    // while no tool of the editor has one.
    QMenu* editorMenu = nullptr;
    QAction* itPoint1 = nullptr;
    QAction* itPoint2 = nullptr;
    QAction* itKvitMessHalvorn = nullptr;
    QAction* CustomItem4 = nullptr;  // download the view's missing tiles
    QAction* itDownload = nullptr;   // download the tile under the last click
    QAction* CustomItem23 = nullptr;  // delete the tile under the last click
    QAction* itCopyLink = nullptr;    // the links window for the last click
    QAction* itScroll = nullptr;
    QAction* itDopInfo = nullptr;
    QScrollBar* sbHor = nullptr;
    QScrollBar* sbVer = nullptr;
    QLabel* imLayers = nullptr;
    // The base-map radio buttons and overlay boxes by object name.
    std::map<QString, QAbstractButton*> layerButtons;

    // -- the widgets follow the logic --
    // The navigation and the measuring buttons follow the mouse's state.
    void syncNavigation();
    void syncLayers();
    void syncStrip();
    void syncOptionPanels();
    void setLevelCaption(int level);
    void setCheckedLevel(int level);
    void setScrollPositions(int tileX, int tileY);
    void setScrollMaximum(int maximum);
    void showScrollBars(bool visible);
    void setMenuCheck(QAction* item, bool on);

    // The popup menu of the picture at a screen position: pmRuler while a
    // measuring button is down, else the editor's menu when it set one, else
    // pmMain.
    void popupMenu(const QPoint& globalPos);
    QMenu* pictureMenu() const;
    // An item of another part of the program in pmMain, after the route
    // points and before the tile items, with a separator under it; it goes
    // with the menu or when its owner deletes it.
    QAction* addMainItem(const char* name, const QString& caption);

protected:
    // A click on the icon strip opens the third ribbon page.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildArea();
    void buildNavigation();
    void buildZoom();
    void buildDownloads();
    void buildLayers();
    void makeLayerSwitch(QWidget* parent, const char* name, const char* caption);
    void buildMenu();
    void buildMeasure();
    // The frame's ribbon group and layer option panel, by their keys.
    QGroupBox* group(TForm1::RibbonGroup key) const;
    QFrame* optionFrame(OptionPanel panel) const;
    template <class T>
    T* made(T* object)
    {
        created_.emplace_back(object);
        return object;
    }

    QPointer<TForm1> form_;
    MapView& view_;
    MapMouse& mouse_;
    ZoomControl& zoom_;
    LayersPanel& layers_;
    QWidget* area_ = nullptr;
    QTabWidget* ribbon_ = nullptr;
    std::vector<QPointer<QObject>> created_;  // built into the frame's groups and panels
};

}  // namespace corvane
