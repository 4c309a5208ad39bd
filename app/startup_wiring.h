#pragma once
// The start-up steps whose work lives in the map and monitoring parts but
// that no other wiring fills: the status lamps' two animation phases back to
// their start (first pass), the status board's click flag cleared before the
// first map drawing, the vector style presets read from the built-in tables
// (every pass), and the map's busy box put back to its left margin whenever
// the main window is resized. A hook that is filled already is left alone;
// the hooks filled here are emptied again when this object goes.
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace corvane {

class App;
class LampWiring;
class MapWiring;
class MonitorWiring;
class Program;
class TForm1;
struct StartupHooks;

class StartupStepsWiring : public QObject {
public:
    StartupStepsWiring(App& app, TForm1& form, MapWiring& map, LampWiring& lampWiring,
                       StartupHooks& hooks);
    ~StartupStepsWiring() override;
    StartupStepsWiring(const StartupStepsWiring&) = delete;
    StartupStepsWiring& operator=(const StartupStepsWiring&) = delete;

    // Puts the map's busy box back to its margin after every resize of the
    // main window (the window's own resize handler centres the panels).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill(std::function<void()>& hook, std::function<void()> fn);

    App& app_;
    QPointer<TForm1> form_;
    MapWiring& map_;
    std::vector<std::function<void()>*> filled_;
};

std::unique_ptr<StartupStepsWiring> wireStartupSteps(App& app, TForm1& form1, MapWiring& map,
                                                     MonitorWiring& monitor, Program& program);

}  // namespace corvane
