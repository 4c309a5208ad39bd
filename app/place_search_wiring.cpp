/*
 * Shows the search window when the main window reports a click on search, and moves the map to the
 * place passed back through centreOn. The window is attached at the first click, not in the
 * constructor.
 */
#include "app/place_search_wiring.h"

#include <QObject>

#include "app/map_wiring.h"
#include "shell/app.h"
#include "shell/windows/tform1.h"

namespace corvane {

PlaceSearchWiring::PlaceSearchWiring(App& app, TForm1& form, MapWiring& map)
    : app_(app), map_(map), context_(std::make_unique<QObject>())
{
    QObject::connect(&form, &TForm1::searchClicked, context_.get(), [this] { btSearchClick(); });
}

PlaceSearchWiring::~PlaceSearchWiring()
{
    context_.reset();
    if (auto* window = app_.forms.fmSearch.data())
        window->hide();
}

void PlaceSearchWiring::btSearchClick()
{
    auto* window = app_.forms.fmSearch.data();
    if (!window)
        return;
    if (!attached_) {
        window->attach(app_, *this);
        attached_ = true;
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void PlaceSearchWiring::centreOn(double lon, double lat)
{
    // curZoom stays as it is, so the place is shown at the present zoom.
    map_.map.curLon = lon;
    map_.map.curLat = lat;
    map_.map.refresh_screen();
}

}  // namespace corvane
