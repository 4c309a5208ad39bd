#include "app/map_wiring_monitor.h"
#include "data/directory_additions.h"
#include "data/new_objects_queue.h"

#include "app/map_wiring.h"
#include "app/options_dialog_wiring.h"
#include "app/player_wiring.h"
#include "app/program.h"
#include "app/run_data.h"
#include "data/data_module.h"
#include "data/objects.h"
#include "data/windows/objects_tree.h"
#include "intake/windows/tfm_mess_gps.h"
#include "intake/windows/tfmselect.h"
#include "monitor/car_hint_item.h"
#include "monitor/standstill_hints.h"
#include "monitor/windows/period_pickers.h"
#include "monitor/windows/tfmsetgps.h"
#include "monitor/windows/point_list_panel.h"
#include "platform/worker_call.h"
#include "shell/app.h"
#include "shell/daycount.h"
#include "shell/language.h"
#include "shell/local_time.h"
#include "shell/rights_blob.h"
#include "shell/startup_sequence.h"
#include "shell/windows/tform1.h"

#include <algorithm>

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QListView>
#include <QTabBar>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

// The instruments panel floats over the map and the point list: a press
// anywhere on it (outside its gauges' own controls) drags it within the main
// window. A drag alone stores nothing; the closing position is saved with
// the other settings.
class PanelDrag : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* panel = qobject_cast<QWidget*>(watched);
        if (!panel)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::LeftButton)
                return false;
            dragging_ = true;
            grab_ = e->position().toPoint();
            return true;
        }
        case QEvent::MouseMove: {
            if (!dragging_)
                return false;
            auto* e = static_cast<QMouseEvent*>(event);
            QPoint to = panel->mapToParent(e->position().toPoint()) - grab_;
            if (QWidget* parent = panel->parentWidget()) {
                to.setX(std::clamp(to.x(), 0, std::max(0, parent->width() - panel->width())));
                to.setY(std::clamp(to.y(), 0, std::max(0, parent->height() - panel->height())));
            }
            panel->move(to);
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (!dragging_)
                return false;
            dragging_ = false;
            return true;
        default:
            return false;
        }
    }

private:
    bool dragging_ = false;
    QPoint grab_;
};

QComboBox* objectPicker(TForm1* form)
{
    return form ? form->objectPicker() : nullptr;
}

}  // namespace

MonitorWiring::MonitorWiring(App& app, TForm1& form, MapWiring& map, Sources given)
    : sources(app, form),
      trackerServer(app, form),
      monitor(app.settings, app.session),
      stopMarks(monitor.selection, monitor.track, app.settings),
      lamps(app, form, sources.state, sources.link),
      player(monitor.selection, app.settings, app.session),
      app_(app),
      form_(&form),
      map_(map),
      sources_(std::move(given))
{
    // Mode 3 counts as connected while the tracker server runs; the
    // selection waits for the packets it is storing.
    trackerServer.hooks.database = [this] { return connection(); };
    // The texts of the stored rows read the objects' calibration and names.
    if (sources_.objects)
        intakeObjects_ = std::make_unique<IntakeObjectsAdapter>(*sources_.objects);
    trackerServer.objects = intakeObjects_.get();
    RunData* data = sources_.data.get();
    if (data)
        QObject::connect(&trackerServer, &TrackerServerButton::connectionsEnded, &trackerServer,
                         [data] { data->refresh_bads(); });
    sources.modes.host = &modesPart_;
    monitor.setTrackerBusyFlag(sources_.trackerBusy ? sources_.trackerBusy : &trackerServer.server().busyFlag());
    if (auto* messages = app.forms.fmMessGps.data()) {
        sources.setMessagesWindow(messages);
        trackerServer.setMessagesWindow(messages);
    }
    // btMessGPS: the tracker server hands its stored rows to the window
    // while the button is down (it adds forceMessageLog itself).
    QObject::connect(&sources.modes, &SourceModes::messageLogChanged, &sources,
                     [this](bool) { trackerServer.setMessagesButton(sources.state.messagesWindowDown); });
    QObject::connect(&sources.modes, &SourceModes::linkRestored, &sources,
                     [this] { lamps.lamps.stopLinkAnimation(); });
    {
        ComPortWiring::Parts com;
        com.selectedObject = [this] { return selectedObject(); };
        com.objects = [this]() -> IntakeObjects* { return intakeObjects_.get(); };
        if (data) {
            com.data = data;
            com.refresh_bads = [data] { data->refresh_bads(); };
        }
        com.shutdown = sources_.shutdown;
        comPort_ = std::make_unique<ComPortWiring>(app, form, sources, std::move(com));
    }
    monitor.connectSeams(app.seams);
    monitor.track.registerLayers(map.map.layers);
    map.map.layers.add(stopMarks);
    wireOptionsDialog(app, map);
    hookMonitor();
    placeControls();
    hookTracking();
    hookLamps();
    hookHints();
    playerWiring_ = std::make_unique<PlayerWiring>(app, form, map, *this, player);
}

