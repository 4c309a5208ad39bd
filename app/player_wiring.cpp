/*
 * Lets the track player work on the map, the point list and the settings through one host object,
 * whose methods mostly forward to the part concerned. The zoom, the lamps and the hints hold
 * pointers to the same object, to ask whether the player runs and at which record it stands. The
 * constructor sets these pointers, and the destructor takes back those that still lead here.
 */
#include "app/player_wiring.h"

#include "app/map_wiring.h"
#include "app/map_wiring_monitor.h"
#include "map/map_pictures.h"
#include "map/projection.h"
#include "monitor/windows/player_bar.h"
#include "monitor/windows/point_list_panel.h"
#include "shell/app.h"
#include "shell/windows/tform1.h"

#include <QListView>

namespace corvane {

PlayerWiring::PlayerWiring(App& app, TForm1& form, MapWiring& map, MonitorWiring& monitor, TrackPlayer& player)
    : app_(app), map_(map), monitor_(monitor), player_(player)
{
    player_.host = this;
    bar_ = new PlayerBar(player_, app.settings.wholeRoute);
    form.placePlayer(bar_);
    map_.zoom.parts.player = this;
    monitor_.lamps.lamps.parts.player = this;
    map_.hints.parts.player = this;
    // A whole redraw (a move of the track bar by hand, the zoom, new tiles)
    // replaces the picture the car's saved square was taken from.
    redrawn_ = QObject::connect(&map_.map, &MapRenderer::redrawStarted, &player_, [this] { player_.mapRedrawn(); });
}

PlayerWiring::~PlayerWiring()
{
    // The connection's context is player_, not this object, so it could outlive the wiring if it
    // were not cut by hand.
    QObject::disconnect(redrawn_);
    // Stopped while host is still set, so that the player can reach the map during the stop.
    player_.stop_player();
    player_.host = nullptr;
    if (map_.zoom.parts.player == this)
        map_.zoom.parts.player = nullptr;
    if (monitor_.lamps.lamps.parts.player == this)
        monitor_.lamps.lamps.parts.player = nullptr;
    if (map_.hints.parts.player == this)
        map_.hints.parts.player = nullptr;
    // The guarded pointer is null if the bar was already deleted elsewhere, and the delete then
    // does nothing.
    delete bar_.data();
}

QImage* PlayerWiring::mapPicture()
{
    return &map_.map.image();
}

qint64 PlayerWiring::originX()
{
    return map_.map.screenOriginX();
}

qint64 PlayerWiring::originY()
{
    return map_.map.screenOriginY();
}

bool PlayerWiring::worldPixel(double lon, double lat, qint64& x, qint64& y)
{
    WorldPixel p;
    // On failure x and y keep the caller's values.
    if (!calc_xy(lon, lat, map_.map.curZoom, app_.settings.baseMapType, p))
        return false;
    x = p.x;
    y = p.y;
    return true;
}

void PlayerWiring::animate_screen(double lon, double lat)
{
    map_.zoom.animate_screen(lon, lat);
}

void PlayerWiring::setCurrentPoint(double lon, double lat)
{
    // Only the stored centre changes; nothing is drawn until a refresh is asked for.
    map_.map.curLon = lon;
    map_.map.curLat = lat;
}

void PlayerWiring::refresh_screen()
{
    app_.seams.map.refresh_screen();
}

// Only the picture in memory changed: the view paints it at its next turn.
void PlayerWiring::repaintMap()
{
    if (MapView* view = map_.view())
        view->update();
}

void PlayerWiring::dropHint()
{
    map_.mouse.hintBackground.drop();
}

void PlayerWiring::selectListRow(int row)
{
    PointListPanel* panel = monitor_.panel();
    if (!panel || !panel->chPoints)
        return;
    QListView* list = panel->chPoints;
    // Painting is held off while the row changes; switching updates on again schedules the
    // repaint.
    list->setUpdatesEnabled(false);
    list->setCurrentIndex(monitor_.monitor.points.index(row));
    list->setUpdatesEnabled(true);
}

void PlayerWiring::refresh_speedometer()
{
    monitor_.refresh_speedometer();
}

void PlayerWiring::refresh_fuel_level()
{
    app_.seams.analysis.refresh_fuel_level();
}

void PlayerWiring::drawTrack(QPainter& canvas, qint64 ox, qint64 oy)
{
    const QSize size = map_.map.image().size();
    const LayerSwitches on = LayerSwitches::fromSettings(app_.settings);
    // The order matters, since later slots are painted over earlier ones: Stop over Groute, P over
    // both.
    for (LayerSlot slot : {LayerSlot::Groute, LayerSlot::Stop, LayerSlot::P})
        map_.map.layers.drawSlot(slot, LayerPass::Screen, canvas, ox, oy, size, on);
}

QImage PlayerWiring::carPicture()
{
    // The sets lie six apart and the sixth picture of a set is taken: set 0 gives index 5, set 2
    // gives 17.
    return corvane::mapPicture(PictureList::PngCar, 6 * monitor_.carPictureSet() + 5);
}

void PlayerWiring::save_params()
{
    app_.seams.shell.save_params();
}

bool PlayerWiring::playerRunning()
{
    return player_.playing();
}

int PlayerWiring::playerReference()
{
    return player_.currentRecord();
}

}  // namespace corvane
