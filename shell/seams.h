#pragma once
// Entry points that start-up, the main window frame and shutdown call on
// the other subsystems. Each is either a typed part (an interface the
// owning subsystem implements and registers when the program is wired
// together in app/) or a Hook that the owner fills; a missing part or an
// unfilled hook does nothing and returns its fallback value, so the frame
// runs before every subsystem is there. The names are the operations' own
// names.
//
// What a subsystem draws on the map is a layer object registered with the
// map view (map/map_layer.h), not a hook here.
#include "shell/rights_blob.h"

#include <QDeadlineTimer>
#include <QtGlobal>

#include <functional>
#include <type_traits>
#include <utility>

class QObject;

namespace corvane {

template <class Signature>
class Hook;

template <class R, class... Args>
class Hook<R(Args...)> {
public:
    Hook() = default;
    // The value an unfilled hook returns.
    template <class T = R>
        requires(!std::is_void_v<T>)
    explicit Hook(T fallback) : fallback_(std::move(fallback))
    {
    }

    void set(std::function<R(Args...)> fn) { fn_ = std::move(fn); }
    void reset() { fn_ = nullptr; }
    bool isSet() const { return static_cast<bool>(fn_); }

    R operator()(Args... args) const
    {
        if (fn_)
            return fn_(std::forward<Args>(args)...);
        if constexpr (!std::is_void_v<R>)
            return fallback_;
    }

private:
    struct Empty {};
    std::function<R(Args...)> fn_;
    [[no_unique_address]] std::conditional_t<std::is_void_v<R>, Empty, R> fallback_{};
};

// Later parts of the shell itself.
struct ShellSeams {
    // The main window's show handler: the start-up sequence on the first
    // pass (firstPass true), the refresh pass after the options dialog.
    Hook<void(bool firstPass)> FormShow;
    // The close request; the window closes only when it returns true.
    Hook<bool()> FormCloseQuery{true};
    // Writes every setting to the store.
    Hook<void()> save_params;
    // True when the logged-in user's right `right` is refused; the shared
    // refusal message has then been shown (show_nop).
    Hook<bool(Right right)> rightDenied;
};

// The map view's picture as the frame redraws it (the map renderer).
class MapScreen {
public:
    virtual ~MapScreen() = default;
    virtual void refresh_screen() = 0;       // redraw the map; returns at once while busy or closing
    virtual void refresh_main_screen() = 0;  // clear the picture, pump messages, redraw
    virtual void clear_image() = 0;          // empty the map picture
};

// Map engine: the map view's picture once the map is wired; before that
// the frame's redraws have no picture to draw.
struct MapSeams {
    MapScreen* screen = nullptr;

    void refresh_screen() const
    {
        if (screen)
            screen->refresh_screen();
    }
    void refresh_main_screen() const
    {
        if (screen)
            screen->refresh_main_screen();
    }
    void clear_image() const
    {
        if (screen)
            screen->clear_image();
    }
};

// The source-mode buttons: automatic tracking and the service host.
class IntakeSourceModes {
public:
    virtual ~IntakeSourceModes() = default;
    virtual void btAutoTrackingClick(bool down) = 0;  // the tracking button follows `down`
    virtual bool connect_remote2() = 0;               // reachability of the service host
};

// The tracker TCP server button.
class IntakeServerButton {
public:
    virtual ~IntakeServerButton() = default;
    virtual void btServerClick(bool down) = 0;  // tracker TCP server follows the button
};

// The remote-service client.
class IntakeServiceClient {
public:
    virtual ~IntakeServiceClient() = default;
    virtual void close_sock() = 0;  // close the client
};

// What start-up and the lamp tick ask of the security-program link: its
// events reloaded, its lamp cleared and drawn.
class IntakeHalvorn {
public:
    virtual ~IntakeHalvorn() = default;
    virtual void refresh_mess_halvorn() = 0;  // reload the security-program messages
    virtual void reset_status_halvorn() = 0;  // clear the security-program link state
    virtual void put_net(int state) = 0;      // link lamp image: 0 not connected, 1 connected
};

// Data intake and external links; a missing part's operations are skipped
// (connect_remote2 then answers false).
struct IntakeSeams {
    IntakeSourceModes* modes = nullptr;
    IntakeServerButton* server = nullptr;
    IntakeServiceClient* service = nullptr;
    IntakeHalvorn* halvorn = nullptr;