MonitorWiring::~MonitorWiring()
{
    // The track's layers leave the map first: the waits below let the map
    // repaint, and nothing is drawn from a track that is going.
    monitor.track.unregisterLayers(map_.map.layers);
    map_.map.layers.remove(stopMarks);
    playerWiring_.reset();
    monitor.parts.player = nullptr;
    comPort_.reset();
    if (sources.modes.host == &modesPart_)
        sources.modes.host = nullptr;
    trackerServer.objects = nullptr;
    if (map_.zoom.parts.lamps == this)
        map_.zoom.parts.lamps = nullptr;
    unwireOptionsDialog(app_);
    Seams& seams = app_.seams;
    if (seams.monitor.selection == &selectionPart_)
        seams.monitor.selection = nullptr;
    seams.monitor.filters = nullptr;
    HintSources& hints = map_.hints.sources;
    hints.parkings = {};
    hints.stops = {};
    hints.items = {};
    if (map_.hints.parts.track == this)
        map_.hints.parts.track = nullptr;
    if (map_.hints.parts.object == &objectPart_)
        map_.hints.parts.object = nullptr;
    monitor.controller.waitIdle(30000);
    // The controls built into the frame go with the track they show.
    delete panel_.data();
    if (pickers_)
        for (QToolButton* b : {pickers_->btdate1, pickers_->btdate2, pickers_->bttime1, pickers_->bttime2})
            delete b;
}

void MonitorWiring::reset_time()
{
    monitor.reset_time(Now());
    if (pickers_)
        pickers_->show();
}

void MonitorWiring::reset_alarm()
{
    app_.seams.monitor.reset_alarm();
}

void MonitorWiring::preselectNewData()
{
    if (TfmSelect* select = app_.forms.fmSelect.data())
        select->checkNewData();
}

void MonitorWiring::refresh_all()
{
    if (app_.settings.allObjectsMode)
        app_.seams.map.refresh_screen();
}

void MonitorWiring::ModesPart::connect_remote(LinkState& link, bool autoTracking)
{
    if (DataModule* remote = owner_.sources_.remote)
        remote->connect_remote(link, autoTracking);
}

void MonitorWiring::ModesPart::disconnect_remote()
{
    if (DataModule* remote = owner_.sources_.remote)
        remote->disconnect_remote();
}

// Mode 3 counts as connected while the tracker server runs.
bool MonitorWiring::ModesPart::trackerServerActive() { return owner_.trackerServer.server().isActive(); }

// The download of the mode; a mode whose download is not there yet says so
// in the status log.
int MonitorWiring::load_from_server()
{
    return sources.modes.load_from_server();
}

void MonitorWiring::pickUpNewObjects()
{
    if (sources_.data)
        sources_.data->pickUpNewObjects();
}

void MonitorWiring::refresh_control_points(bool restart)
{
    app_.seams.analysis.refresh_control_points(restart);
}

