#pragma once
// The maintenance planner in the running program: its timers tmCalendar and
// tmShut, the main window's notice and power-off panels, the planner dialog
// behind the main window's button btCalendar, the start-up's part, and the
// five tasks: the planned copy and the optimisation of the database page,
// the cleanup of old messages (the archives' part), the control points by
// the settlements directory (the analysis seam's calc_control_points), and
// the mileage through the part its owner hands in (`mileage`; without it
// the task fails with a line saying so).
#include "data/maintenance_planner.h"
#include "shell/startup_parts.h"

#include <memory>

class QToolButton;

namespace corvane {

class App;
class PlannerPanels;
class Program;
class TForm1;

// The cleanup of old messages (refresh_archives); null until the archives
// are wired.
class PlannerCleanup {
public:
    virtual ~PlannerCleanup() = default;
    // The messages moved out; false with *error when the run failed.
    virtual bool runCleanup(QString* error) = 0;
};

class PlannerWiring : public PlannerTasks, public StartupPlanner {
public:
    PlannerWiring(App& app, TForm1& form, Program& program);
    ~PlannerWiring() override;

    MaintenancePlanner& planner() { return *planner_; }
    PlannerPanels* panels() { return panels_.get(); }

    // The parts of tasks 2 and 5 (their owners set them).
    PlannerCleanup* cleanup = nullptr;
    PlannerMileage* mileage = nullptr;

    // The main window's button: the dialog shown modally; after "Применить"
    // the settings are saved and the done flags cleared; then tmCalendar
    // runs when a task is enabled.
    void btCalendarClick();

    bool backupTask(QString* error) override;
    bool cleanupTask(QString* error) override;
    bool optimizeTask(QString* error) override;
    bool controlPointsTask(bool* stopped, QString* error) override;
    bool mileageTask(QString* error) override;

    void clearScheduledTaskState() override;
    void startCalendar() override;

    QToolButton* btCalendar = nullptr;

private:
    App& app_;
    Program& program_;
    std::unique_ptr<MaintenancePlanner> planner_;
    std::unique_ptr<PlannerPanels> panels_;
};

}  // namespace corvane
