#pragma once
// The alarm list and the status board of one run: the list over the
// program's data module and objects, its panel in the main window's
// "Тревожные" dock panel, the typed part `MonitorAlarms` through which
// start-up, the tracking timer, the data sources, the status board and the
// control points reach it, and the board window with its logic. The open
// schedule runs the board shows live here until their own work takes them.
#include "monitor/alarm_list.h"
#include "monitor/lamp_tick.h"
#include "monitor/schedule_runs.h"
#include "monitor/status_board.h"
#include "monitor/windows/alarm_panel.h"
#include "monitor/windows/tfmstatobjects.h"
#include "shell/seams.h"

#include <QPointer>

#include <memory>

namespace corvane {

class App;
class MapWiring;
class MonitorWiring;
class ObjectsWiring;
class Program;
class TForm1;

class AlarmsWiring : public MonitorAlarms, public AlarmListHost, public BoardActions, public LampAlarms {
public:
    AlarmsWiring(App& app, TForm1& form, MapWiring& map, MonitorWiring& monitor, ObjectsWiring& objects,
                 Program& program);
    ~AlarmsWiring() override;
    AlarmsWiring(const AlarmsWiring&) = delete;
    AlarmsWiring& operator=(const AlarmsWiring&) = delete;

    AlarmList& list() { return list_; }
    AlarmPanel* panel() const { return panel_; }
    StatusBoard& board() { return board_; }
    ScheduleRuns& scheduleRuns() { return runs_; }

    // MonitorAlarms
    void reset_alarm() override;
    void refresh_alarm() override;
    void generate_alarm(int code, int objectIndex) override;
    void kvit_obj() override;

    // AlarmListHost
    void playAlarmSound() override;
    void lock_paAlarm() override;
    int selectedObject() override;
    void addtotable(const mess_auto_array& entries) override;

    // LampAlarms: the unacknowledged alarms blink the alarm button and sound.
    int alarmsUnacked() override { return list_.alarmsUnacked(); }

    // BoardActions
    bool clickBlocked() override;
    void selection_object(int index) override;
    void save_all_objects() override;
    void boardClosed() override;

private:
    App& app_;
    QPointer<TForm1> form_;
    MapWiring& map_;
    MonitorWiring& monitor_;
    ObjectsWiring& objects_;
    Program& program_;
    AlarmList list_;
    ScheduleRuns runs_;
    StatusBoard board_;
    QPointer<AlarmPanel> panel_;
};

}  // namespace corvane