// The tracking reload's selection: nothing waits for it; the timer goes on
// when no selection runs or is queued any more (here at once, else when the
// controller reports its last run finished, see hookTracking).
void MonitorWiring::selectTrack()
{
    monitor.btSelectClick();
    const SelectionController& c = monitor.controller;
    if (!c.isRunning() && !c.isPending())
        lamps.tracking.selectionDone();
}

void MonitorWiring::refresh_alarm()
{
    app_.seams.monitor.refresh_alarm();
}

void MonitorWiring::refresh_scr()
{
    app_.seams.monitor.refresh_scr();
}

void MonitorWiring::checkFirstPosition()
{
    const auto& recs = monitor.selection.trackPoints.records();
    for (size_t i = 0; i < recs.size(); ++i) {
        if (recs[i].isPosition()) {
            monitor.points.setChecked(int(i), true);
            if (panel_ && panel_->chPoints)
                panel_->chPoints->setCurrentIndex(monitor.points.index(int(i)));
            break;
        }
    }
    monitor.points.get_chPointsChecked();
}

void MonitorWiring::btLookClick()
{
    if (panel_)
        panel_->btLookClick();
}

qint32 MonitorWiring::idObj(int index)
{
    return sources_.objects && sources_.objects->valid(index) ? sources_.objects->allObjects[size_t(index)].obj.id_obj
                                                              : 0;
}

std::optional<TrackObjectInfo> MonitorWiring::objectInfo(int index)
{
    if (!sources_.objects || !sources_.objects->valid(index))
        return std::nullopt;
    const all_obj& o = sources_.objects->allObjects[size_t(index)];
    TrackObjectInfo info;
    info.carPictureSet = o.obj.icon;
    if (o.last.message > 0) {
        info.last = trackPointOf(o.last, o.last.id_obj);
        info.lastContr = o.last.contr;
    }
    return info;
}

// The id of SIM profile 1 (sim 0) or 2 of the settings the object's device
// last reported.
std::optional<int> MonitorWiring::simProfileId(qint32 idObj, int sim)
{
    if (!sources_.objects)
        return std::nullopt;
    for (const all_obj& o : sources_.objects->allObjects)
        if (o.obj.id_obj == idObj) {
            const gpr& reported = o.obj.hard2.gpr;
            return int(sim == 0 ? reported.sim1.sim_id : reported.sim2.sim_id);
        }
    return std::nullopt;
}

// Device message texts with the objects' calibration and input names.
QString MonitorWiring::messageText(const TrackPoint& p)
{
    return deviceMessageText(p, intakeObjects_.get());
}

bool MonitorWiring::objectPickerEnabled()
{
    QComboBox* picker = objectPicker(form_);
    return !picker || picker->isEnabled();
}

int MonitorWiring::filterPreset(int index)
{
    return sources_.objects && sources_.objects->valid(index)
        ? int(sources_.objects->allObjects[size_t(index)].obj.filter_preset)
        : 0;
}

ConnectionParams MonitorWiring::connection()
{
    return sources_.data ? sources_.data->localParams() : ConnectionParams();
}

std::shared_ptr<const StopsDetection> MonitorWiring::stops()
{
    App& app = app_;
    StopsContext c;
    c.minStopSeconds = app.settings.minStopSeconds;
    c.cutEdgeStops = app.settings.cutEdgeStops;
    // The merging switch of the filter in force: the chosen object's preset.
    c.dupStops = monitor.activeFilter.dupStops;
    c.tzOffset = app.session.tzOffset;
    c.seasonalTime = app.settings.seasonalTime;
    c.nowLocal = Now();
    c.coordFormat = app.settings.coordFormat;
    return selectionStops(c);
}

void MonitorWiring::centreOn(double lon, double lat)
{
    map_.zoom.animate_screen(lon, lat);
    map_.map.curLon = lon;
    map_.map.curLat = lat;
}

