/*
 * Joins two workers to the running program: one finds control points for the tracked objects, the
 * other names positions after settlements. Each start hands a worker a job built from the current
 * settings and objects, together with connection parameters; results come back through signals
 * connected once in the constructor. The first worker's results go to the status bar, the message
 * log, the alarm list and the objects' last positions. A settlements run also holds the processing
 * box and the control lock, which its finished handler releases before any caller is answered. A
 * call made while such a run is going on joins it and starts no second one.
 */
#include "app/control_points_wiring.h"

#include "data/data_module.h"
#include "data/objects.h"
#include "map/zoom_control.h"
#include "monitor/alarm_codes.h"
#include "platform/appdir.h"
#include "shell/app.h"
#include "shell/daycount.h"

#include <cmath>

namespace corvane {

ControlPointsWiring::ControlPointsWiring(App& app, Objects& objects, DataModule& data, ZoomControl* zoom)
    : app_(app), objects_(objects), data_(data), zoom_(zoom)
{
    // Publishes this object as the program's control-points service; the destructor withdraws it.
    app_.seams.analysis.controlPoints = this;
    connect(&worker, &ControlPointsWorker::progress, this,
            [this](int current, int total, const QString& label, bool perObject) {
                // The frame is looked up at each signal and may be absent, in which case the
                // progress text is dropped.
                if (Frame* f = app_.frame())
                    f->setStatusText(StatusPanel::Activity, controlProgressText(current, total, label, perObject));
            });
    connect(&worker, &ControlPointsWorker::progressCleared, this, [this] {
        if (Frame* f = app_.frame())
            f->setStatusText(StatusPanel::Activity, QString());
    });
    connect(&worker, &ControlPointsWorker::report, this, [this](const QString& line) { app_.Memo_Lines_Add(line); });
    connect(&worker, &ControlPointsWorker::uncontrolled, this, [this](const QVector<qint32>& ids) { raiseAlarms(ids); });
    connect(&worker, &ControlPointsWorker::finished, this,
            [this](const std::vector<CtrlObjectEntry>& entries, const ControlPointsOutcome& outcome) {
                // Names are written back only from a completed run. The alarm flag below is
                // handled either way, since alarms raised before a run broke off still have to
                // reach the list.
                if (outcome.completed)
                    writeBack(objects_, entries);
                // The plan timer reloads the alarm list on its next tick.
                if (alarmRaised_)
                    app_.session.ctrlEventsChanged = true;
                // Cleared for the next run, which would otherwise ask for a reload without having
                // raised an alarm.
                alarmRaised_ = false;
            });
    connect(&settlements, &SettlementPointsWorker::caption, this,
            [this](const QString& text) { app_.session.processingCaption = text; });
    connect(&settlements, &SettlementPointsWorker::report, this, [this](const QString& line) { app_.Memo_Lines_Add(line); });
    // Connected before any caller's answer, so that the controls are back
    // when a caller hears of the end.
    connect(&settlements, &SettlementPointsWorker::finished, this, [this] {
        // Undoes, step by step, what calc_control_points set up before the start: the box is
        // hidden, the zoom control gets put_buf_panel for its get_buf_panel, and dropping
        // operation_ unlocks the controls.
        app_.session.processingShown = false;
        if (zoom_)
            zoom_->put_buf_panel(true);
        operation_.reset();
    });
}

ControlPointsWiring::~ControlPointsWiring()
{
    // Cleared only while it still points here, so that another object registered since then stays
    // in place.
    if (app_.seams.analysis.controlPoints == this)
        app_.seams.analysis.controlPoints = nullptr;
}

void ControlPointsWiring::refresh_control_points(bool onlyNew)
{
    const Settings& s = app_.settings;
    // With both sources of control points switched off there is nothing to compare with, and no
    // worker is started.
    if (!s.ctrlByBookmarks && !s.ctrlByUserMaps)
        return;
    worker.start(controlPointsJob(s, app_.session.tzOffset, objects_, onlyNew, appDir(), Now()), data_.localParams());
}

void ControlPointsWiring::raiseAlarms(const QVector<qint32>& ids)
{
    for (const qint32 id : ids) {
        // The ids come from the copy the worker was given, so an object may have left the list
        // since; a negative index means it is not there and it is skipped.
        const int index = objects_.ind_from_id_obj(id);
        if (index < 0 || !app_.seams.monitor.alarms)
            continue;
        // Caught per object, so one failed alarm is logged and the remaining ids still get theirs.
        // alarmRaised_ is set only after generate_alarm has returned, so a run whose alarms all
        // failed asks for no reload.
        try {
            app_.seams.monitor.alarms->generate_alarm(kAlarmUncontrolled, index);
            alarmRaised_ = true;
        } catch (const std::exception& e) {
            app_.Memo_Lines_Add(QString::fromUtf8(e.what()));
        }
    }
}

void ControlPointsWiring::writeBack(Objects& objects, const std::vector<CtrlObjectEntry>& entries)
{
    for (const CtrlObjectEntry& e : entries) {
        // An entry without the flag brings no result, and the object keeps the name it had.
        if (!e.flag)
            continue;
        const int index = objects.ind_from_id_obj(e.id_obj);
        if (index < 0)
            continue;
        PlacedFix& last = objects.allObjects[std::size_t(index)].last;
        // The name belongs to the position the worker saw, so it is accepted only if both
        // coordinates still agree to within 0.000001 degree. A latitude of 50.1000004 against 50.1
        // differs by 0.0000004 and passes; 50.10001 differs by 0.00001 and the entry is skipped.
        if (std::fabs(last.lat - e.lat) >= 0.000001 || std::fabs(last.lon - e.lon) >= 0.000001)
            continue;
        // Cut to the field's length limit; a shorter name is kept whole.
        last.contr = e.contr.left(PlacedFix::kContrLength);
        last.contrFlag = true;
        last.lcontr = e.distance;
    }
}

void ControlPointsWiring::calc_control_points(QObject* context, SettlementPointsAsker* asker)
{
    // The starters cleared the break flag; the status bar's break button
    // sets it too. A stop asked before the start runs nothing.
    if (!settlements.running() && app_.session.ctrlCalcBreak) {
        // The caller is answered at once, inside this call, so that it does not wait for a run
        // that never starts.
        if (asker)
            asker->settlementPointsEnded();
        return;
    }
    // Connected before the running test below, so a caller who joins a run in progress is answered
    // too. The connection serves one answer and then removes itself; it also ends if the context
    // object is destroyed first, so a context should live no longer than its asker.
    if (asker)
        connect(&settlements, &SettlementPointsWorker::finished, context ? context : this,
                [asker] { asker->settlementPointsEnded(); }, Qt::SingleShotConnection);
    if (settlements.running())
        return;  // answered at the end of the run going on
    SettlementPointsJob job;
    job.radiusKm = app_.settings.settlementRadiusKm;
    job.perObjectTables = perObjectTables(app_.settings.source());
    // The ids are needed only when each object has its own table; otherwise the list stays empty.
    if (job.perObjectTables)
        for (const all_obj& o : objects_.allObjects)
            job.objectIds << o.obj.id_obj;
    // The lock, the zoom control's panel and the box are all set before the start, because the
    // finished handler is what releases them.
    operation_ = std::make_unique<LongOperation>(app_);
    if (zoom_)
        zoom_->get_buf_panel();
    app_.session.processingCaption.clear();
    app_.session.processingShown = true;
    // The worker gets the addresses of the two session flags, not their values, so a break or a
    // program close that sets one during the run can be seen by it. The session must therefore
    // outlive the run.
    settlements.start(job, data_.localParams(), {&app_.session.ctrlCalcBreak, &app_.session.closing});
}

bool ControlPointsWiring::calc_control_points_to_end()
{
    // No asker is passed because the end is awaited right here; the worker's own result is
    // returned. If a run is already going on, this call starts nothing and waits for that one.
    calc_control_points(nullptr, nullptr);
    return settlements.waitUntilEnded();
}

}  // namespace corvane
