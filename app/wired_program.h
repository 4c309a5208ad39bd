#pragma once
// The whole program wired together, as the entry does it: the Program (data
// module, settings store, start-up and shutdown), the map engine, the
// monitor, the data module's links, the objects, the frame, the start-up
// steps of the monitor and the language. Created after every window exists;
// the members go in reverse order.
#include "app/alarms_wiring.h"
#include "app/download_wiring.h"
#include "app/map_wiring.h"
#include "app/map_wiring_monitor.h"
#include "app/map_wiring_objects.h"
#include "app/program.h"
#include "app/reports_wiring.h"
#include "app/service_wiring.h"
#include "app/startup_wiring.h"
#include "app/views_wiring.h"
#include "app/update_check.h"
#include "app/web_cam_wiring.h"
#include "app/photo_wiring.h"
#include "app/place_search_wiring.h"
#include "intake/directory_upload.h"

#include <QStringList>

#include <memory>

namespace corvane {

class App;
class BookmarksWiring;
class ControlPointsWiring;
class HalvornWiring;
class CompletedRunsWiring;
class ServicePlansWiring;
class OverlayWiring;
class ProgramArchives;
class PlannerWiring;
class PrimitivesWiring;
class RoutesWiring;
class SchedulesWiring;
class ScheduleRunsWiring;
class ShiftsWiring;
class TrackExchangeWiring;
class LanguageWiring;
class TForm1;

class WiredProgram {
public:
    WiredProgram(App& app, TForm1& form1, ProgramOptions options = {});
    ~WiredProgram();
    WiredProgram(const WiredProgram&) = delete;
    WiredProgram& operator=(const WiredProgram&) = delete;

    Program& program() { return *program_; }
    MapWiring& map() { return *map_; }
    MonitorWiring& monitor() { return *monitor_; }
    ObjectsWiring& objects() { return *objects_; }
    AlarmsWiring& alarms() { return *alarms_; }
    ServiceWiring& service() { return *service_; }
    ReportsWiring& reports() { return *reports_; }
    ShiftsWiring& shifts() { return *shifts_; }
    BookmarksWiring& bookmarks() { return *bookmarks_; }
    TrackExchangeWiring& trackExchange() { return *trackExchange_; }
    // The remote download (none without the selection dialog).
    DownloadWiring* download() { return download_.get(); }
    SchedulesWiring& schedules() { return *schedules_; }
    PrimitivesWiring& primitives() { return *primitives_; }
    RoutesWiring& routes() { return *routes_; }
    ScheduleRunsWiring& runs() { return *runs_; }
    CompletedRunsWiring& completedRuns() { return *completedRuns_; }
    ServicePlansWiring& plans() { return *plans_; }
    UpdateCheck& updates() { return *updates_; }
    PlannerWiring& planner() { return *planner_; }
    ProgramArchives& archives() { return *archives_; }
    HalvornWiring& halvorn() { return *halvorn_; }

    // What the wired program lacks, one name each: "part <interface>" for a
    // start-up part nobody implements, "binding <window>.<control>" for a
    // window-state binding whose control does not exist, "seam
    // <subsystem>.<operation>" for a seam of the App that nobody fills.
    QStringList gaps() const;
    // The hook members the running program calls that nobody filled, as
    // "<owner>.<member>" (see shell/hook_list.h). Unlike gaps, none may be
    // owed: a hook the program calls is filled with its real function.
    QStringList unsetHooks() const;

private:
    App& app_;
    std::unique_ptr<Program> program_;
    std::unique_ptr<UpdateCheck> updates_;
    std::unique_ptr<DirectoryUpload> directoryUpload_;
    std::unique_ptr<WebCamWiring> webCam_;
    std::unique_ptr<PhotoWiring> photos_;
    std::unique_ptr<PlaceSearchWiring> placeSearch_;
    std::unique_ptr<HalvornWiring> halvorn_;
    std::unique_ptr<MapWiring> map_;
    std::unique_ptr<MonitorWiring> monitor_;
    std::unique_ptr<ObjectsWiring> objects_;
    std::unique_ptr<ViewsWiring> views_;
    std::unique_ptr<BookmarksWiring> bookmarks_;
    std::unique_ptr<PrimitivesWiring> primitives_;
    std::unique_ptr<RoutesWiring> routes_;
    std::unique_ptr<OverlayWiring> overlays_;
    std::unique_ptr<SchedulesWiring> schedules_;
    std::unique_ptr<ScheduleRunsWiring> runs_;
    std::unique_ptr<CompletedRunsWiring> completedRuns_;
    std::unique_ptr<ServicePlansWiring> plans_;
    std::unique_ptr<AlarmsWiring> alarms_;
    std::unique_ptr<ControlPointsWiring> controlPoints_;
    std::unique_ptr<StartupStepsWiring> startupSteps_;
    std::unique_ptr<ReportsWiring> reports_;
    std::unique_ptr<ShiftsWiring> shifts_;
    std::unique_ptr<TrackExchangeWiring> trackExchange_;
    std::unique_ptr<LanguageWiring> language_;
    std::unique_ptr<ServiceWiring> service_;
    std::unique_ptr<DownloadWiring> download_;
    std::unique_ptr<PlannerWiring> planner_;
    std::unique_ptr<ProgramArchives> archives_;
};

}  // namespace corvane
