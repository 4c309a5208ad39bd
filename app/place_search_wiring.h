#pragma once
// The main window's btSearch opens the internet place search, whose places
// centre the map.
#include <memory>

#include "geo/windows/tfmsearch.h"

class QObject;

namespace corvane {

class App;
class MapWiring;
class TForm1;

class PlaceSearchWiring : public PlaceSearchMap {
public:
    PlaceSearchWiring(App& app, TForm1& form, MapWiring& map);
    ~PlaceSearchWiring() override;
    PlaceSearchWiring(const PlaceSearchWiring&) = delete;
    PlaceSearchWiring& operator=(const PlaceSearchWiring&) = delete;

    // btSearchClick: the window, stay-on-top and not modal.
    void btSearchClick();
    void centreOn(double lon, double lat) override;

private:
    App& app_;
    MapWiring& map_;
    bool attached_ = false;
    std::unique_ptr<QObject> context_;
};

}  // namespace corvane
