#pragma once
// The remote service client's link to the program: its report to the status
// log, errors panel and balloon, the break button relayed to a running
// exchange, its close at shutdown, and the account operations behind the
// options dialog's remote-service buttons.
#include "intake/service_account.h"
#include "intake/service_link.h"
#include "intake/service_report.h"
#include "shell/seams.h"

#include <memory>

namespace corvane {

class App;
class DataModule;
struct LinkState;

struct ServiceWiring : IntakeServiceClient {
    ServiceWiring(App& app, LinkState& lamp, DataModule* data = nullptr);
    ~ServiceWiring() override;
    ServiceWiring(const ServiceWiring&) = delete;
    ServiceWiring& operator=(const ServiceWiring&) = delete;

    void close_sock() override;

    App& app;
    ProgramServiceReport report;
    ServiceLink link;
    ServiceAccount account;
};

std::unique_ptr<ServiceWiring> wireService(App& app, LinkState& lamp, DataModule* data = nullptr);

}  // namespace corvane