    void refresh_mess_halvorn() const
    {
        if (halvorn)
            halvorn->refresh_mess_halvorn();
    }
    void reset_status_halvorn() const
    {
        if (halvorn)
            halvorn->reset_status_halvorn();
    }
    void put_net(int state) const
    {
        if (halvorn)
            halvorn->put_net(state);
    }
    void btAutoTrackingClick(bool down) const
    {
        if (modes)
            modes->btAutoTrackingClick(down);
    }
    bool connect_remote2() const { return modes && modes->connect_remote2(); }
    void btServerClick(bool down) const
    {
        if (server)
            server->btServerClick(down);
    }
    void close_sock() const
    {
        if (service)
            service->close_sock();
    }
};

// The track selection of the monitor wiring, which other subsystems (the
// reports, the downloads) start or move.
class MonitorSelection {
public:
    virtual ~MonitorSelection() = default;
    virtual void btSelectClick() = 0;  // the selection for the pickers' period, run to its end
    virtual void reset_time() = 0;     // the selection period moved to the present
};

// The track monitor's filter in force.
class MonitorFilters {
public:
    virtual ~MonitorFilters() = default;
    virtual void refresh_filters() = 0;  // apply the selected object's filter preset
};

// The alarm list: what start-up, the tracking timer, the data sources,
// the status board and the control points ask of it.
class MonitorAlarms {
public:
    virtual ~MonitorAlarms() = default;
    virtual void reset_alarm() = 0;  // alarm period: the last ackedAlarmHours hours
    virtual void refresh_alarm() = 0;  // reload the alarm list
    // The program's own alarm row (240, 241) for entry objectIndex of
    // allObjects, reported in the message window and the status log; a
    // failing INSERT throws DbError. The caller refreshes the list.
    virtual void generate_alarm(int code, int objectIndex) = 0;
    // Acknowledges the alarms of the object chosen in the main window.
    virtual void kvit_obj() = 0;
};

// The views of the selected object's state and of all vehicles: the
// all-vehicles view, the instruments panel and the track player (the player
// wiring).
class MonitorViews {
public:
    virtual ~MonitorViews() = default;
    virtual void refresh_all_gps() = 0;  // last positions of the all-vehicles view
    virtual void refresh_speedometer() = 0;  // instruments panel
    virtual void stop_player() = 0;  // the track player stops
};

// The service plans' reminder, shown at start-up and after the objects
// directory changes (the service plans wiring).
class MonitorPlans {
public:
    virtual ~MonitorPlans() = default;
    virtual void vplan() = 0;  // service-plan reminder
};

// The schedule panel's list, read again at start-up.
class MonitorSchedules {
public:
    virtual ~MonitorSchedules() = default;
    virtual void refresh_schedule() = 0;  // timetable list
};

// The open schedule runs, rebuilt at start-up.
class MonitorRuns {
public:
    virtual ~MonitorRuns() = default;
    virtual void refresh_mas_schedule() = 0;     // active schedule runs
    virtual void refresh_active_schedule() = 0;  // list view of active runs
    virtual void refresh_scr() = 0;              // the schedule graph window (TfmGraph)
};

// The track import of the export/import dialog (the track exchange
// wiring), which the program's end stops.
class MonitorTrackImport {
public:
    virtual ~MonitorTrackImport() = default;
    // A running import stops after its batch (a wait of it for a table
    // another workstation holds is cut); lets the events run until its end
    // has been told, at most `timeoutMs`. True when none runs any more.
    virtual bool finishTrackImport(int timeoutMs) = 0;
};

// Monitoring and schedules; a missing part's operations are skipped.
struct MonitorSeams {
    MonitorSelection* selection = nullptr;
    MonitorFilters* filters = nullptr;
    MonitorAlarms* alarms = nullptr;
    MonitorSchedules* schedules = nullptr;
    MonitorRuns* runs = nullptr;
    MonitorViews* views = nullptr;
    MonitorPlans* plans = nullptr;
    MonitorTrackImport* trackImport = nullptr;

