/*
 * Builds the whole program from its parts, takes it down again and reports what was left
 * unconnected. The constructor goes from the base, that is Program, map, monitor and data, to the
 * parts that borrow references to these, so the order of its lines is a dependency order. The
 * destructor first withdraws pointers lent to longer-lived objects and then frees the parts in
 * exactly the reverse order. gaps and unsetHooks change nothing; they list by name the seams,
 * parts, bindings and hooks that are still empty.
 */
#include "app/wired_program.h"
#include "shell/hook_list.h"
#include "shell/settings_store.h"
#include "app/shifts_wiring.h"

#include "app/archives_wiring.h"
#include "app/bookmarks_wiring.h"
#include "app/control_points_wiring.h"
#include "app/intake_objects_adapter.h"
#include "app/completed_runs_wiring.h"
#include "app/data_wiring.h"
#include "data/objects_loader.h"
#include "data/schema_upgrade.h"
#include "app/frame_wiring.h"
#include "app/halvorn_wiring.h"
#include "app/object_directory_wiring.h"
#include "app/language_wiring.h"
#include "app/overlay_wiring.h"
#include "app/planner_wiring.h"
#include "app/report_pages_wiring.h"
#include "platform/appdir.h"
#include "app/primitives_wiring.h"
#include "app/routes_wiring.h"
#include "app/schedule_runs_wiring.h"
#include "app/schedules_wiring.h"
#include "app/service_plans_wiring.h"
#include "app/track_exchange_wiring.h"
#include "map/windows/map_controls.h"
#include "shell/app.h"
#include "shell/shutdown.h"
#include "shell/startup_sequence.h"
#include "shell/window_state.h"
#include "shell/windows/tfmabout.h"
#include "shell/windows/tfmoptions.h"