std::pair<double, double> MonitorWiring::currentPoint()
{
    return std::make_pair(map_.map.curLon, map_.map.curLat);
}

// The time label (lbTime) sits in the track player's strip.
void MonitorWiring::setTimeText(const QString& text)
{
    player.setTimeText(text);
}

void MonitorWiring::setCountText(const QString& text)
{
    if (panel_ && panel_->lbCntMasGps)
        panel_->lbCntMasGps->setText(text);
}

void MonitorWiring::setPickerText(const QString& text)
{
    if (QComboBox* picker = objectPicker(form_))
        picker->setPlaceholderText(text);
}

void MonitorWiring::refresh_fuel_level()
{
    app_.seams.analysis.refresh_fuel_level();
}

// The speedometer's scale maximum is the chosen object's maximum speed (200
// with none); the jump test of the next selection and the speeding legs
// read it.
void MonitorWiring::refresh_speedometer()
{
    const int index = selectedObject();
    monitor.gaugeMaxSpeed = index >= 0 ? int(sources_.objects->allObjects[size_t(index)].obj.maxspeed) : 200;
    app_.seams.monitor.refresh_speedometer();
}

void MonitorWiring::processing(bool on)
{
    processing_ = on;
    if (Frame* f = app_.frame()) {
        f->disable_controls(on);
        f->showGlobe(on);
    }
}

void MonitorWiring::showError(const QString& title, const QString& text)
{
    app_.balloon.ask(title, text, BalloonKind::Error, BalloonButtons::Ok);
}

void MonitorWiring::status(const QString& line)
{
    app_.Memo_Lines_Add(line);
}

void MonitorWiring::objectChanging(int index)
{
    app_.seams.analysis.refresh_f_level(index);
}

void MonitorWiring::lampsTimer(bool running)
{
    if (running)
        lamps.tmLamps()->start();
    else
        lamps.tmLamps()->stop();
}

// The box shows the selection's caption while it runs, and the caption of
// any other long operation (Session::processingShown) otherwise.
bool MonitorWiring::processingShown()
{
    return processing_ || app_.session.processingShown;
}

QString MonitorWiring::processingText()
{
    if (!processing_ && app_.session.processingShown)
        return app_.session.processingCaption;
    return restr(450);
}

// The processing box stands where the map's overlay box is.
QRect MonitorWiring::processingBox()
{
    return map_.zoom.overlayBox();
}

QVector<GeoPoint> MonitorWiring::checkedPositions()
{
    QVector<GeoPoint> out;
    const auto& recs = monitor.selection.trackPoints.records();
    for (int i : monitor.points.checkedPointIndexes())
        if (i >= 0 && size_t(i) < recs.size())
            out.append({recs[size_t(i)].lon, recs[size_t(i)].lat});
    return out;
}

std::optional<GeoPoint> MonitorWiring::carPosition()
{
    const Selection& s = monitor.selection;
    if (!s.carPosValid)
        return std::nullopt;
    return GeoPoint{s.carPosLon, s.carPosLat};
}

int MonitorWiring::carPictureSet()
{
    const int index = monitor.selection.objectIndex;
    return sources_.objects && sources_.objects->valid(index)
        ? int(sources_.objects->allObjects[size_t(index)].obj.icon)
        : 0;
}

int MonitorWiring::zoom()
{
    return map_.map.curZoom;
}

double MonitorWiring::nowLocal()
{
    return Now();
}

double MonitorWiring::toLocal(double stored)
{
    return storedToLocal(stored, app_.session.tzOffset, app_.settings.seasonalTime);
}

void MonitorWiring::refresh_screen()
{
    app_.seams.map.refresh_screen();
}

int MonitorWiring::selectedObject() const
{
    auto* tree = qobject_cast<ObjectsTree*>(objectPicker(form_));
    const int position = tree ? tree->get_select_object() : -1;
    return sources_.objects && sources_.objects->valid(position) ? position : -1;
}