    void reset_alarm() const
    {
        if (alarms)
            alarms->reset_alarm();
    }
    void refresh_alarm() const
    {
        if (alarms)
            alarms->refresh_alarm();
    }
    void refresh_all_gps() const
    {
        if (views)
            views->refresh_all_gps();
    }
    void refresh_schedule() const
    {
        if (schedules)
            schedules->refresh_schedule();
    }
    void refresh_mas_schedule() const
    {
        if (runs)
            runs->refresh_mas_schedule();
    }
    void refresh_active_schedule() const
    {
        if (runs)
            runs->refresh_active_schedule();
    }
    void refresh_speedometer() const
    {
        if (views)
            views->refresh_speedometer();
    }
    void stop_player() const
    {
        if (views)
            views->stop_player();
    }
    void vplan() const
    {
        if (plans)
            plans->vplan();
    }
    void refresh_scr() const
    {
        if (runs)
            runs->refresh_scr();
    }
    void refresh_filters() const
    {
        if (filters)
            filters->refresh_filters();
    }
    void btSelectClick() const
    {
        if (selection)
            selection->btSelectClick();
    }
    void reset_time() const
    {
        if (selection)
            selection->reset_time();
    }
    bool finishTrackImport(int timeoutMs) const { return !trackImport || trackImport->finishTrackImport(timeoutMs); }
};

// The bookmarks (the bookmark wiring): the point cache, the tree and the
// check states.
class GeoBookmarks {
public:
    virtual ~GeoBookmarks() = default;
    virtual void refresh_points() = 0;        // bookmark point cache and the shifts panel lists
    virtual void refresh_tvBookMarks() = 0;   // bookmark tree
    // Check states of the bookmarks, then of the laid routes (through
    // save_state_routes), on every tick and at shutdown. The writing may
    // go on after the call returns (finishStateSaves waits for it).
    virtual void save_state_bookmarks() = 0;
    // Lets the events run until the bookmarks' check states asked so far
    // are written (or have failed), at most `timeoutMs`; true when nothing
    // is left to write. A part that writes at once has nothing to wait for.
    virtual bool finishStateSaves(int timeoutMs)
    {
        (void)timeoutMs;
        return true;
    }
    // The closing program stops waiting for those saves: nothing more of
    // them is started or told (the server may be stopped under them).
    virtual void abandonStateSaves() {}
};

// The graphic primitives' style (the primitives wiring).
class GeoPrimitives {
public:
    virtual ~GeoPrimitives() = default;
    virtual void refresh_params_obj() = 0;  // the user's style into the dialogs and presets
};

// What start-up and the bookmarks ask of the laid routes (the routes
// wiring).
class GeoRoutes {
public:
    virtual ~GeoRoutes() = default;
    virtual void refresh_tvLaidRoutes() = 0;  // laid-routes tree
    // The laid routes' check states, asked after the bookmarks'; the
    // writing may go on after the call returns.
    virtual void save_state_routes() = 0;
    // As GeoBookmarks::finishStateSaves, for the routes' check states.
    virtual bool finishStateSaves(int timeoutMs)
    {
        (void)timeoutMs;
        return true;
    }
    // As GeoBookmarks::abandonStateSaves.
    virtual void abandonStateSaves() {}
};

// Geo objects; without a part its operations are skipped.
struct GeoSeams {
    GeoBookmarks* bookmarks = nullptr;
    GeoPrimitives* primitives = nullptr;
    GeoRoutes* routes = nullptr;

