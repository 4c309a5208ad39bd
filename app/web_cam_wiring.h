#pragma once
// The map's click on a web-camera bookmark opens the camera viewer.
#include "map/map_hints.h"

namespace corvane {

class App;
class MapHints;

class WebCamWiring : public HintWebCam {
public:
    WebCamWiring(App& app, MapHints& hints);
    ~WebCamWiring() override;
    WebCamWiring(const WebCamWiring&) = delete;
    WebCamWiring& operator=(const WebCamWiring&) = delete;

    // Shows the viewer modally for the camera's link and title.
    void openWebCam(const QString& link, const QString& camera) override;

private:
    App& app_;
    MapHints& hints_;
    bool settingsGiven_ = false;
};

}  // namespace corvane
