#pragma once
// The views of the objects' current state in one run: the all-vehicles
// view (its three "Все ТС" buttons, the picker, the map layer, the hint
// targets and the positions the map's pick step reads) and the instruments
// panel (the speedometer half of `pGPS`, "Приборы" and the panel's corner).
// They and the track player's stop make the monitor seams' views part.
#include "monitor/all_vehicles.h"
#include "monitor/windows/instruments_panel.h"
#include "shell/seams.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QToolButton;

namespace corvane {

class App;
class InstrumentsFrame;
class MapWiring;
class MonitorWiring;
class Objects;
class TForm1;
class ViewsButtons;

class ViewsWiring : public MonitorViews {
public:
    ViewsWiring(App& app, TForm1& form, MapWiring& map, MonitorWiring& monitor, Objects& objects);
    ~ViewsWiring() override;
    ViewsWiring(const ViewsWiring&) = delete;
    ViewsWiring& operator=(const ViewsWiring&) = delete;

    AllVehicles allVehicles;

    // MonitorViews
    void refresh_all_gps() override;
    void refresh_speedometer() override;
    void stop_player() override;

    // The three "Все ТС" buttons: a click with the clicked button's state.
    void btAllClick(int tag, bool down);
    // "Приборы".
    void btGPSClick(bool down);
    // A press on the panel; true when it was in the closing corner.
    bool pGPSMouseDown(int x, int y);
    // The map's point menu: the selection's start or end moment from the
    // hinted track point.
    void itPoint1Click();
    void itPoint2Click();

    QToolButton* allButton(int tag) const;
    QToolButton* btGPS() const;
    InstrumentsPanel* instruments() const;

private:
    class VehicleHints;

    void placeButtons();
    void placeInstruments();
    // The map's positions of the view, for the pick step.
    void shareEntries();
    // The panel closed by its corner; false when there is no main window.
    bool closeInstruments();
    void pointItem(bool start);

    App& app_;
    QPointer<TForm1> form_;
    MapWiring& map_;
    MonitorWiring& monitor_;
    Objects& objects_;
    std::unique_ptr<AllVehiclesLayer> layer_;
    std::unique_ptr<VehicleHints> hints_;
    std::unique_ptr<QObject> context_;
    QPointer<ViewsButtons> buttons_;
    QPointer<InstrumentsFrame> frame_;
};

}  // namespace corvane
