#pragma once
// The remote service client's link to the program: its report to the status
// log, errors panel and balloon, the break button relayed to a running
// exchange, and its close at shutdown.
#include "intake/service_link.h"
#include "intake/service_report.h"

#include <memory>

namespace corvane {

class App;

struct ServiceWiring {
    explicit ServiceWiring(App& app);
    ~ServiceWiring();
    ServiceWiring(const ServiceWiring&) = delete;
    ServiceWiring& operator=(const ServiceWiring&) = delete;

    App& app;
    ProgramServiceReport report;
    ServiceLink link;
};

std::unique_ptr<ServiceWiring> wireService(App& app);

}  // namespace corvane
