/*
 * Joins the schedule run control to the runs page, the graph and the lamps, and answers their
 * questions from the program's objects, settings and session. The control's signals lead the way
 * back: rebuilt runs refresh the page and graph, and applied statuses refresh the list. The
 * constructor registers this object as the seam for runs and as the lamps' schedule source, and
 * the destructor withdraws both. Rebuilds, checks and database lookups are skipped while the data
 * module is not connected.
 */
#include "app/schedule_runs_wiring.h"

#include "app/alarms_wiring.h"
#include "app/map_wiring_monitor.h"
#include "app/program.h"
#include "app/schedules_wiring.h"
#include "data/data_module.h"
#include "data/objects.h"
#include "data/objects_tree_model.h"
#include "data/sql_names.h"
#include "data/windows/objects_tree.h"
#include "geo/windows/tfmcomment.h"
#include "monitor/windows/tfmaddtoschedule.h"
#include "monitor/windows/tfmsperiod.h"
#include "monitor/windows/tfmstopschedule.h"
#include "monitor/windows/tfmtimepoint.h"
#include "shell/app.h"
#include "shell/daycount.h"
#include "shell/language.h"
#include "shell/local_time.h"
#include "shell/rights_blob.h"
#include "shell/windows/tform1.h"

#include <QPushButton>

