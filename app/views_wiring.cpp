/*
 * Keeps the all-vehicles view and the instruments panel in step with the map, the monitor and the
 * saved settings. The entries in allVehicles are the shared source: the map layer and the hints
 * read them directly, while the map's pick step gets a copy that shareEntries must renew after
 * each change. Button and menu signals arrive through lambdas bound to context_, so destroying
 * that one object cuts them all off. The constructor lends raw pointers to the map, the lamps and
 * the seams, and the destructor takes these back before the objects behind them go.
 */
#include "app/views_wiring.h"

#include "app/map_wiring.h"
#include "app/map_wiring_monitor.h"
#include "data/objects.h"
#include "map/projection.h"
#include "monitor/windows/instruments_frame.h"
#include "monitor/windows/tfmallobj.h"
#include "monitor/windows/views_buttons.h"
#include "shell/app.h"
#include "shell/language.h"
#include "shell/windows/tform1.h"

#include <QAction>
#include <QDialog>
#include <QFrame>
#include <QToolButton>

namespace corvane {

// The view's entries as the hints' vehicle targets.
class ViewsWiring::VehicleHints : public HintRecords<HintVehicle> {
public:
    explicit VehicleHints(const AllVehicles& view) : view_(view) {}
    int size() const override { return int(view_.entries.size()); }
    // Returns false and leaves out untouched for an index outside the entries: with three entries,
    // -1 and 3 are refused and 2 is the last one. Entries that are not shown are returned too,
    // with shown false, so the indexes keep matching the view.
    bool get(int index, HintVehicle& out) const override
    {
        if (index < 0 || size_t(index) >= view_.entries.size())
            return false;
        // The negative case is already excluded, so the cast to size_t cannot wrap.
        const AllVehicleEntry& e = view_.entries[size_t(index)];
        out.shown = e.shown;
        out.fix = e.last;
        out.idObj = e.idObj;
        out.name = e.name;
        out.plate = e.plate;
        out.iconType = e.pictureSet;
        return true;
    }

private:
    const AllVehicles& view_;
};

namespace {

// The all-vehicles layer's map: the base map's projection at the renderer's
// zoom, and the renderer's current point.
class LayerMap final : public AllVehiclesMap {
public:
    LayerMap(MapWiring& map, const Settings& settings) : map_(map), settings_(settings) {}

    // The zoom and the map type are read at each call, so the layer follows their changes without
    // being told. When the projection fails, x and y keep their old values.
    bool worldPixel(double lon, double lat, qint64& x, qint64& y) const override
    {
        WorldPixel p;
        if (!calc_xy(lon, lat, map_.map.curZoom, settings_.baseMapType, p))
            return false;
        x = p.x;
        y = p.y;
        return true;
    }

