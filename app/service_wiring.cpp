#include "app/service_wiring.h"

#include "shell/app.h"

namespace corvane {

ServiceWiring::ServiceWiring(App& a)
    : app(a), report(a.statusLog, a.errorLog, a.balloon), link(a.settings, a.session, report)
{
    app.seams.intake.close_sock.set([this] { link.close_sock(); });
}

ServiceWiring::~ServiceWiring() { app.seams.intake.close_sock.reset(); }

std::unique_ptr<ServiceWiring> wireService(App& app) { return std::make_unique<ServiceWiring>(app); }

}  // namespace corvane
