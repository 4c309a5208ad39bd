/*
 * Registers itself as the map hints' camera opener and shows the viewer window, if there is one,
 * for the clicked camera.
 */
#include "app/web_cam_wiring.h"

#include "geo/windows/tfmwebcam.h"
#include "shell/app.h"

namespace corvane {

WebCamWiring::WebCamWiring(App& app, MapHints& hints) : app_(app), hints_(hints)
{
    hints_.parts.webCam = this;
}

WebCamWiring::~WebCamWiring()
{
    if (hints_.parts.webCam == this)
        hints_.parts.webCam = nullptr;
}

void WebCamWiring::openWebCam(const QString& link, const QString& camera)
{
    auto* viewer = app_.forms.fmWebCam.data();
    if (!viewer)
        return;
    // Settings are handed over once, at the first opening that finds a viewer.
    if (!settingsGiven_) {
        viewer->setSettings(app_.settings);
        settingsGiven_ = true;
    }
    viewer->link = link;
    viewer->camera = camera;
    viewer->exec();
}

}  // namespace corvane
