/*
 * Builds the laid routes' map layer, panel and editor, and serves the program parts that reach the
 * routes through the seams or the draft's view pointer. Construction enters this object in those
 * shared places, and destruction takes it out again. Panel signals change the map's centre or the
 * pin state and then ask app_.seams.map for a redraw, while route states go to stateStore_, which
 * reports back by signal. The panel and editor sit in QPointers, so the methods test them before
 * use.
 */
#include "app/routes_wiring.h"

#include "app/map_wiring.h"
#include "app/map_wiring_monitor.h"
#include "data/data_module.h"
#include "geo/windows/routes_panel.h"
#include "geo/windows/tfmaddgroupr.h"
#include "geo/windows/tfmaddr.h"
#include "geo/windows/tfmlroptions.h"
#include "map/windows/map_controls.h"
#include "monitor/gps_point.h"
#include "shell/app.h"
#include "shell/windows/tform1.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QToolButton>

namespace corvane {

std::vector<LonLatPoint> trackRoutePositions(const TrackPoints& track)
{
    // Records that are not positions are skipped, so the result may be shorter than the track, and
    // it is empty when none qualify.
    std::vector<LonLatPoint> out;
    for (const TrackPoint& p : track.records())
        if (p.isPosition())
            out.push_back(LonLatPoint{p.lon, p.lat});
    return out;
}

RoutesWiring::RoutesWiring(App& app, TForm1* form, MapWiring& map, MonitorWiring* monitor, DataModule& data)
    : routes(map.objects.route),
      layer(routes, app.settings, map.map.curZoom),
      app_(app),
      form_(form),
      map_(map),
      monitor_(monitor),
      data_(data)
{
    // routes and layer are ready here because the class declares them in that order, and layer is
    // built from routes. placePanel runs last, as it hands routes, data_ and this object to the
    // new widgets.
    routes.draft.newRouteColor = app_.settings.newRouteColor;
    routes.draft.view = this;
    map_.map.layers.add(layer);
    app_.seams.geo.routes = this;
    stateStore_.setConnections(&data_);
    QObject::connect(&stateStore_, &StateSaveStore::saved, &stateStore_, [this](bool ok, const QString& error) {
        // A successful save is silent; a failed one leaves a line with the store's error text.
        if (!ok)
            app_.Memo_Lines_Add(QStringLiteral("Состояние маршрутов не сохранено: ") + error);
    });
    placePanel();
}

RoutesWiring::~RoutesWiring()
{
    // The slot is cleared just when it still holds this object, so another instance registered
    // since then keeps its place. The draft's view follows the same rule.
    if (app_.seams.geo.routes == this)
        app_.seams.geo.routes = nullptr;
    if (routes.draft.view == this)
        routes.draft.view = nullptr;
    // The layer is a member of this object and must leave the map's list before it is destroyed.
    map_.map.layers.remove(layer);
    // The editor was built on the panel, so it goes first. If either is already gone, its QPointer
    // reads null and delete does nothing.
    delete editor_.data();
    delete panel_.data();
}

RoutesPanel* RoutesWiring::panel() const
{
    return panel_.data();
}

RoutesEditor* RoutesWiring::editor() const
{
    return editor_.data();
}

QSqlDatabase RoutesWiring::db() const
{
    return data_.db();
}

bool RoutesWiring::connected() const
{
    return data_.isConnected();
}

void RoutesWiring::placePanel()
{
    panel_ = new RoutesPanel(routes);
    RoutesPanel* panel = panel_;
    if (form_)
        form_->placeLaidRoutes(panel);
    editor_ = new RoutesEditor(app_, routes, *panel, *this, panel);
    editor_->setConnections(&data_);
    editor_->setDialogs(app_.forms.fmAddGroupR.data(), app_.forms.fmAddR.data(),
                        app_.forms.fmLROptions.data());
    QObject::connect(panel, &RoutesPanel::checksChanged, panel, [this] { app_.seams.map.refresh_screen(); });
    QObject::connect(panel, &RoutesPanel::redrawRequested, panel, [this] { app_.seams.map.refresh_screen(); });
    QObject::connect(panel, &RoutesPanel::viewRequested, panel, [this](double lon, double lat) {
        map_.map.curLon = lon;
        map_.map.curLat = lat;
        app_.seams.map.refresh_screen();
    });
    QObject::connect(panel, &RoutesPanel::pinnedChanged, panel, [this](bool pinned) { panelPinned(pinned); });
    if (form_)
        QObject::connect(form_, &TForm1::laidRoutesToggled, panel, [this](bool down) {
            // Closing the panel also unpins it and resets the overlay box; opening skips that
            // step. Both directions save the parameters and refresh the main screen.
            if (!down && panel_) {
                panel_->setPinned(false);
                map_.zoom.overlayBoxLeft = kOverlayBoxLeftStart;
            }
            app_.seams.shell.save_params();
            app_.seams.map.refresh_main_screen();
        });
}

void RoutesWiring::panelPinned(bool pinned)
{
    if (form_)
        form_->pinLaidRoutes(pinned);
    map_.map.clear_image();
    app_.seams.map.refresh_screen();
    map_.zoom.overlayBoxLeft = kOverlayBoxLeftStart;
}

void RoutesWiring::refresh_tvLaidRoutes()
{
    if (editor_)
        editor_->rebuild();
}

void RoutesWiring::save_state_routes()
{
    if (connected())
        stateStore_.save(routes);
}

bool RoutesWiring::finishStateSaves(int timeoutMs)
{
    return stateStore_.finishBeforeExit(timeoutMs);
}

void RoutesWiring::abandonStateSaves()
{
    stateStore_.abandon();
}

void RoutesWiring::setRouteDrawing(bool down)
{
    // up_all_buttons_obj with no sender: the editor's tool ends.
    if (map_.measure.editor)
        map_.measure.editor->up_all_buttons_obj();
    // Written after the object tool has ended, so the value asked for here is the one that stands
    // when the controls are synchronised below.
    map_.mouse.routeDrawing = down;
    // Read again at this point so that a colour changed in the settings since construction applies
    // to the draft.
    routes.draft.newRouteColor = app_.settings.newRouteColor;
    if (MapControls* c = map_.controls())
        c->syncNavigation();
}

std::vector<LonLatPoint> RoutesWiring::trackPositions()
{
    if (!monitor_)
        return {};
    return trackRoutePositions(monitor_->monitor.selection.trackPoints);
}

double RoutesWiring::trackLengthKm()
{
    return monitor_ ? monitor_->monitor.selection.trackLengthKm : 0;
}

void RoutesWiring::draftChanged()
{
    if (panel_)
        panel_->showDraftLength();
}

void RoutesWiring::routeToolChanged()
{
    if (!panel_)
        return;
    // setChecked would otherwise emit the button's signals and could be taken for a click, when it
    // is just showing a state the mouse already has.
    const QSignalBlocker block(panel_->btNavigation2);
    panel_->btNavigation2->setChecked(map_.mouse.routeDrawing);
}

std::unique_ptr<RoutesWiring> wireRoutes(App& app, TForm1& form, MapWiring& map, MonitorWiring& monitor,
                                         DataModule& data)
{
    // The caller owns the result. The app and map must outlive it, since its destructor still uses
    // both.
    return std::make_unique<RoutesWiring>(app, &form, map, &monitor, data);
}

}  // namespace corvane
