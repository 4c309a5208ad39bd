#pragma once
// The laid routes of the run joined to the program: the routes and their
// tree, the map layer refresh_lines in its slot, the routes panel in the
// dock panel "Маршруты" with its editor and dialogs, the route being laid
// shared with the map's object tools (one holder), and the parts the others
// reach them by: the start-up's tree build and the bookmark saver's route
// half (GeoRoutes), the mouse's route points (RouteDraftView).
#include "geo/laid_routes.h"
#include "geo/route_layer.h"
#include "geo/route_state_store.h"
#include "geo/windows/routes_editor.h"
#include "map/object_tool_data.h"
#include "shell/seams.h"

#include <QPointer>

#include <memory>
#include <vector>

namespace corvane {

class App;
class DataModule;
class MapWiring;
class MonitorWiring;
class RoutesPanel;
class TForm1;
class TrackPoints;

// The loaded track's plain positions (message code 255) in track order.
std::vector<LonLatPoint> trackRoutePositions(const TrackPoints& track);

class RoutesWiring : public GeoRoutes, public RoutesHost, public RouteDraftView {
public:
    RoutesWiring(App& app, TForm1* form, MapWiring& map, MonitorWiring* monitor, DataModule& data);
    ~RoutesWiring() override;
    RoutesWiring(const RoutesWiring&) = delete;
    RoutesWiring& operator=(const RoutesWiring&) = delete;

    LaidRoutes routes;
    RouteLayer layer;

    RoutesPanel* panel() const;
    RoutesEditor* editor() const;

    // GeoRoutes
    void refresh_tvLaidRoutes() override;
    void save_state_routes() override;
    bool finishStateSaves(int timeoutMs) override;
    void abandonStateSaves() override;
    // RoutesHost
    QSqlDatabase db() const override;
    bool connected() const override;
    void setRouteDrawing(bool down) override;
    std::vector<LonLatPoint> trackPositions() override;
    double trackLengthKm() override;
    // RouteDraftView
    void draftChanged() override;
    // btNavigation2 shows the mouse's routeDrawing.
    void routeToolChanged() override;

private:
    void placePanel();
    void panelPinned(bool pinned);

    App& app_;
    TForm1* form_;
    MapWiring& map_;
    MonitorWiring* monitor_;
    DataModule& data_;
    QPointer<RoutesPanel> panel_;
    QPointer<RoutesEditor> editor_;
    // The tick's check states, written on a worker of their own.
    RouteStateStore stateStore_;
};

std::unique_ptr<RoutesWiring> wireRoutes(App& app, TForm1& form, MapWiring& map, MonitorWiring& monitor,
                                         DataModule& data);

}  // namespace corvane
