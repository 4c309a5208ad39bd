/*
 * Builds the map part of the main window and ties its pieces together. The renderer, tile
 * downloader and the mouse, zoom, layer, hint, measuring and object logic are members; the hook
 * methods connect their signals and hand this object to them as their view. Calls from that logic
 * come back through the short methods here and go on to the controls, the renderer, the frame or
 * the program's seams. The view and controls must exist before the hooks run, and teardown stops
 * the tools and downloads before the view is deleted. Start-up and close reach the map through the
 * parts that hookStartup() fills in.
 */
#include "app/map_wiring.h"

#include <QThread>

#include "app/map_wiring_downloads.h"
#include "app/map_wiring_options.h"
#include "app/map_wiring_panels.h"
#include "app/map_wiring_rasters.h"
#include "app/map_wiring_tiletools.h"
#include "app/object_tool_windows.h"

#include "map/tile_cache.h"
#include "map/windows/map_controls.h"
#include "map/windows/map_view.h"
#include "platform/appdir.h"
#include "shell/app.h"
#include "shell/language.h"
#include "shell/shutdown.h"
#include "shell/startup_sequence.h"
#include "shell/windows/ribbon.h"
#include "shell/windows/status_panels.h"
#include "map/windows/tfminet.h"
#include "shell/windows/tfmoptions.h"
#include "shell/windows/tform1.h"

#include <QAction>
#include <QDialog>
#include <QDockWidget>
#include <QLineEdit>
#include <QPainter>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <map>

#include <stdexcept>