std::optional<SelectedObjectHeader> MonitorWiring::selectedHeader() const
{
    const int position = selectedObject();
    if (position < 0)
        return std::nullopt;
    const obj& o = sources_.objects->allObjects[size_t(position)].obj;
    return SelectedObjectHeader{o.id_obj, o.name, o.gos_number, int(o.icon)};
}

void MonitorWiring::btSelectClick()
{
    if (pickers_)
        pickers_->take();
    monitor.btSelectClick();
}

void MonitorWiring::AdvGlowButton7Click()
{
    if (app_.seams.shell.rightDenied(RightSatSettings))
        return;
    if (auto* dialog = app_.forms.fmSetGPS.data())
        dialog->exec();
}

void MonitorWiring::btFilterGpsClick(bool down)
{
    app_.settings.gpsFilterOn = down;
    app_.seams.shell.save_params();
    btSelectClick();
}

void MonitorWiring::selectAndWait()
{
    btSelectClick();
    monitor.controller.waitIdle();
}

void MonitorWiring::hookMonitor()
{
    // The map, the objects and the main window as the track asks for them.
    monitor.parts.host = this;
    // The player's range after a selection, and the track drawn up to its
    // position.
    monitor.parts.player = &player;
}

void MonitorWiring::placeControls()
{
    TForm1* form = form_;
    if (!form)
        return;
    panel_ = new PointListPanel(monitor);
    form->placePointList(panel_);
    QObject::connect(panel_, &PointListPanel::pinnedChanged, &monitor,
                     [this](bool pinned) { paGPSPinned(pinned); });
    // btGPS2Click after the frame opened or closed the panel: a closed panel
    // is unpinned and the main screen arranged again; both save the settings.
    QObject::connect(form, &TForm1::pointListToggled, &monitor, [this](bool down) {
        if (!down) {
            if (panel_)
                panel_->setPinned(false);
            app_.seams.map.refresh_main_screen();
        }
        app_.seams.shell.save_params();
    });
    {
        const TForm1::PeriodEdits period = form->periodEdits();
        QWidget* parent = period.cell;
        pickers_ = std::make_unique<PeriodPickers>(monitor.period, period.beginDate, period.beginTime,
                                                   period.endDate, period.endTime, parent);
        if (auto* grid = parent ? qobject_cast<QGridLayout*>(parent->layout()) : nullptr) {
            grid->addWidget(pickers_->btdate1, 1, 3);
            grid->addWidget(pickers_->bttime1, 1, 4);
            grid->addWidget(pickers_->btdate2, 2, 3);
            grid->addWidget(pickers_->bttime2, 2, 4);
        }
    }
    QObject::connect(form, &TForm1::selectClicked, &monitor, [this] { btSelectClick(); });
    QObject::connect(form, &TForm1::trackSettingsClicked, &monitor, [this] { AdvGlowButton7Click(); });
    QFrame* instruments = &form->instrumentsPanel();
    instruments->installEventFilter(new PanelDrag(instruments));
    // A click only: restoring the button's state from the settings must not
    // reload the selection.
    QObject::connect(form, &TForm1::filterGpsClicked, &monitor, [this](bool down) { btFilterGpsClick(down); });
}

void MonitorWiring::paGPSPinned(bool pinned)
{
    TForm1* form = form_;
    if (!form)
        return;
    form->pinPointList(pinned);
    map_.map.clear_image();
    app_.seams.map.refresh_screen();
    map_.zoom.overlayBoxLeft = kOverlayBoxLeftStart;
}

