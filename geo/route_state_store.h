#pragma once
// The laid routes' check states (save_state_routes) written by a store of
// their own off the main thread (StateSaveStore): a save copies the routes'
// states when it is asked.
#include "geo/state_save_store.h"

namespace corvane {

class LaidRoutes;

class RouteStateStore : public StateSaveStore {
    Q_OBJECT
public:
    explicit RouteStateStore(QObject* parent = nullptr);
    ~RouteStateStore() override;

    // The routes' check states as they are now; answered by saved.
    void save(const LaidRoutes& routes);
};

}  // namespace corvane