    std::pair<double, double> currentPoint() const override { return {map_.map.curLon, map_.map.curLat}; }

private:
    MapWiring& map_;
    const Settings& settings_;
};

}  // namespace

ViewsWiring::ViewsWiring(App& app, TForm1& form, MapWiring& map, MonitorWiring& monitor, Objects& objects)
    : allVehicles(app.settings), app_(app), form_(&form), map_(map), monitor_(monitor), objects_(objects),
      context_(std::make_unique<QObject>())
{
    layer_ = std::make_unique<AllVehiclesLayer>(allVehicles, std::make_unique<LayerMap>(map_, app_.settings));
    map_.map.layers.add(*layer_);
    // The map's hints get a raw pointer while hints_ keeps ownership, which is why the destructor
    // has to clear it.
    hints_ = std::make_unique<VehicleHints>(allVehicles);
    map_.hints.sources.vehicles.records = hints_.get();
    // The buttons must exist before the loop below copies their pointers into the lamps; placed
    // later, the lamps would hold nulls.
    placeButtons();
    placeInstruments();
    if (MapControls* controls = map_.controls()) {
        QObject::connect(controls->itPoint1, &QAction::triggered, context_.get(), [this] { itPoint1Click(); });
        QObject::connect(controls->itPoint2, &QAction::triggered, context_.get(), [this] { itPoint2Click(); });
    }
    for (size_t i = 0; i < monitor_.lamps.allButtons.size(); ++i)
        monitor_.lamps.allButtons[i] = allButton(int(i));
    app_.seams.monitor.views = this;
}

ViewsWiring::~ViewsWiring()
{
    // Both pointers are compared before clearing, so an object that has registered itself since is
    // not disconnected.
    if (app_.seams.monitor.views == this)
        app_.seams.monitor.views = nullptr;
    if (map_.hints.sources.vehicles.records == hints_.get())
        map_.hints.sources.vehicles.records = nullptr;
    map_.objects.allObjectsPositions.clear();
    // Cuts the lambdas off before the widgets are deleted, so no signal sent during their
    // destruction reaches this half-closed object.
    context_.reset();
    // The lamps hold plain pointers to the buttons, so these are cleared before the buttons are
    // deleted below.
    for (auto& b : monitor_.lamps.allButtons)
        b = nullptr;
    // The main window may have destroyed these widgets already; the QPointers are then null and
    // delete does nothing.
    delete frame_.data();
    delete buttons_.data();
}

void ViewsWiring::placeButtons()
{
    TForm1* form = form_;
    if (!form)
        return;
    buttons_ = new ViewsButtons(*form);
    QObject::connect(buttons_, &ViewsButtons::allClicked, context_.get(),
                     [this](int tag, bool down) { btAllClick(tag, down); });
    QObject::connect(buttons_, &ViewsButtons::gpsClicked, context_.get(), [this](bool down) { btGPSClick(down); });
    // The window state's restore sets the button; the panel follows.
    QObject::connect(buttons_, &ViewsButtons::gpsToggled, context_.get(), [this](bool down) {
        if (TForm1* f = form_)
            f->instrumentsPanel().setVisible(down);
    });
}

void ViewsWiring::placeInstruments()
{
    TForm1* form = form_;
    if (!form)
        return;
    frame_ = new InstrumentsFrame(form->instrumentsPanel());
    QObject::connect(frame_, &InstrumentsFrame::closePressed, context_.get(),
                     [this] { closeInstruments(); });
}

QToolButton* ViewsWiring::allButton(int tag) const
{
    return buttons_ ? buttons_->allButton(tag) : nullptr;
}

QToolButton* ViewsWiring::btGPS() const
{
    return buttons_ ? buttons_->btGPS() : nullptr;
}

// Null when the frame was never made or has gone with the window; refresh_speedometer relies on
// that to skip its work.
InstrumentsPanel* ViewsWiring::instruments() const
{
    return frame_ ? frame_->panel() : nullptr;
}

// Rebuilds the whole list in the order of the entries, so an index means the same vehicle in both.
// Hidden vehicles stay in with 0 as their flag instead of being left out.
void ViewsWiring::shareEntries()
{
    std::vector<AllObjectsPosition>& out = map_.objects.allObjectsPositions;
    out.clear();
    out.reserve(allVehicles.entries.size());
    for (const AllVehicleEntry& e : allVehicles.entries)
        out.push_back(AllObjectsPosition{e.last.lon, e.last.lat, e.shown ? 1 : 0});
}

void ViewsWiring::refresh_all_gps()
{
    allVehicles.refresh_all_gps(objects_.allObjects);
    shareEntries();
}

// Switches the view on or off. Releasing a button just redraws the map. Pressing one reloads the
// entries and asks the picker which vehicles to show; accepting applies the ticks and redraws,
// while a cancel, or the lack of a picker, puts the mode and the buttons back to off.
void ViewsWiring::btAllClick(int tag, bool down)
{
    if (buttons_)
        buttons_->setAllDown(down);
    (void)tag;
    // Read after setAllDown, so the mode follows the button's real state; the down argument counts
    // only when there are no buttons.
    app_.settings.allObjectsMode = allButton(0) ? allButton(0)->isChecked() : down;
    if (!app_.settings.allObjectsMode) {
        app_.seams.map.refresh_screen();
        return;
    }
    refresh_all_gps();
    TfmAllObj* picker = app_.forms.fmAllObj.data();
    bool ok = false;
    if (picker) {
        // The picker works on its own lines, and its ticks are written back only after acceptance,
        // so a cancelled dialog leaves allVehicles.picker as it was.
        picker->setLines(allVehicles.picker);
        ok = picker->exec() == QDialog::Accepted;
        if (ok)
            picker->takeTicks(allVehicles.picker);
    }
    if (!ok) {
        app_.settings.allObjectsMode = false;
        if (buttons_)
            buttons_->setAllDown(false);
        return;
    }
    allVehicles.takePickerTicks();
    // refresh_all_gps shared the positions before the picker was answered, so they are shared
    // again with the new shown flags before the map is redrawn.
    shareEntries();
    app_.balloon.ask(restr(382), restr(383), BalloonKind::Information, BalloonButtons::Ok);
    app_.seams.map.refresh_screen();
}

void ViewsWiring::refresh_speedometer()
{
    InstrumentsPanel* instruments = this->instruments();
    if (!instruments)
        return;
    const int index = monitor_.selectedObject();
    // The index is checked against the objects as well, because it is used to address allObjects
    // in the next line. Without a valid selection the scale's maximum is 200.
    const bool selected = index >= 0 && objects_.valid(index);
    const int maxSpeed = selected ? int(objects_.allObjects[size_t(index)].obj.maxspeed) : 200;
    Selection& s = monitor_.monitor.selection;
    InstrumentValues v;
    v.speed = speedometerReading(selected, maxSpeed, s.gauges.speed);
    // The value from the reading is stored back, so the next refresh starts from it and not from
    // the earlier figure.
    s.gauges.speed = v.speed.value;
    // The unit is kept as a text number; zero or less means no unit and gives an empty string.
    v.speedUnit = s.gauges.speedUnitText > 0 ? restr(s.gauges.speedUnitText) : QString();
    v.ignition = s.gauges.ignition;
    v.satellites = s.gauges.satellites;
    v.height = s.gauges.height;
    v.glonass = s.gauges.periodUsedGlonass;
    v.gps = s.gauges.periodUsedGps;
    v.trackLengthKm = s.trackLengthKm;
    instruments->showValues(v);
}

void ViewsWiring::stop_player()
{
    monitor_.player.stop_player();
}

// Each click puts the panel back to left 33, top 147, wherever it stood, and the settings get the
// same two numbers. They are saved even when the window is gone.
void ViewsWiring::btGPSClick(bool down)
{
    Settings& s = app_.settings;
    s.instrumentsShown = down;
    if (TForm1* f = form_) {
        QFrame& panel = f->instrumentsPanel();
        panel.setVisible(down);
        panel.move(33, 147);
        if (down)
            panel.raise();
    }
    s.instrumentsPanelTop = 147;
    s.instrumentsPanelLeft = 33;
    app_.seams.shell.save_params();
}

bool ViewsWiring::pGPSMouseDown(int x, int y)
{
    // The corner is tested first, so a press elsewhere returns false without closing anything.
    return InstrumentsFrame::inCorner(x, y) && closeInstruments();
}

bool ViewsWiring::closeInstruments()
{
    TForm1* f = form_;
    if (!f)
        return false;
    QFrame& panel = f->instrumentsPanel();
    panel.hide();
    // The button is released too, otherwise it would stay down over a hidden panel.
    if (buttons_)
        buttons_->releaseGps();
    Settings& s = app_.settings;
    s.instrumentsShown = false;
    // Unlike btGPSClick, which stores fixed numbers, closing stores the place where the panel
    // stands now.
    s.instrumentsPanelTop = panel.y();
    s.instrumentsPanelLeft = panel.x();
    app_.seams.shell.save_params();
    return true;
}

// Copies date and time together from the hinted point into one end of the period; the other end
// stays as it was. The pickers, if there are any, are then shown with the new values.
void ViewsWiring::pointItem(bool start)
{
    PeriodControls& period = monitor_.monitor.period;
    if (start) {
        period.startDate = map_.hints.hoverDate;
        period.startTime = map_.hints.hoverTime;
    } else {
        period.endDate = map_.hints.hoverDate;
        period.endTime = map_.hints.hoverTime;
    }
    if (PeriodPickers* pickers = monitor_.pickers())
        pickers->show();
}

void ViewsWiring::itPoint1Click()
{
    pointItem(true);
}

void ViewsWiring::itPoint2Click()
{
    pointItem(false);
}

}  // namespace corvane