void MonitorWiring::hookTracking()
{
    App& app = app_;
    lamps.tracking.parts.reload = this;
    lamps.tracking.parts.hints = &map_;
    SelectionController& controller = monitor.controller;
    QObject::connect(&controller, &SelectionController::selectionFinished, &lamps, [this, &controller] {
        if (!controller.isRunning() && !controller.isPending())
            lamps.tracking.selectionDone();
    });

    // Other subsystems (the reports, the downloads) start a selection or
    // move its period through the seams.
    app.seams.monitor.selection = &selectionPart_;

    // The pause between two tries of a manual download shows the status
    // bar's break button, whose click ends it at once.
    SourceModes& modes = sources.modes;
    QObject::connect(&modes, &SourceModes::breakButtonShown, &modes, [&app](bool shown) {
        if (Frame* f = app.frame())
            f->showBreakButton(shown);
    });
    if (TForm1* form = app.forms.Form1.data())
        QObject::connect(form, &TForm1::breakClicked, &modes, &SourceModes::breakClicked);
}

void MonitorWiring::hookLamps()
{
    MapWiring& map = map_;
    lamps.lamps.parts.track = this;
    if (map.view())
        lamps.attachMapView(map.map, *map.view());
    // The lamp tick draws the map's hint again and shows its cursor
    // coordinates; zooming stops and restarts the lamp timer.
    lamps.lamps.parts.map = &map;
    map.zoom.parts.lamps = this;
}

int MonitorWiring::trackCount()
{
    return monitor.selection.trackPoints.size();
}

bool MonitorWiring::trackPoint(int index, HintTrackPoint& out, bool withValues)
{
    const TrackPoints& pts = monitor.selection.trackPoints;
    if (index < 0 || index >= pts.size())
        return false;
    const TrackPoint& p = pts[index];
    out.position = p.isPosition();
    out.controlPoint = p.named != 0;
    out.idObj = p.id_obj;
    if (withValues) {
        out.fix = pts.fixOf(p, app_.settings.coordFormat);
    } else {
        // Only the place and the moment: asked for every point of the track.
        out.fix.lon = p.lon;
        out.fix.lat = p.lat;
        out.fix.date = p.date();
        out.fix.time = p.time();
    }
    return true;
}

// A click on a track point checks or unchecks its entry in the list.
void MonitorWiring::toggleTrackPoint(int index)
{
    monitor.points.setChecked(index, !monitor.points.isChecked(index));
    monitor.points.get_chPointsChecked();
}

int MonitorWiring::baseMapType()
{
    return int(app_.settings.baseMapType);
}

void MonitorWiring::addHint(const CarHint& h)
{
    // Kept only while the hints ask this wiring for the track (from
    // hookHints until the wiring closes).
    if (map_.hints.parts.track != this)
        return;
    const bool changed = !carHint_ || carHint_->lon != h.lon || carHint_->lat != h.lat || carHint_->text != h.text;
    carHint_ = h;
    if (changed)
        QTimer::singleShot(0, &monitor, [this] {
            const QImage& picture = map_.map.image();
            if (!picture.isNull())
                map_.hints.refresh_hints(picture.size(), map_.map.screenOriginX(), map_.map.screenOriginY());
        });
}

void MonitorWiring::hookHints()
{
    // The car picture's hint item (addHint), gone with the selection.
    QObject::connect(&monitor, &TrackMonitor::selectionCleared, &monitor, [this] { carHint_.reset(); });
    parkingHints_ = std::make_unique<StandstillHints>(monitor.selection.pointMarks);
    stopHints_ = std::make_unique<StandstillHints>(monitor.selection.stopMarks);
    itemHints_ = std::make_unique<CarHintItem>(carHint_, monitor.selection);
    HintSources& src = map_.hints.sources;
    src.parkings.records = parkingHints_.get();
    src.stops.records = stopHints_.get();
    src.items.records = itemHints_.get();
    map_.hints.parts.track = this;
    map_.hints.parts.object = &objectPart_;
}

std::unique_ptr<MonitorWiring> wireMonitor(App& app, TForm1& form1, MapWiring& map, Program& program)
{
    MonitorWiring::Sources s;
    s.data = programRunData(program);
    s.objects = &program.objects();
    s.remote = &program.data();
    s.shutdown = &program.shutdown();
    return std::make_unique<MonitorWiring>(app, form1, map, std::move(s));
}

}  // namespace corvane
