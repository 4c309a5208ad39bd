/*
 * Connects the remote download driver to the running program. The driver calls back through the
 * host methods here, which hand the work to the data module, the tracked objects, the frame, the
 * windows or the other wirings. The constructor makes the driver and hangs its load function into
 * the source modes; the destructor takes it out again. Changes to the tracked objects run between
 * objectsAboutToChange and objectsChanged, and lookups go by object number, not by position. Where
 * a window, the frame or the data source is absent, the step is skipped or a default is returned.
 */
#include "app/download_wiring.h"

#include "analysis/fuel_level.h"
#include "app/map_wiring_monitor.h"
#include "app/map_wiring_objects.h"
#include "app/program.h"
#include "data/data_module.h"
#include "data/new_objects_queue.h"
#include "data/windows/objects_tree.h"
#include "intake/object_sync.h"
#include "intake/windows/tfm_mess_gps.h"
#include "intake/windows/tfmselect.h"
#include "shell/app.h"
#include "shell/numtext.h"
#include "shell/startup_sequence.h"

#include <QCoreApplication>
#include <QStringListModel>

namespace corvane {

// The driver receives this object as its host, so sources_ is filled before the driver is made.
// driver_ is the last member and is therefore destroyed first, while the sources it reaches
// through the host still exist.
DownloadWiring::DownloadWiring(App& app, MonitorWiring& monitor, ObjectsWiring& objects, TfmSelect& dialog,
                               Sources given)
    : app_(app), monitor_(monitor), objects_(objects), sources_(std::move(given))
{
    SourceModeButtons& sources = monitor.sources;
    driver_ = std::make_unique<DownloadDriver>(app.settings, app.session, sources.state, sources.link, app.balloon,
                                               *this, dialog);
    driver_->setLog([&app](const QString& line, bool append) { app.Memo_Lines_Add(line, append); });
    SourceModesHooks& h = sources.modes.hooks;
    DownloadDriver* driver = driver_.get();
    // The hook keeps a plain pointer to the driver, so it must not outlive it; the destructor
    // empties it.
    h.load_from_server = [driver] { return driver->load_from_server(); };
    TfmSelect* select = &dialog;
    // cbObjectsChange: the chosen object on the main window, and its fuel norm.
    QObject::connect(select, &TfmSelect::objectChosen, driver, [this](int position) {
        // The driver is the connection's context object, so the connection ends with it. An
        // invalid position is dropped before it can index allObjects.
        ObjectsTree* tree = objects_.tree();
        Objects& all = *sources_.objects;
        if (!tree || !all.valid(position))
            return;
        tree->selection_object(position);
        all.sel.selChargeFuel = okr2(1, all.allObjects[size_t(position)].obj.charge_fuel);
    });
}

// The body runs before the members are destroyed, so the hook is emptied while the driver is still
// alive.
DownloadWiring::~DownloadWiring()
{
    SourceModesHooks& h = monitor_.sources.modes.hooks;
    h.load_from_server = nullptr;
}

ConnectionParams DownloadWiring::localParams()
{
    return sources_.data ? sources_.data->localParams() : ConnectionParams();
}

// Falls back to the settings in two cases: there is no data source, or it has no remote parameters
// to give.
ConnectionParams DownloadWiring::remoteParams()
{
    std::optional<ConnectionParams> remote = sources_.data ? sources_.data->remoteParams() : std::nullopt;
    return remote ? *remote : ConnectionParams::remote(app_.settings);
}

QString DownloadWiring::userFilter()
{
    return app_.session.curUserIndex >= 1 ? app_.users.get_filter(app_.session.curUserIndex) : QString();
}

Objects& DownloadWiring::objects() { return *sources_.objects; }

// Only 2 selects the second tank's calculation; any other number gets the first.
FuelCalc DownloadWiring::fuelCalc(int tank)
{
    if (tank == 2)
        return [](const Objects& o, qint64 raw, qint32 id) { return calc_fuel2(o, raw, id); };
    return [](const Objects& o, qint64 raw, qint32 id) { return calc_fuel(o, raw, id); };
}

void DownloadWiring::clearStatusLog()
{
    if (QStringListModel* model = app_.statusLog.model())
        model->setStringList({});
}

void DownloadWiring::progress(int position, int maximum)
{
    Frame* f = app_.frame();
    if (!f)
        return;
    if (maximum <= 0) {
        f->invisible(false);
        return;
    }
    f->invisible(true);
    // Position 30 of 120 gives 25; 130 of 120 is clamped first and gives 100. The product is
    // 64-bit because a position above about 21 million, times 100, would overflow an int.
    f->setProgress(int(qint64(std::clamp(position, 0, maximum)) * 100 / maximum));
}

void DownloadWiring::breakButton(bool shown)
{
    if (Frame* f = app_.frame())
        f->showBreakButton(shown);
}

void DownloadWiring::save_params() { app_.seams.shell.save_params(); }

void DownloadWiring::errorLine(const QString& text) { app_.errors_Lines_Add(text); }

void DownloadWiring::addtotable(const mess_auto_array& entries)
{
    if (TfmMessGps* window = app_.forms.fmMessGps.data())
        window->addtotable(entries);
}

void DownloadWiring::objectsSynced(const QVector<obj>& updated, const QVector<qint32>& inserted)
{
    // The selected object and the shown track stay with their objects,
    // found again by their numbers.
    objects_.objectsAboutToChange();
    Objects& all = *sources_.objects;
    for (const obj& o : updated) {
        // An updated object whose number is not in the list is skipped. The others are changed in
        // place, so no position moves in this loop.
        const int at = all.ind_from_id_obj(o.id_obj);
        if (at >= 0)
            applySyncedFields(o, all.allObjects[size_t(at)].obj);
    }
    objects_.objectsChanged();
    // New objects are read from the directory and join at their places.
    if (sources_.newObjects)
        for (qint32 id : inserted)
            sources_.newObjects->add(id);
}

void DownloadWiring::objectRenamed(qint32 oldId, qint32 newId)
{
    Objects& all = *sources_.objects;
    const int at = all.ind_from_id_obj(oldId);
    if (at < 0)
        return;
    // Announced only after the number was found, so the early return leaves no change announced
    // without its end.
    objects_.objectsAboutToChange();
    all_obj& o = all.allObjects[size_t(at)];
    o.obj.id_obj = o.obj.new_id_obj = newId;
    o.last.id_obj = newId;
    // The index is rebuilt after the numbers change and before objectsChanged, so that lookups
    // made there find the new number.
    all.reindex();
    objects_.objectsChanged();
}

void DownloadWiring::refresh_control_points(bool restart) { app_.seams.analysis.refresh_control_points(restart); }

void DownloadWiring::save_all_objects()
{
    if (sources_.data)
        sources_.data->save_all_objects();
}

void DownloadWiring::refresh_all_gps() { app_.seams.monitor.refresh_all_gps(); }

void DownloadWiring::refresh_all()
{
    monitor_.refresh_all();
}

void DownloadWiring::refresh_bads()
{
    if (sources_.data)
        sources_.data->refresh_bads();
}

// Runs waiting clicks and timers inside the driver's call, so handlers may change program state
// before it returns.
void DownloadWiring::processEvents() { QCoreApplication::processEvents(); }

bool DownloadWiring::connect_remote2() { return monitor_.sources.modes.connect_remote2(); }

// The flag is set before the range test. With 3 users, index 0 gives an empty list and not
// limited, while index 3 gives an empty list that is limited, so the two empty results differ.
QVector<qint32> DownloadWiring::userObjects(bool* limited)
{
    const int index = app_.session.curUserIndex;
    *limited = index >= 1;
    if (index < 1 || index >= app_.users.count())
        return {};
    return app_.users.user(index).objects;
}

std::unique_ptr<DownloadWiring> wireDownload(App& app, MonitorWiring& monitor, ObjectsWiring& objects,
                                             Program& program)
{
    TfmSelect* dialog = app.forms.fmSelect.data();
    if (!dialog)
        return nullptr;
    DownloadWiring::Sources s;
    s.data = programRunData(program);
    s.objects = &program.objects();
    s.newObjects = &program.newObjects();
    // The wiring keeps references to the app, the monitor and the objects wiring, so all three
    // must outlive it.
    return std::make_unique<DownloadWiring>(app, monitor, objects, *dialog, std::move(s));
}

}  // namespace corvane
