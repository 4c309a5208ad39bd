#pragma once
// The start-up steps of the monitoring part (StartupMonitor): the status
// lamps' two animation phases back to their start (first pass), the
// tracking and lamp timers started, the status board's click flag cleared
// before the first map drawing. Besides, the map's busy box is put back to
// its left margin whenever the main window is resized. The part leaves the
// sequence when this object goes.
#include "shell/startup_parts.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace corvane {

class App;
class LampWiring;
class MapWiring;
class MonitorWiring;
class Program;
class StartupSequence;
class TForm1;

class StartupStepsWiring : public QObject, public StartupMonitor {
public:
    StartupStepsWiring(App& app, TForm1& form, MapWiring& map, LampWiring& lampWiring,
                       StartupSequence& startup);
    ~StartupStepsWiring() override;
    StartupStepsWiring(const StartupStepsWiring&) = delete;
    StartupStepsWiring& operator=(const StartupStepsWiring&) = delete;

    // StartupMonitor
    void resetLamps() override;
    void startTimers() override;
    void clearStatusBoardBusy() override;

    // Puts the map's busy box back to its margin after every resize of the
    // main window (the window's own resize handler centres the panels).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    App& app_;
    QPointer<TForm1> form_;
    MapWiring& map_;
    LampWiring& lamps_;
    StartupSequence& startup_;
};

std::unique_ptr<StartupStepsWiring> wireStartupSteps(App& app, TForm1& form1, MapWiring& map,
                                                     MonitorWiring& monitor, Program& program);

}  // namespace corvane
