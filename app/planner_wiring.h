#pragma once
// The maintenance planner in the running program: its timers tmCalendar and
// tmShut, the main window's notice and power-off panels, the planner dialog
// behind the main window's button btCalendar, the start-up's part, and the
// five tasks: the planned copy and the optimisation of the database page,
// the cleanup of old messages, and tasks 4 and 5 through the parts their
// owners hand in (`controlPoints`, `mileage`; a task whose part is not
// there fails with a line saying so).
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

    // The parts of tasks 2, 4 and 5 (their owners set them).
    PlannerCleanup* cleanup = nullptr;
    PlannerControlPoints* controlPoints = nullptr;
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
