#pragma once
// The alarm list of one run: the list over the program's data module and
// objects, its panel in the main window's "Тревожные" dock panel, and the
// typed part `MonitorAlarms` through which start-up, the tracking timer,
// the data sources, the status board and the control points reach it.
#include "monitor/alarm_list.h"
#include "monitor/windows/alarm_panel.h"
#include "shell/seams.h"

#include <QPointer>

#include <memory>

namespace corvane {

class App;
class MapWiring;
class MonitorWiring;
class Program;
class TForm1;

class AlarmsWiring : public MonitorAlarms, public AlarmListHost {
public:
    AlarmsWiring(App& app, TForm1& form, MapWiring& map, MonitorWiring& monitor, Program& program);
    ~AlarmsWiring() override;
    AlarmsWiring(const AlarmsWiring&) = delete;
    AlarmsWiring& operator=(const AlarmsWiring&) = delete;

    AlarmList& list() { return list_; }
    AlarmPanel* panel() const { return panel_; }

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

private:
    App& app_;
    QPointer<TForm1> form_;
    MapWiring& map_;
    MonitorWiring& monitor_;
    AlarmList list_;
    QPointer<AlarmPanel> panel_;
};

}  // namespace corvane
