#pragma once
// The remote service client's link to the program: its report to the status
// log, errors panel and balloon, the break button relayed to a running
// exchange, and its close at shutdown.
#include "intake/service_link.h"
#include "intake/service_report.h"
#include "shell/seams.h"

#include <memory>

namespace corvane {

class App;

struct ServiceWiring : IntakeServiceClient {
    explicit ServiceWiring(App& app);
    ~ServiceWiring() override;
    ServiceWiring(const ServiceWiring&) = delete;
    ServiceWiring& operator=(const ServiceWiring&) = delete;

    void close_sock() override;

    App& app;
    ProgramServiceReport report;
    ServiceLink link;
};

std::unique_ptr<ServiceWiring> wireService(App& app);

}  // namespace corvane
