/*
 * Queues a write of the routes' check marks, carried out by saveRouteChecks on the connection the
 * job is handed.
 */
#include "geo/route_state_store.h"

#include "geo/laid_routes.h"
#include "geo/route_store.h"

namespace corvane {

RouteStateStore::RouteStateStore(QObject* parent) : StateSaveStore(QStringLiteral("route_states"), parent) {}

RouteStateStore::~RouteStateStore() = default;

void RouteStateStore::save(const LaidRoutes& routes)
{
    // The capture is evaluated here, so the job itself never touches routes.
    ask([states = routes.checkStates()](QSqlDatabase db, QString* error) {
        return saveRouteChecks(db, states, error);
    });
}

}  // namespace corvane
