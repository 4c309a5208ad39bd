/*
 * Makes the remote service client reachable while this object lives: the constructor puts it into
 * the intake seam and gives its account operations to the options and programmer windows that
 * exist by then, and the destructor takes them back.
 */
#include "app/service_wiring.h"

#include "shell/app.h"
#include "intake/windows/tfmuniprog.h"
#include "shell/windows/tfmoptions.h"

namespace corvane {

ServiceWiring::ServiceWiring(App& a, LinkState& lamp, DataModule* data)
    : app(a), report(a.statusLog, a.errorLog, a.balloon), link(a.settings, a.session, report),
      account(a, link, lamp, data)
{
    app.seams.intake.service = this;
    if (TfmOptions* options = app.forms.fmOptions.data())
        options->setServiceTools(&account);
    if (TfmUniprog* programmer = app.forms.fmUniprog.data())
        programmer->setService(&account);
}

ServiceWiring::~ServiceWiring()
{
    if (TfmOptions* options = app.forms.fmOptions.data())
        options->setServiceTools(nullptr);
    if (TfmUniprog* programmer = app.forms.fmUniprog.data())
        programmer->setService(nullptr);
    // Cleared only while the seam still points here, so a client registered later keeps its place.
    if (app.seams.intake.service == this)
        app.seams.intake.service = nullptr;
}

void ServiceWiring::close_sock() { link.close_sock(); }

std::unique_ptr<ServiceWiring> wireService(App& app, LinkState& lamp, DataModule* data)
{
    return std::make_unique<ServiceWiring>(app, lamp, data);
}

}  // namespace corvane
