#pragma once
// The tracking and lamp timers joined to the main window: the two timers
// `tmTracking` (1000 ms) and `tmLamps` (100 ms), owned here and registered
// as polling timers, the countdown in status-bar panel 6,
// the object picker, the wait globe in `paGlobus`, the overlay over the map
// view, the blinking of the all-vehicles and alarm buttons and the alarm
// sounds.
//
// The wiring is the tracking timer's TrackingFrame and the lamp tick's
// LampWindow; the other parts (the reload, the track) are the monitor
// wiring's.
#include "intake/source_modes.h"
#include "monitor/lamp_tick.h"
#include "monitor/tracking_timer.h"

#include <QObject>
#include <QPointer>
#include <QToolButton>

#include <array>

#include <functional>
#include <memory>

class QTimer;
class QToolButton;

namespace corvane {

class App;
class LampGlobe;
class LampOverlay;
class LampSounds;
class ViewProjection;
class MapRenderer;
class MapView;
class TForm1;

class LampWiring : public QObject, public TrackingFrame, public LampWindow {
    Q_OBJECT
public:
    LampWiring(App& app, TForm1& form, SourceState& state, LinkState& link, QObject* parent = nullptr);
    ~LampWiring() override;

    TrackingTimer tracking;
    LampTick lamps;
    // The all-vehicles buttons (btAll, btAll_2, btAll_3), which blink while
    // the view is on; none until the view is wired.
    std::array<QPointer<QToolButton>, 3> allButtons;

    // The timers: `tmTracking` runs the tracking countdown, but only while
    // neither busy nor closing is set; `tmLamps` runs the lamp tick. Both
    // are off until start-up starts them (startTimers).
    QTimer* tmTracking() const { return tmTracking_; }
    QTimer* tmLamps() const { return tmLamps_; }
    void startTimers();
    // One tick of `tmTracking` (the guard, then the countdown).
    void tmTrackingTimer();

    // TrackingFrame: the main window's tracking button, picker and panel 6.
    bool trackingButtonDown() override;
    bool statusBoardBusy() override;
    void setCountdownPanel(const QString& text) override;
    void enableObjectPicker(bool enabled) override;
    void processEvents() override;
    void logLine(const QString& line, bool append) override;  // the status log

    // Lays the overlay over the map view; `projection` gives a position's
    // pixel in the view.
    void attachMap(QWidget* mapView, std::unique_ptr<ViewProjection> projection);

    // attachMap over the map engine's view: positions through the base map's
    // projection at the current zoom, less the picture's origin, plus the
    // drag offset.
    void attachMapView(MapRenderer& renderer, MapView& view);

    LampOverlay* overlay() const { return overlay_; }
    LampGlobe* globe() const { return globe_; }

    // Where the alarm sounds go (default: LampSounds; tests put a silent
    // sink here).
    std::function<void(int sound)> soundSink;

    // LampWindow: the main window's buttons, panels, overlay and globe.
    bool statusBoardDown() override;
    bool globeVisible() override;
    bool allButtonDown() override;
    bool alarmButtonEnabled() override;
    void playSound(int sound) override;
    void blinkAllButton(const BlinkColours& checked) override;
    void blinkAlarmButton(const BlinkColours& checked, const BlinkColours& normal) override;
    void setCoordPanel(const QString& text) override;
    void updateMap() override;
    void updateGlobe() override;
    void refresh_mess_halvorn() override;

    // The button colours last set, for the blinking (and tests).
    static QString blinkStyle(const BlinkColours& checked, const BlinkColours* normal);

private:
    void setStyle(QToolButton* button, const QString& style);

    App& app_;
    QPointer<TForm1> form_;
    QPointer<LampOverlay> overlay_;
    QPointer<LampGlobe> globe_;
    std::unique_ptr<LampSounds> sounds_;
    QTimer* tmTracking_ = nullptr;
    QTimer* tmLamps_ = nullptr;
};

}  // namespace corvane