namespace corvane {
namespace {

// The seams of the App that no subsystem fills.
QStringList seamGaps(const Seams& s)
{
    // Pairs each seam's name with its state at the moment of the call: hooks are asked with isSet,
    // interface pointers are compared with null. A new seam needs a row here, or its absence goes
    // unreported. With map.screen null, the result contains "seam map.screen".
    const struct {
        const char* name;
        bool set;
    } rows[] = {
        {"shell.FormShow", s.shell.FormShow.isSet()},
        {"shell.FormCloseQuery", s.shell.FormCloseQuery.isSet()},
        {"shell.save_params", s.shell.save_params.isSet()},
        {"shell.rightDenied", s.shell.rightDenied.isSet()},
        {"map.screen", s.map.screen != nullptr},
        {"intake.modes", s.intake.modes != nullptr},
        {"intake.server", s.intake.server != nullptr},
        {"intake.service", s.intake.service != nullptr},
        {"intake.halvorn", s.intake.halvorn != nullptr},
        {"monitor.selection", s.monitor.selection != nullptr},
        {"monitor.filters", s.monitor.filters != nullptr},
        {"monitor.alarms", s.monitor.alarms != nullptr},
        {"monitor.schedules", s.monitor.schedules != nullptr},
        {"monitor.runs", s.monitor.runs != nullptr},
        {"monitor.views", s.monitor.views != nullptr},
        {"monitor.trackImport", s.monitor.trackImport != nullptr},
        {"monitor.plans", s.monitor.plans != nullptr},
        {"geo.bookmarks", s.geo.bookmarks != nullptr},
        {"geo.primitives", s.geo.primitives != nullptr},
        {"geo.routes", s.geo.routes != nullptr},
        {"analysis.object", s.analysis.object != nullptr},
        {"analysis.controlPoints", s.analysis.controlPoints != nullptr},
    };
    QStringList out;
    for (const auto& row : rows)
        if (!row.set)
            out << QStringLiteral("seam ") + QString::fromLatin1(row.name);
    return out;
}

}  // namespace

// A line may be moved only if everything it dereferences is still made before it, since most steps
// take references to earlier members. The destructor has to be changed along with it.
WiredProgram::WiredProgram(App& app, TForm1& form1, ProgramOptions options)
    : app_(app), program_(std::make_unique<Program>(app, std::move(options)))
{
    // The options were moved into Program above, so from here on they are reached through it and
    // not through the parameter.
    Program& program = *program_;
    program.wire();
    program.lookForCacheFolders();
    // The map comes before the monitor because wireMonitor and nearly all later steps take it by
    // reference.
    map_ = wireMap(app, form1, program.startup(), program.shutdown());
    monitor_ = wireMonitor(app, form1, *map_, program);
    wireDataModule(app, *monitor_, program);
    objects_ = wireObjects(app, form1, *monitor_, program);
    // After the objects, whose fuel column the instruments panel joins.
    views_ = std::make_unique<ViewsWiring>(app, form1, *map_, *monitor_, program.objects());
    bookmarks_ = wireBookmarks(app, form1, *map_, *monitor_, program.data());
    // The start-up sequence gets a plain pointer; bookmarks_ stays the owner and the destructor
    // clears the pointer.
    program.startup().parts().bookmarks = bookmarks_.get();
    primitives_ = wirePrimitives(app, form1, *map_, *monitor_, program.data());
    routes_ = wireRoutes(app, form1, *map_, *monitor_, program.data());
    overlays_ = wireOverlays(app, form1, *map_, appDir());
    schedules_ = wireSchedules(app, form1, *map_, program.data(), bookmarks_.get());
    // Alarms need the objects, and the schedule runs two lines below need both the schedules and
    // the alarms, which fixes the order of these steps.
    alarms_ = std::make_unique<AlarmsWiring>(app, form1, *map_, *monitor_, *objects_, program);
    controlPoints_ = std::make_unique<ControlPointsWiring>(app, program.objects(), program.data(), &map_->zoom);
    runs_ = std::make_unique<ScheduleRunsWiring>(app, program.data(), program, *schedules_, *alarms_, *monitor_);
    // pmMain is taken from the map's controls, so the map must be wired by now.
    wireFrame(form1, *map_->controls()->pmMain);
    startupSteps_ = wireStartupSteps(app, form1, *map_, *monitor_, program);
    // Before the language wiring, which takes the panel's Russian texts.
    reports_ = wireReports(app, form1, *map_, *monitor_, program);
    shifts_ = std::make_unique<ShiftsWiring>(app, form1, *map_, *monitor_, program, *reports_);
    // The bookmarks were made long before the shifts, so the panel is handed to them afterwards
    // instead of through their constructor.
    bookmarks_->setShiftsPanel(shifts_->panel());
    // Takes the panel of the reports, as its speed chart button is there; the reports must
    // therefore exist already.
    trackExchange_ = std::make_unique<TrackExchangeWiring>(app, form1, *map_, *monitor_, program.data(),
                                                           reports_->panel());
    completedRuns_ = std::make_unique<CompletedRunsWiring>(app, program, *schedules_, *objects_, *reports_);
    plans_ = std::make_unique<ServicePlansWiring>(app, form1, program, *monitor_, *reports_, alarms_.get());
    language_ = wireLanguage(app, monitor_.get());
    service_ = wireService(app, monitor_->sources.link, &program.data());
    download_ = wireDownload(app, *monitor_, *objects_, program);
    // The directory is optional. Its upload borrows the link and the account of service_, so it
    // can be made only after wireService.
    if (ObjectDirectoryWiring* directory = objects_->directory()) {
        directoryUpload_ = std::make_unique<DirectoryUpload>(app, service_->link, monitor_->sources.link,
                                                             service_->account, program.data(), program.objects());
        directory->upload = directoryUpload_.get();
    }
    planner_ = std::make_unique<PlannerWiring>(app, form1, program);
    // The planner points into the reports' pages from here on, so it must be destroyed before
    // reports_, as the destructor does.
    planner_->mileage = &reports_->pages();
    // Borrows the planner, and is therefore made after it and freed before it.
    archives_ = std::make_unique<ProgramArchives>(app, program, planner_.get(), monitor_->intakeObjects());
    webCam_ = std::make_unique<WebCamWiring>(app, map_->hints);
    photos_ = std::make_unique<PhotoWiring>(app, *map_);
    placeSearch_ = std::make_unique<PlaceSearchWiring>(app, form1, *map_);
    halvorn_ = std::make_unique<HalvornWiring>(app, form1, *map_, *monitor_, program.data());
    updates_ = std::make_unique<UpdateCheck>(app);
    program.startup().parts().updates = updates_.get();
    if (auto* about = app.forms.fmAbout.data()) {
        UpdateCheck* updates = updates_.get();
        // The update check is also the connection's context, so the connection ends when updates_
        // is reset. The argument 1 makes it a check by hand, which also reports that there is
        // nothing new.
        QObject::connect(about, &TfmAbout::checkUpdatesClicked, updates, [updates] { updates->checking_updates(1); });
        about->setUpdateCheckAvailable(true);
    }
}

WiredProgram::~WiredProgram()
{
    // Program outlives both objects, so its start-up parts must not keep their addresses. Each
    // pointer is cleared only if it is still the one set by the constructor.
    if (program_->startup().parts().updates == updates_.get())
        program_->startup().parts().updates = nullptr;
    if (program_->startup().parts().bookmarks == bookmarks_.get())
        program_->startup().parts().bookmarks = nullptr;
    // The about box may outlive the update check, so its offer is withdrawn before updates_ goes.
    if (auto* about = app_.forms.fmAbout.data())
        about->setUpdateCheckAvailable(false);
    // From here to the end the members go in the reverse order of their making, written out so
    // that it does not depend on the order of their declaration. A part may thus still use the
    // earlier ones while it is being destroyed.
    updates_.reset();
    halvorn_.reset();
    placeSearch_.reset();
    photos_.reset();
    webCam_.reset();
    archives_.reset();
    planner_.reset();
    // The directory belongs to objects_, which lives on for a while, so its pointer is cleared
    // before the upload is freed.
    if (ObjectDirectoryWiring* directory = objects_->directory())
        directory->upload = nullptr;
    directoryUpload_.reset();
    download_.reset();
    service_.reset();
    language_.reset();
    plans_.reset();
    completedRuns_.reset();
    trackExchange_.reset();
    shifts_.reset();
    reports_.reset();
    startupSteps_.reset();
    runs_.reset();
    controlPoints_.reset();
    alarms_.reset();
    schedules_.reset();
    overlays_.reset();
    routes_.reset();
    primitives_.reset();
    bookmarks_.reset();
    views_.reset();
    objects_.reset();
    monitor_.reset();
    map_.reset();
    // Last, because the start-up and shutdown sequences and the data module handed to the other
    // parts belong to it.
    program_.reset();
}

// Asks each subsystem for the names of its missing parts and adds the unresolved bindings and the
// empty seams. An empty list means that none of these checks found a gap.
QStringList WiredProgram::gaps() const
{
    QStringList out;
    for (const QString& part : program_->startup().missingParts())
        out << QStringLiteral("part ") + part;
    for (const QString& part : program_->shutdown().missingParts())
        out << QStringLiteral("part ") + part;
    for (const QString& part : monitor_->lamps.tracking.parts.missing())
        out << QStringLiteral("part ") + part;
    for (const QString& part : monitor_->lamps.lamps.parts.missing())
        out << QStringLiteral("part ") + part;
    for (const QString& part : monitor_->monitor.parts.missing())
        out << QStringLiteral("part ") + part;
    for (const QString& part : map_->windowState().parts().missing())
        out << QStringLiteral("part ") + part;
    for (const QString& part : map_->zoom.parts.missing())
        out << QStringLiteral("part ") + part;
    for (const QString& part : map_->mouse.parts.missing())
        out << QStringLiteral("part ") + part;
    for (const QString& part : map_->hints.parts.missing())
        out << QStringLiteral("part ") + part;
    // Without an options window this block adds nothing, and without an applier just its part list
    // is skipped; the base tools are still checked.
    if (auto* options = app_.forms.fmOptions.data()) {
        if (const OptionsApply* applier = options->applier())
            for (const QString& part : applier->parts.missing())
                out << QStringLiteral("part ") + part;
        if (!options->baseTools())
            out << QStringLiteral("part OptionsBases");
    }
    for (const ControlBinding& b : controlBindings()) {
        const QString window = QString::fromLatin1(b.window);
        // A binding is a window name and a control name; if the pair leads to no control, it is
        // listed as "binding window.control".
        if (!findBoundControl(app_, window, b.control))
            out << QStringLiteral("binding %1.%2").arg(window, b.control);
    }
    out << seamGaps(app_.seams);
    if (!app_.frame())
        out << QStringLiteral("the main window's frame");
    // The same part name can be missing in several subsystems, for example in both the zoom and
    // the mouse, and is then reported once; the number of lines is not the number of empty places.
    out.removeDuplicates();
    return out;
}

QStringList WiredProgram::unsetHooks() const
{
    QStringList out;
    // The qualified call reaches the free function, which this member of the same name would
    // otherwise hide. Its second argument tells the reader which subsystem a hook belongs to.
    out << corvane::unsetHooks(monitor_->sources.modes.hooks, QStringLiteral("SourceModes"));
    // The host is a separate member next to the hooks, so it needs its own test; the track layer
    // below is treated the same way.
    if (!monitor_->sources.modes.host)
        out << QStringLiteral("SourceModes.host");
    out << corvane::unsetHooks(monitor_->trackerServer.hooks, QStringLiteral("TrackerServerButton"));
    if (!monitor_->monitor.track.host)
        out << QStringLiteral("TrackLayer.host");
    out << corvane::unsetHooks(program_->data().hooks(), QStringLiteral("DataModule"));
    out << corvane::unsetHooks(program_->store().hooks(), QStringLiteral("SettingsStore"));
    out << corvane::unsetHooks(program_->objectsLoaderHooks(), QStringLiteral("ObjectsLoader"));
    out << corvane::unsetHooks(program_->upgradeHooks(), QStringLiteral("SchemaUpgrade"));
    return out;
}

}  // namespace corvane