namespace corvane {

namespace {

// A tile run's progress (0..maximum) on the frame's progress panel.
template <class Run>
void showProgressInFrame(App& app, Run& run)
{
    // Shared by the handlers below, which outlive this call: progressMoved carries only a
    // position, so the maximum from the last start has to be kept between signals.
    auto maximum = std::make_shared<int>(0);
    QObject::connect(&run, &Run::progressStarted, &run, [&app, maximum](int max) {
        *maximum = max;
        // The frame is asked for at each signal because there may be none; the run then goes on
        // without a progress display.
        if (Frame* f = app.frame()) {
            f->invisible(true);
            f->setProgress(0);
        }
    });
    // The panel takes percent: position 30 with a maximum of 120 gives 30 * 100 / 120 = 25. With a
    // maximum of 0, as before the first start, it shows 0 instead of dividing by zero.
    QObject::connect(&run, &Run::progressMoved, &run, [&app, maximum](int position) {
        if (Frame* f = app.frame())
            f->setProgress(*maximum > 0 ? position * 100 / *maximum : 0);
    });
    QObject::connect(&run, &Run::progressEnded, &run, [&app] {
        if (Frame* f = app.frame())
            f->invisible(false);
    });
}

}  // namespace

MapWiring::MapWiring(App& app, TForm1& form1, const QString& root)
    : inet(app.settings),
      urls(app.settings),
      map(app.settings, app.session, inet, urls, root),
      tileDownloader(app.settings, inet, urls, root),
      mouse(map, app.settings),
      zoom(map, app.settings),
      layers(app.settings),
      hints(map, app.settings, app.session, mouse.hintBackground),
      measure(map, app.settings, mouse, zoom),
      objects(map, app.settings, mouse, hints),
      app_(app),
      form1_(&form1)
{
    map.connectSeams(app.seams);
    // The view never waits for a tile picture: they are decoded on a pool
    // of the machine's cores and drawn as they come.
    map.decodeInParallel(QThread::idealThreadCount());
    // Made before the hooks below, which use view_ and controls_ as senders, receivers and
    // connection contexts.
    view_ = new MapView(map);
    controls_ = new MapControls(form1, *view_, mouse, zoom, layers);
    form1.setMapView(controls_->area());
    view_->setMouse(&mouse);
    hookRenderer();
    hookDownloads();
    hookMouse();
    hookZoom();
    hookLayers();
    hookHints();
    // Until this has run windowControls_ is empty, which is why scrollButtonsChanged() and
    // scaleExtraInfoChanged() test it before writing to the options window.
    hookWindowState();
    wireTileDownloadControls(app, *this);
    wireMapOptions(app, *this);
    // A child of the view, which is also the context of its connection, so the one-second tick
    // ends when the view is deleted.
    Timer1_ = new QTimer(view_);
    Timer1_->setObjectName(QStringLiteral("Timer1"));
    Timer1_->setInterval(1000);
    QObject::connect(Timer1_, &QTimer::timeout, view_, [this] { map.Timer1Timer(); });
    wireDockPanelRedraw(form1, *Timer1_);
    // Both tools receive this object, so they come after the view, the controls and the hooks.
    // Until they exist controlsChanged() skips them.
    rasters_ = std::make_unique<RastersWiring>(app, *this, form1, root);
    tileTools_ = std::make_unique<TileToolsWiring>(app, *this, form1, root);
    // Brings the zoom controls to the level the renderer starts with; restoreZoom() repeats the
    // same pair of calls for a saved level.
    zoom.setLevelShown(map.curZoom);
    zoom.chlevel();
}

MapWiring::~MapWiring()
{
    // Each place that holds a pointer to this object is cleared only if it still points here, so a
    // successor that has registered itself meanwhile keeps its entry.
    if (app_.seams.map.screen == &map)
        app_.seams.map.screen = nullptr;
    if (startup_ && startup_->parts().map == this)
        startup_->parts().map = nullptr;
    if (startup_ && rasters_ && startup_->parts().rasters == rasters_.get())
        startup_->parts().rasters = nullptr;
    if (shutdown_ && shutdown_->parts().map == this)
        shutdown_->parts().map = nullptr;
    // The options window may be absent, or may have no applier yet; both are tested before its map
    // part is looked at.
    if (auto* options = app_.forms.fmOptions.data())
        if (OptionsApply* applier = options->applier(); applier && applier->parts.map == this)
            applier->parts.map = nullptr;
    // The same sequence as stopPrerender(). When the close has already run it, the two resets find
    // empty pointers and do nothing.
    tileTools_.reset();
    rasters_.reset();
    tileDownloader.cancel();
    map.shutdown();
    // What the renderer asks of the frame is not asked from here on.
    for (auto signal : {&MapRenderer::overlayBoxReset, &MapRenderer::layersChanged})
        QObject::disconnect(&map, signal, nullptr, nullptr);
    QObject::disconnect(&map, &MapRenderer::scrollPositionsChanged, nullptr, nullptr);
    QObject::disconnect(&map, &MapRenderer::prerenderBusyChanged, nullptr, nullptr);
    QObject::disconnect(&map, &MapRenderer::scrollBarsShown, nullptr, nullptr);
    QObject::disconnect(&map, &MapRenderer::statusLine, nullptr, nullptr);
    // The view and its controls paint from the renderer and call the logic:
    // they go before either does.
    delete controls_.data();
    // After the controls, which were built on a reference to this view. Timer1 goes with it as its
    // child.
    delete view_.data();
}

void MapWiring::clearPendingHint()
{
    mouse.hintBackground.drop();
}

// Needs both a shown hint background and hover lines to put on it; either one alone does not count
// as a pending hint.
bool MapWiring::hintPending()
{
    return mouse.hintBackground.shown && !hints.hoverLines.empty();
}

void MapWiring::revealHint()
{
    hints.revealAgain();
}

QString MapWiring::cursorCoordText()
{
    return mouse.statusCoordText;
}

void MapWiring::hookRenderer()
{
    // The handlers that need only the program capture this reference instead of the wiring.
    App& app = app_;
    QPointer<TForm1> form = form1_;
    MapControls* controls = controls_;
    QObject::connect(&map, &MapRenderer::statusLine, &map,
                     [&app](const QString& line) { app.statusLog.Memo_Lines_Add(line); });
    QObject::connect(&map, &MapRenderer::prerenderBusyChanged, &map, [&app](bool busy) {
        if (Frame* f = app.frame())
            f->showBusyImage(busy);
    });
    map.setManualDownloader(&tileDownloader);
    QObject::connect(&map, &MapRenderer::scrollPositionsChanged, controls, &MapControls::setScrollPositions);
    QObject::connect(&map, &MapRenderer::scrollBarsShown, controls, &MapControls::showScrollBars);
    // The renderer's reset arrives here as a signal, while resetOverlayBox() and resetBusyBox() do
    // the same on a direct call. All three put the box back to the same starting left edge.
    QObject::connect(&map, &MapRenderer::overlayBoxReset, &map, [this] { zoom.overlayBoxLeft = kOverlayBoxLeftStart; });
    QObject::connect(&map, &MapRenderer::layersChanged, &map, [this] { layers.refresh_layers(); });
    // The view is the context, so these reports stop once it is deleted. The log line reads as the
    // message, a colon and the layer.
    QObject::connect(&map, &MapRenderer::layerFailed, view_,
                     [&app](const QString& layer, const QString& message) {
                         app.statusLog.Memo_Lines_Add(message + QStringLiteral(": ") + layer);
                     });
    map.layers.add(hints.targetsLayer);
    map.layers.add(mouse.glueLayer);
    map.layers.add(measure.rulerLayer);
    map.layers.add(zoom.centreLayer);
    showProgressInFrame(app, map.loader());
}

void MapWiring::hookDownloads()
{
    App& app = app_;
    QObject::connect(&tileDownloader, &TileDownloader::statusLine, &map, &MapRenderer::status);
    // A web page sent instead of a tile of the manual downloads is shown to
    // the user, who may answer what the provider asks.
    QObject::connect(&tileDownloader, &TileDownloader::browserWanted, &tileDownloader, [&app](const QString& url) {
        // Without the browser window the request is dropped and the downloader gets no answer from
        // here.
        auto* browser = app.forms.fmInet.data();
        if (!browser)
            return;
        browser->edUrl->setText(url);
        // Keeps this handler until the user closes the window; other events go on being handled
        // meanwhile.
        browser->exec();
    });
    QObject::connect(&tileDownloader, &TileDownloader::redrawRequested, &map,
                     &MapRenderer::refresh_screen);
    // The user answers the downloads' questions; his rights decide.
    class Questions final : public TileDownloadQuestions {
    public:
        explicit Questions(App& app) : app_(app) {}
        bool askYesNo(const QString& title, const QString& text) override
        {
            // The balloon's answer is reduced to a bool, so the downloader sees only whether the
            // question was confirmed.
            return MessageBalloon::confirmed(
                app_.balloon.ask(title, text, BalloonKind::Confirmation, BalloonButtons::YesNo));
        }
        // The seam answers whether the right is denied, the downloader asks whether it is granted,
        // hence the negation.
        bool checkRight(Right right) override { return !app_.seams.shell.rightDenied(right); }

    private:
        App& app_;
    };
    downloadQuestions_ = std::make_unique<Questions>(app);
    // The downloader gets a plain pointer; downloadQuestions_ keeps the object alive for it.
    tileDownloader.setQuestions(downloadQuestions_.get());
    showProgressInFrame(app, tileDownloader);
    // The downloader is given the address of the session's flag, so a break set there by other
    // code reaches a run already under way.
    tileDownloader.setBreakFlag(&app.session.manualDownloadBreak);
    tileDownloader.setAutomaticRun(&map.loader());
}

void MapWiring::hookMouse()
{
    MapControls* controls = controls_;
    // The mouse, measuring and object logic refer to one another, so these links are set once all
    // of them are constructed. The tool windows are owned here and passed to the object logic as a
    // plain pointer.
    mouse.parts.view = this;
    mouse.parts.measure = &measure;
    mouse.parts.objects = &objects;
    measure.editor = &objects;
    objectToolWindows_ = std::make_unique<ObjectToolWindows>(app_);
    objects.dialogs = objectToolWindows_.get();
    // Either tool button may be missing from the controls; its connection is then left out, while
    // the menu actions below are always connected.
    if (controls->btRuler)
        QObject::connect(controls->btRuler, &QToolButton::clicked, controls,
                         [this](bool down) { measure.btRulerClick(down); });
    if (controls->btArea)
        QObject::connect(controls->btArea, &QToolButton::clicked, controls,
                         [this](bool down) { measure.btAreaClick(down); });
    QObject::connect(controls->itDeleteRuler, &QAction::triggered, controls,
                     [this] { measure.itDeleteRulerClick(); });
    QObject::connect(controls->itDeleteAllRuler, &QAction::triggered, controls,
                     [this] { measure.itDeleteAllRulerClick(); });
    // The click is looked up at the cursor's last map position, not at a point carried by the
    // signal. The ruler box background is dropped only if no hint background is shown afterwards.
    QObject::connect(view_, &MapView::clicked, controls, [this] {
        hints.ImageClick(mouse.cursorLon, mouse.cursorLat);
        if (!mouse.hintBackground.shown)
            mouse.rulerBoxBackground.drop();
    });
    QObject::connect(view_, &MapView::contextMenuRequested, controls,
                     [controls](const QPoint& global) { controls->popupMenu(global); });
}

void MapWiring::setStatusCoords(const QString& text)
{
    if (Frame* f = app_.frame())
        f->setStatusText(StatusPanel::Coordinates, text);
}

void MapWiring::enablePointItems(bool enabled)
{
    controls_->itPoint1->setEnabled(enabled);
    controls_->itPoint2->setEnabled(enabled);
}

void MapWiring::enableHalvornAck(bool enabled)
{
    controls_->itKvitMessHalvorn->setEnabled(enabled);
}

// Input, timers and queued signals are handled inside this call, so a caller must expect the map's
// state to have changed when it returns.
void MapWiring::processEvents()
{
    QCoreApplication::processEvents();
}

// Either tool may be missing: during construction they are not made yet, and after stopPrerender()
// they are gone.
void MapWiring::controlsChanged()
{
    controls_->syncNavigation();
    if (rasters_)
        rasters_->selectBoxChanged();
    if (tileTools_)
        tileTools_->selectBoxChanged();
}

void MapWiring::stop_player()
{
    app_.seams.monitor.stop_player();
}

bool MapWiring::hoverHints(int x, int y)
{
    return hints.hoverSearch(x, y);
}

void MapWiring::hookZoom()
{
    zoom.parts.view = this;
}

void MapWiring::setLevelCaption(int level)
{
    controls_->setLevelCaption(level);
}

void MapWiring::setCheckedLevel(int level)
{
    controls_->setCheckedLevel(level);
}

void MapWiring::repaint()
{
    if (view_)
        view_->repaint();
}

// repaint() draws at once instead of queuing the paint as update() would, so the window is current
// when this returns.
void MapWiring::repaintWindow()
{
    if (form1_)
        form1_->repaint();
}

void MapWiring::setScrollMaximum(int maximum)
{
    controls_->setScrollMaximum(maximum);
}

void MapWiring::showScrollBars(bool visible)
{
    controls_->showScrollBars(visible);
}

// The same switch shows in the map's menu and as a check box in the options window; both are
// written so that they agree whichever one was used.
void MapWiring::scrollButtonsChanged(bool on)
{
    controls_->setMenuCheck(controls_->itScroll, on);
    if (windowControls_)
        windowControls_->write(QStringLiteral("fmOptions"), QStringLiteral("chScroll"), ControlKind::Check, on);
}

void MapWiring::scaleExtraInfoChanged(bool on)
{
    controls_->setMenuCheck(controls_->itDopInfo, on);
    if (windowControls_)
        windowControls_->write(QStringLiteral("fmOptions"), QStringLiteral("chDopInfo"), ControlKind::Check, on);
}

void MapWiring::save_params()
{
    app_.seams.shell.save_params();
}

void MapWiring::resetOverlayBox()
{
    zoom.overlayBoxLeft = kOverlayBoxLeftStart;
}

// The view is set first, then the controls are brought to the current state once; later changes
// arrive through stateChanged() and stripChanged().
void MapWiring::hookLayers()
{
    MapControls* controls = controls_;
    layers.view = this;
    controls->syncLayers();
    controls->syncStrip();
    // The layer strip's caption is a named text: rebuilt in the new language.
    QObject::connect(&Language::instance(), &Language::languageChanged, controls,
                     [this] { layers.refresh_layers(); });
}

void MapWiring::stateChanged()
{
    controls_->syncLayers();
}

void MapWiring::stripChanged()
{
    controls_->syncStrip();
}

void MapWiring::refresh_main_screen()
{
    map.refresh_main_screen();
}

void MapWiring::refresh_screen()
{
    map.refresh_screen();
}

void MapWiring::chGradClick(bool checked)
{
    map.chGradClick(checked);
}

void MapWiring::chVectorClick(bool checked)
{
    map.chVectorClick(checked);
}

void MapWiring::optionPanelsChanged()
{
    controls_->syncOptionPanels();
}

void MapWiring::hookHints()
{
    hints.parts.view = this;
}

// WindowState is given a reference to the form controls, so these are made first and must live as
// long as it does.
void MapWiring::hookWindowState()
{
    App& app = app_;
    windowControls_ = std::make_unique<FormControls>(app, *form1_);
    windowState_ = std::make_unique<WindowState>(app.settings, *windowControls_, WindowStateParts{this, nullptr});
}

// Called after construction, when rasters_ exists. Both sequences are remembered so that the
// destructor can take these entries out again.
void MapWiring::hookStartup(StartupSequence& startup, Shutdown& shutdown)
{
    startup.parts().map = this;
    startup.parts().rasters = rasters_.get();
    startup_ = &startup;
    shutdown.parts().map = this;
    shutdown_ = &shutdown;
}

// Unlike showScrollBars(), this also sets the menu's check mark, and it does nothing once the
// controls are gone.
void MapWiring::scrollBars(bool shown)
{
    if (!controls_)
        return;
    controls_->showScrollBars(shown);
    controls_->setMenuCheck(controls_->itScroll, shown);
}

void MapWiring::dopInfo(bool shown)
{
    if (controls_)
        controls_->setMenuCheck(controls_->itDopInfo, shown);
}

// Only stores the position and level in the renderer. Nothing is redrawn here and the zoom
// controls do not follow; restoreZoom() sets those.
void MapWiring::setMapCentre(double lon, double lat, int zoomLevel)
{
    map.curLon = lon;
    map.curLat = lat;
    map.curZoom = zoomLevel;
}

void MapWiring::mapCentre(double* lon, double* lat, int* zoomLevel)
{
    *lon = map.curLon;
    *lat = map.curLat;
    *zoomLevel = map.curZoom;
}

void MapWiring::restoreMapSwitches()
{
    layers.restoreFromSettings();
}

void MapWiring::restoreZoom(int level)
{
    zoom.setLevelShown(level);
    zoom.chlevel();
}

bool MapWiring::allowed(Right right)
{
    return app_.users.allowed(right);
}

void MapWiring::clearMapImage()
{
    map.clear_image();
}

void MapWiring::get_pos_windows()
{
    windowState_->get_pos_windows();
}

// Ends the map's background work while the window still stands: the tools first, as they were
// built on this object, then the downloads, then the renderer. The destructor goes through the
// same steps again.
void MapWiring::stopPrerender()
{
    tileTools_.reset();
    rasters_.reset();
    tileDownloader.cancel();
    map.shutdown();
}

// This and the restore calls below go to windowState_, which the constructor has made, so they
// need no test for null.
void MapWiring::restoreMapView()
{
    windowState_->restoreMapCentre();
}

void MapWiring::restoreControls()
{
    windowState_->restoreControls();
}

void MapWiring::restoreWindow()
{
    windowState_->restoreWindow();
}

void MapWiring::restoreShifts()
{
    windowState_->restoreShifts();
}

void MapWiring::restoreAllVehicles()
{
    windowState_->restoreViewSwitches();
}

void MapWiring::restoreBookmarkBoxes()
{
    windowState_->restoreBookmarkBoxes();
}

void MapWiring::refresh_layers()
{
    layers.refresh_layers();
}

// Reads the vector map styles for the current translucency setting. A failure is thrown with the
// reader's reason in the text, so a caller that wants to go on without the styles has to catch it.
void MapWiring::refresh_color_primitives()
{
    QString error;
    if (!map.vectorStyles.refresh_color_primitives(app_.settings.translucentPresets, &error))
        throw std::runtime_error(
            QStringLiteral("стили векторных карт не прочитаны: %1").arg(error).toStdString());
}

void MapWiring::resetBusyBox()
{
    zoom.overlayBoxLeft = kOverlayBoxLeftStart;
}

std::unique_ptr<MapWiring> wireMap(App& app, TForm1& form1, StartupSequence& startup,
                                   Shutdown& shutdown)
{
    // The tile cache's folder tree, which the downloads store into, is made
    // at every start by the program's look for it (Program::lookForCacheFolders)
    // and the schema upgrade after it.
    auto wiring = std::make_unique<MapWiring>(app, form1, appDir());
    // Done as a separate step because it registers the finished object, rasters included, with
    // start-up and close. The caller owns the result, and destroying it withdraws the
    // registration.
    wiring->hookStartup(startup, shutdown);
    return wiring;
}

}  // namespace corvane
