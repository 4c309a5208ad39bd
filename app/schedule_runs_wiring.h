#pragma once
// The schedule runs joined to the program: the runs page in the schedule
// panel's "Движение объектов" with its dialogs, the rebuild of the open
// runs that start-up, putting on and taking off call (the typed part
// MonitorRuns), on the runs the status board shows.
#include "monitor/lamp_tick.h"
#include "monitor/schedule_runs_control.h"
#include "monitor/windows/schedule_runs_page.h"
#include "monitor/windows/tfmgraph.h"
#include "shell/seams.h"

#include <QPointer>

#include <memory>

namespace corvane {

class AlarmsWiring;
class App;
class MonitorWiring;
class DataModule;
class Program;
struct all_obj;
class SchedulesWiring;

class ScheduleRunsWiring : public MonitorRuns,
                           public RunsPageHost,
                           public LampSchedules,
                           public GraphHost,
                           public StatusCheckSettings {
public:
    ScheduleRunsWiring(App& app, DataModule& data, Program& program, SchedulesWiring& schedules,
                       AlarmsWiring& alarms, MonitorWiring& monitor);
    ~ScheduleRunsWiring() override;
    ScheduleRunsWiring(const ScheduleRunsWiring&) = delete;
    ScheduleRunsWiring& operator=(const ScheduleRunsWiring&) = delete;

    ScheduleRunsControl& control() { return *control_; }
    ScheduleRunsPage* page() const { return page_; }

    // MonitorRuns
    void refresh_mas_schedule() override;
    void refresh_active_schedule() override;
    void refresh_scr() override;  // the graph, shown or not

    // GraphHost
    const QVector<mas_sched>& runs() override;
    std::optional<GraphObject> objectOf(qint32 idObj) override;
    std::optional<GraphPosition> positionOf(qint32 idObj) override;
    std::optional<std::pair<double, double>> previousPosition(qint32 idObj) override;
    QColor routeColour() override;
    bool speedInKmh() override;
    int coordFormat() override;

    // StatusCheckSettings: the local server, the data-source mode, the
    // time zone, the capture radius and now.
    void fill(StatusCheckInput& in) override;

    // RunsPageHost
    QString login() override;
    bool timesAllowed() override;
    QStringList objectCaptions() override;
    double now() override;
    void completed(const QString& what) override;
    void failed(const QString& what) override;
    bool startCheck() override;

    // LampSchedules: the periodic check while the status board is shown,
    // and the missed point that sounds.
    bool scheduleAlarm() override;
    void refresh_schedule_status() override;

private:
    App& app_;
    DataModule& data_;
    Program& program_;
    MonitorWiring& monitor_;
    std::unique_ptr<ScheduleRunsControl> control_;
    QPointer<ScheduleRunsPage> page_;
    QPointer<TfmGraph> graph_;
    const all_obj* lastEntry(qint32 idObj);
};

}  // namespace corvane
