#pragma once
// The schedules joined to the program: the store on the data module's
// connection, the panel in the dock "Расписание" with its dialogs, the pin
// that editing sets (lock_schedule), the button's open and close, and the
// refresh_schedule that start-up calls.
#include "monitor/schedule_store.h"
#include "monitor/windows/schedule_panel.h"
#include "shell/seams.h"

#include <QPointer>

#include <memory>

namespace corvane {

class App;
class BookmarksWiring;
class DataModule;
class MapWiring;
class TForm1;

class SchedulesWiring : public MonitorSchedules, public ScheduleHost {
public:
    SchedulesWiring(App& app, TForm1* form, MapWiring& map, DataModule& data, BookmarksWiring* bookmarks);
    ~SchedulesWiring() override;
    SchedulesWiring(const SchedulesWiring&) = delete;
    SchedulesWiring& operator=(const SchedulesWiring&) = delete;

    ScheduleStore store;
    SchedulePanel* panel() const { return panel_; }

    // MonitorSchedules
    void refresh_schedule() override;

    // ScheduleHost
    void lock_schedule() override;
    double curLon() override;
    double curLat() override;
    void showOnMap(double lon, double lat) override;
    void statusLine(const QString& text) override;
    ConnectionParams scheduleConnection() override;

    // btScheduleClick after the frame opened or closed the panel.
    void btScheduleClick(bool down);
    // paScheduleCaptionBtnClick: the pin toggled.
    void pinClicked(bool pinned);

private:
    void redrawForPin();

    App& app_;
    QPointer<TForm1> form_;
    MapWiring& map_;
    DataModule& data_;
    QPointer<SchedulePanel> panel_;
};

std::unique_ptr<SchedulesWiring> wireSchedules(App& app, TForm1& form1, MapWiring& map, DataModule& data,
                                               BookmarksWiring* bookmarks);

}  // namespace corvane
