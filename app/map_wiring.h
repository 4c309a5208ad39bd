#pragma once
// The map engine of one run, joined to the main window: the program's one
// HTTP fetcher and tile URL builder, the map renderer with its view in the
// map area, the manual tile download, the mouse, zoom, layer and hint logic
// with their controls, and the window state (restore and capture) with the
// real windows behind it. Everything here lives from the creation of the
// windows until the message loop has ended.
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "map/inet_fetcher.h"
#include "map/layers_panel.h"
#include "map/map_hints.h"
#include "map/map_renderer.h"
#include "map/measure_tool.h"
#include "map/object_tools.h"
#include "map/mouse_interaction.h"
#include "map/tile_download.h"
#include "map/url_builders.h"
#include "map/zoom_control.h"
#include "map/windows/map_controls.h"
#include "map/windows/map_view.h"
#include "monitor/lamp_tick.h"
#include "monitor/tracking_timer.h"
#include "shell/options_apply.h"
#include "shell/shutdown.h"
#include "shell/startup_sequence.h"
#include "shell/window_state.h"
#include "shell/windows/form_controls.h"

namespace corvane {

class App;
class RastersWiring;
class TileToolsWiring;
class TForm1;

class MapWiring : public StartupMap,
                  public ShutdownMap,
                  public OptionsMap,
                  public WindowStateHost,
                  public ZoomView,
                  public LayersView,
                  public MouseView,
                  public HintView,
                  public TrackingHints,
                  public LampMap {
public:
    // Builds the engine over the App's settings and session and the data
    // root `root` (trailing '/'), puts the view into Form1's map area, builds
    // the map controls into the frame and fills the map seams and hooks.
    MapWiring(App& app, TForm1& form1, const QString& root);
    // Takes the view out of the window and empties the seams and hooks that
    // point here.
    ~MapWiring() override;
    MapWiring(const MapWiring&) = delete;
    MapWiring& operator=(const MapWiring&) = delete;

    InetFetcher inet;
    TileUrlBuilder urls;
    MapRenderer map;
    TileDownloader tileDownloader;
    MapMouse mouse;
    ZoomControl zoom;
    LayersPanel layers;
    MapHints hints;
    MeasureTool measure;
    ObjectTools objects;

    MapView* view() const { return view_; }
    MapControls* controls() const { return controls_; }
    WindowState& windowState() { return *windowState_; }
    // The rasters panel: gluing and the user raster maps.
    RastersWiring* rasters() const { return rasters_.get(); }
    // The tile cache tools: area download, cache deletion, links.
    TileToolsWiring* tileTools() const { return tileTools_.get(); }
    // The deferred re-lay after a dock panel closed (`Timer1`, one-shot,
    // 1000 ms): its timeout redraws the map once.
    QTimer* Timer1() const { return Timer1_; }

    // Joins the start-up sequence (restoring the window state, the layer
    // strip, the vector style presets, the busy box) and the shutdown
    // (capturing the window state, stopping the pre-render and the
    // downloads) as their map part, until this object goes.
    void hookStartup(StartupSequence& startup, Shutdown& shutdown);

    // StartupMap
    void restoreMapView() override;
    void restoreControls() override;
    void restoreWindow() override;
    void restoreShifts() override;
    void restoreAllVehicles() override;
    void restoreBookmarkBoxes() override;
    void refresh_layers() override;
    // The vector style presets read from the built-in tables; a table that
    // does not read keeps the presets as they were and throws.
    void refresh_color_primitives() override;
    void resetBusyBox() override;

    // ShutdownMap
    void get_pos_windows() override;
    void stopPrerender() override;

    // WindowStateHost: the map centre, switches and zoom, the user's rights.
    void setMapCentre(double lon, double lat, int zoom) override;
    void mapCentre(double* lon, double* lat, int* zoom) override;
    void restoreMapSwitches() override;
    void restoreZoom(int zoom) override;
    bool allowed(Right right) override;
    void clearMapImage() override;

    // ZoomView: the level button and menu, the picture, the scroll bars, the
    // mirrored switches, the settings, the overlay box.
    void setLevelCaption(int level) override;
    void setCheckedLevel(int level) override;
    void repaint() override;
    void repaintWindow() override;
    void setScrollMaximum(int maximum) override;
    void showScrollBars(bool visible) override;
    void scrollButtonsChanged(bool on) override;
    void scaleExtraInfoChanged(bool on) override;
    void save_params() override;
    void resetOverlayBox() override;

    // LayersView: the layer controls follow, the map redraws.
    void stateChanged() override;
    void stripChanged() override;
    void refresh_main_screen() override;
    void refresh_screen() override;
    void chGradClick(bool checked) override;
    void chVectorClick(bool checked) override;
    void optionPanelsChanged() override;

    // MouseView and HintView: the coordinate readout, the menu items the
    // mouse and the hints enable,
    // the picture (repaint above), the navigation controls, the player, the
    // hover hints.
    void setStatusCoords(const QString& text) override;
    void enablePointItems(bool enabled) override;
    void enableHalvornAck(bool enabled) override;
    void processEvents() override;
    void controlsChanged() override;
    void stop_player() override;
    bool hoverHints(int x, int y) override;

    // TrackingHints: the hint shown under the mouse is forgotten before the
    // tracking reload redraws the map.
    void clearPendingHint() override;
    // LampMap: the hint shown under the mouse (its saved background and its
    // lines) is drawn again on every lamp tick; the mouse's readout.
    bool hintPending() override;
    void revealHint() override;
    QString cursorCoordText() override;

    // OptionsMap: the scroll bars with itScroll's mark, itDopInfo's mark.
    void scrollBars(bool shown) override;
    void dopInfo(bool shown) override;

private:
    void hookRenderer();
    void hookDownloads();
    void hookMouse();
    void hookZoom();
    void hookLayers();
    void hookHints();
    void hookWindowState();

    App& app_;
    QPointer<TForm1> form1_;
    QPointer<MapView> view_;
    QPointer<MapControls> controls_;
    QPointer<QTimer> Timer1_;
    std::unique_ptr<WindowControls> windowControls_;
    std::unique_ptr<TileDownloadQuestions> downloadQuestions_;
    std::unique_ptr<WindowState> windowState_;
    std::unique_ptr<RastersWiring> rasters_;
    std::unique_ptr<TileToolsWiring> tileTools_;
    // The object tools' dialogs over the program's windows.
    std::unique_ptr<ObjectToolDialogs> objectToolWindows_;
    // The start-up sequence and the shutdown this is a part of.
    StartupSequence* startup_ = nullptr;
    Shutdown* shutdown_ = nullptr;
};

// Creates the map engine of the run over the data root and hooks its
// start-up and shutdown steps (see MapWiring).
std::unique_ptr<MapWiring> wireMap(App& app, TForm1& form1, StartupSequence& startup,
                                   Shutdown& shutdown);

}  // namespace corvane