    void refresh_points() const
    {
        if (bookmarks)
            bookmarks->refresh_points();
    }
    void refresh_tvBookMarks() const
    {
        if (bookmarks)
            bookmarks->refresh_tvBookMarks();
    }
    void refresh_tvLaidRoutes() const
    {
        if (routes)
            routes->refresh_tvLaidRoutes();
    }
    void refresh_params_obj() const
    {
        if (primitives)
            primitives->refresh_params_obj();
    }
    // The bookmarks' saver runs the routes' half itself; without it the
    // routes are still saved.
    void save_state_bookmarks() const
    {
        if (bookmarks)
            bookmarks->save_state_bookmarks();
        else
            save_state_routes();
    }
    void save_state_routes() const
    {
        if (routes)
            routes->save_state_routes();
    }
    // The check-state saves of both parts waited for, `timeoutMs` in all;
    // true when both have ended.
    bool finishStateSaves(int timeoutMs) const
    {
        const QDeadlineTimer deadline(timeoutMs);
        bool done = true;
        if (bookmarks)
            done = bookmarks->finishStateSaves(timeoutMs);
        if (routes)
            done = routes->finishStateSaves(int(deadline.remainingTime())) && done;
        return done;
    }
    void abandonStateSaves() const
    {
        if (bookmarks)
            bookmarks->abandonStateSaves();
        if (routes)
            routes->abandonStateSaves();
    }
};

// The selected object's fuel gauge and settings (the objects wiring).
class AnalysisObject {
public:
    virtual ~AnalysisObject() = default;
    virtual void refresh_fuel_level() = 0;           // fuel gauge of the selected object
    virtual void refresh_f_level(int position) = 0;  // selected-object settings from allObjects[position]
};

// Told on the main thread that the settlement computation it asked for
// has ended or was stopped.
class SettlementPointsAsker {
public:
    virtual ~SettlementPointsAsker() = default;
    virtual void settlementPointsEnded() = 0;
};

// The control points of the positions (the control-points wiring).
class AnalysisControlPoints {
public:
    virtual ~AnalysisControlPoints() = default;
    // Names the new positions in a worker (onlyNew), or the recent window
    // again; returns at once.
    virtual void refresh_control_points(bool onlyNew) = 0;
    // Names the unnamed positions after the settlements directory in a
    // worker; returns at once. `asker` (none: nobody) is told once the
    // computation has ended or was stopped (Session::ctrlCalcBreak then
    // set), unless `context`, which keeps the asker, is gone by then; a
    // call while one runs is answered at that one's end.
    virtual void calc_control_points(QObject* context, SettlementPointsAsker* asker) = 0;
    // The same for callers whose steps run one after another (the
    // planner's tasks): returns once the computation has ended or was
    // stopped; false when the wait gave up first (the program is closing).
    virtual bool calc_control_points_to_end() = 0;
};

// Trip analysis and reports; a missing part's operations are skipped.
struct AnalysisSeams {
    AnalysisObject* object = nullptr;
    AnalysisControlPoints* controlPoints = nullptr;

    void refresh_fuel_level() const
    {
        if (object)
            object->refresh_fuel_level();
    }
    void refresh_f_level(int position) const
    {
        if (object)
            object->refresh_f_level(position);
    }
    void refresh_control_points(bool onlyNew) const
    {
        if (controlPoints)
            controlPoints->refresh_control_points(onlyNew);
    }
    // Without the part nothing runs, and `asker` is told at once.
    void calc_control_points(QObject* context, SettlementPointsAsker* asker) const
    {
        if (controlPoints)
            controlPoints->calc_control_points(context, asker);
        else if (asker)
            asker->settlementPointsEnded();
    }
};

struct Seams {
    ShellSeams shell;
    MapSeams map;
    IntakeSeams intake;
    MonitorSeams monitor;
    GeoSeams geo;
    AnalysisSeams analysis;
};

}  // namespace corvane
