#pragma once
// The track player of one run: its strip in the main window's player bar,
// the map picture it draws the car on, the point list it follows, and the
// question whether it plays (the zoom's, and the lamp tick's, which leaves
// its own car out meanwhile), and the point up to which the track's points
// get hints.
#include "map/map_hints.h"
#include "map/zoom_control.h"
#include "monitor/lamp_tick.h"
#include "monitor/track_player.h"
#include "monitor/windows/player_bar.h"

#include <QMetaObject>
#include <QPointer>

namespace corvane {

class App;
class MapWiring;
class MonitorWiring;
class TForm1;

class PlayerWiring : public PlayerHost, public ZoomPlayer, public LampPlayer, public HintPlayer {
public:
    PlayerWiring(App& app, TForm1& form, MapWiring& map, MonitorWiring& monitor, TrackPlayer& player);
    ~PlayerWiring() override;
    PlayerWiring(const PlayerWiring&) = delete;
    PlayerWiring& operator=(const PlayerWiring&) = delete;

    PlayerBar* bar() const { return bar_; }

    // PlayerHost
    QImage* mapPicture() override;
    qint64 originX() override;
    qint64 originY() override;
    bool worldPixel(double lon, double lat, qint64& x, qint64& y) override;
    void animate_screen(double lon, double lat) override;
    void setCurrentPoint(double lon, double lat) override;
    void refresh_screen() override;
    void repaintMap() override;
    void dropHint() override;
    void selectListRow(int row) override;
    void refresh_speedometer() override;
    void refresh_fuel_level() override;
    void drawTrack(QPainter& canvas, qint64 originX, qint64 originY) override;
    QImage carPicture() override;
    void save_params() override;

    // ZoomPlayer and LampPlayer: tmPlayer runs.
    bool playerRunning() override;
    // HintPlayer: the record of the track bar's position; the points of the
    // track after it get no hint.
    int playerReference() override;

private:
    App& app_;
    MapWiring& map_;
    MonitorWiring& monitor_;
    TrackPlayer& player_;
    QPointer<PlayerBar> bar_;
    QMetaObject::Connection redrawn_;
};

}  // namespace corvane
