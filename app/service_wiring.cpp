#include "app/service_wiring.h"

#include "shell/app.h"

namespace corvane {

ServiceWiring::ServiceWiring(App& a)
    : app(a), report(a.statusLog, a.errorLog, a.balloon), link(a.settings, a.session, report)
{
    app.seams.intake.service = this;
}

ServiceWiring::~ServiceWiring()
{
    if (app.seams.intake.service == this)
        app.seams.intake.service = nullptr;
}

void ServiceWiring::close_sock() { link.close_sock(); }

std::unique_ptr<ServiceWiring> wireService(App& app) { return std::make_unique<ServiceWiring>(app); }

}  // namespace corvane