namespace corvane {

// The page depends on the schedule panel having a pageRuns, and the graph on its dialog existing,
// so either can be null for the whole life of this object. The control is created first because
// the page is built on it.
ScheduleRunsWiring::ScheduleRunsWiring(App& app, DataModule& data, Program& program, SchedulesWiring& schedules,
                                       AlarmsWiring& alarms, MonitorWiring& monitor)
    : app_(app), data_(data), program_(program), monitor_(monitor),
      control_(std::make_unique<ScheduleRunsControl>(alarms.scheduleRuns(), data))
{
    QObject::connect(control_.get(), &ScheduleRunsControl::statusLine, control_.get(),
                     [&app](const QString& line) { app.Memo_Lines_Add(line); });
    control_->setCheckSettings(this);
    control_->setConnections(&data);
    if (SchedulePanel* panel = schedules.panel(); panel && panel->pageRuns) {
        page_ = new ScheduleRunsPage(*control_, *this, panel->pageRuns);
        panel->placeRunsPage(page_);
        RunsDialogs& d = page_->dialogs();
        d.add = app.forms.fmAddToSchedule.data();
        d.period = app.forms.fmSPeriod.data();
        d.stop = app.forms.fmStopSchedule.data();
        // With no comment dialog the function returns false and leaves the text untouched.
        d.comment = [dialog = app.forms.fmComment](QString* text) { return dialog && dialog->ask(text); };
        d.time = app.forms.fmTimePoint.data();
        QObject::connect(control_.get(), &ScheduleRunsControl::runsRebuilt, page_,
                         [this] { refresh_active_schedule(); });
        // Statuses from a check made on demand go to the list at once. Those from other checks do
        // so while autoTracking is on, and are otherwise not pushed to the page here.
        QObject::connect(control_.get(), &ScheduleRunsControl::statusesApplied, page_, [this](bool onDemand) {
            if (page_ && (onDemand || app_.session.autoTracking))
                page_->lvScheduleClick();
        });
        QObject::connect(control_.get(), &ScheduleRunsControl::checkEnded, page_, [this] {
            if (page_)
                page_->checkEnded();
        });
    }
    graph_ = app.forms.fmGraph.data();
    if (graph_)
        graph_->setHost(this);
    // The button and the graph's refresh on rebuilt runs need both widgets. With a graph but no
    // page, a refresh can still come through refresh_scr. The graph is the receiver, so these
    // connections end with it.
    if (page_ && graph_) {
        QObject::connect(page_->btGraph, &QPushButton::clicked, graph_, [this] {
            if (graph_) {
                graph_->show();
                graph_->raise();
            }
        });
        QObject::connect(control_.get(), &ScheduleRunsControl::runsRebuilt, graph_, [this] { refresh_scr(); });
    }
    app_.seams.monitor.runs = this;
    monitor_.lamps.lamps.parts.schedules = this;
}

ScheduleRunsWiring::~ScheduleRunsWiring()
{
    // Both registrations are withdrawn just when they still point here, so a successor's entry is
    // not wiped.
    if (app_.seams.monitor.runs == this)
        app_.seams.monitor.runs = nullptr;
    if (graph_)
        graph_->setHost(nullptr);
    if (monitor_.lamps.lamps.parts.schedules == this)
        monitor_.lamps.lamps.parts.schedules = nullptr;
    // The check was given this object as its settings source, so it is stopped in the destructor
    // body, while the members that fill reads still exist.
    control_->stopCheck();
}

void ScheduleRunsWiring::refresh_mas_schedule()
{
    // Without a connection nothing is rebuilt, and the runs already held stay as they are.
    if (data_.isConnected())
        control_->refresh_mas_schedule();
}

void ScheduleRunsWiring::refresh_active_schedule()
{
    if (page_)
        page_->refresh_active_schedule();
}

void ScheduleRunsWiring::refresh_scr()
{
    if (graph_)
        graph_->refresh_scr();
}

const QVector<mas_sched>& ScheduleRunsWiring::runs()
{
    // Callers get a reference into the control's list, not a copy, so a later rebuild can change
    // what they are looking at.
    return control_->runs().activeRuns;
}

// The search runs to the end on purpose of the result: with duplicate ids the last entry wins. For
// ids 4, 7, 4 a request for 4 gives the third entry. The pointer leads into allObjects, so it must
// not be kept across a change of that list; an unknown id gives null.
const all_obj* ScheduleRunsWiring::lastEntry(qint32 idObj)
{
    const all_obj* found = nullptr;
    for (const all_obj& o : program_.objects().allObjects)
        if (o.obj.id_obj == idObj)
            found = &o;
    return found;
}

std::optional<GraphObject> ScheduleRunsWiring::objectOf(qint32 idObj)
{
    const all_obj* o = lastEntry(idObj);
    if (!o)
        return std::nullopt;
    GraphObject g;
    g.id = o->obj.id_obj;
    g.name = o->obj.name;
    g.plate = o->obj.gos_number;
    g.icon = o->obj.icon;
    g.lon = o->last.lon;
    g.lat = o->last.lat;
    return g;
}

std::optional<GraphPosition> ScheduleRunsWiring::positionOf(qint32 idObj)
{
    const all_obj* o = lastEntry(idObj);
    if (!o)
        return std::nullopt;
    GraphPosition p;
    // shownTime is converted with the session's offset and the seasonal setting, while fix keeps
    // the time as stored. The two must not be compared directly.
    p.shownTime = storedToLocal(o->last.moment(), app_.session.tzOffset, app_.settings.seasonalTime);
    p.fix = o->last;
    return p;
}

std::optional<std::pair<double, double>> ScheduleRunsWiring::previousPosition(qint32 idObj)
{
    const all_obj* o = lastEntry(idObj);
    if (!o || !data_.isConnected())
        return std::nullopt;
    // The moment passed on is the stored one, without conversion to local time, and the settings'
    // source decides which tables are searched.
    return control_->store().previousPosition(perObjectTables(app_.settings.source()), idObj, o->last.moment());
}

QColor ScheduleRunsWiring::routeColour()
{
    // The setting keeps red in the lowest byte, then green, then blue, the reverse of the usual
    // RRGGBB. 0xFF8040 therefore gives red 64, green 128 and blue 255. Bits above the third byte
    // are dropped.
    const quint32 c = quint32(app_.settings.trackColorOnline);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

bool ScheduleRunsWiring::speedInKmh()
{
    return app_.settings.speedInKmh;
}

int ScheduleRunsWiring::coordFormat()
{
    return app_.settings.coordFormat;
}

// The values are gathered anew at each call, so a changed radius, source or time zone reaches the
// check at the next fill.
void ScheduleRunsWiring::fill(StatusCheckInput& in)
{
    in.connection = data_.localParams();
    in.perObjectTables = perObjectTables(app_.settings.source());
    in.tzOffset = app_.session.tzOffset;
    in.seasonalTime = app_.settings.seasonalTime;
    in.radiusMetres = app_.settings.controlRadius;
    in.now = Now();
}

QString ScheduleRunsWiring::login()
{
    const int index = app_.session.curUserIndex;
    // A negative index means that no user is current, and the login is then empty.
    return index >= 0 ? app_.users.user(index).login : QString();
}

bool ScheduleRunsWiring::timesAllowed()
{
    return app_.users.allowed(RightScheduleTimes);
}

QStringList ScheduleRunsWiring::objectCaptions()
{
    // The object nodes of the main object tree, in its (grouped) order.
    TForm1* form = app_.forms.Form1.data();
    if (auto* tree = qobject_cast<ObjectsTree*>(form ? form->objectPicker() : nullptr))
        return objectNodeCaptions(tree->model().roots());
    // Reached when there is no form or its picker is not an ObjectsTree. The captions then follow
    // the order of allObjects, without the tree's grouping.
    QStringList out;
    for (const all_obj& o : program_.objects().allObjects)
        out << objectNodeText(o.obj);
    return out;
}

double ScheduleRunsWiring::now()
{
    return Now();
}

void ScheduleRunsWiring::completed(const QString& what)
{
    app_.OperationComplete(what);
}

void ScheduleRunsWiring::failed(const QString& what)
{
    app_.balloon.ask(restr(2), what, BalloonKind::Error, BalloonButtons::Ok);
}

bool ScheduleRunsWiring::startCheck()
{
    // False without a connection, in which case the control is not asked at all; otherwise the
    // control's own answer is returned.
    return data_.isConnected() && control_->startCheck(true);
}

bool ScheduleRunsWiring::scheduleAlarm()
{
    return control_->runs().scheduleAlarm;
}

void ScheduleRunsWiring::refresh_schedule_status()
{
    if (data_.isConnected())
        control_->refresh_schedule_status();
}

}  // namespace corvane
