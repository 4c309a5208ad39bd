/*
 * Ties the three report pages, the fuel and chart windows and the fills-and-drains map layer to
 * the running program, and answers all of them as their one host. Requests are assembled on demand
 * from the settings, the session, the selected object and the track monitor, so the pages hold no
 * copies of that state. A change of object empties the pages before the new selection is used. The
 * fuel detection runs in two halves: btChargeClick starts report 4 and raises chargeWaiting_, and
 * report4Built finishes the work once the page is no longer busy. The windows, the map and the
 * signal handlers keep plain pointers into this object, so the destructor has to detach them
 * before the pages and the layer go.
 */
#include "app/report_pages_wiring.h"

#include "app/chosen_object.h"

#include "analysis/fuel_charges_layer.h"
#include "analysis/windows/chart_picture_dialogs.h"
#include "analysis/windows/report_ribbon_buttons.h"
#include "analysis/windows/reports_panel.h"
#include "analysis/windows/tfmfueldiagram.h"
#include "analysis/windows/tfmin4.h"
#include "analysis/windows/tfmpreview.h"
#include "app/map_wiring.h"
#include "app/map_wiring_monitor.h"
#include "app/mileage_query.h"
#include "app/program.h"
#include "data/data_module.h"
#include "data/object_groups.h"
#include "platform/appdir.h"
#include "data/objects.h"
#include "data/objects_tree_model.h"
#include "data/windows/object_directory_model.h"
#include "data/windows/objects_tree.h"
#include "data/windows/tfmsprobj.h"
#include "monitor/windows/tfmspeeddiag.h"
#include "shell/local_time.h"
#include "shell/app.h"
#include "shell/daycount.h"
#include "shell/windows/tform1.h"

#include <QDateEdit>

#include <cmath>
#include <exception>
#include <QGroupBox>
#include <QObject>
#include <QTimeEdit>
#include <QToolButton>

namespace corvane {

// The pages come first because the windows below receive raw pointers to them. A window that does
// not exist is skipped, so the rest of the wiring works without it. Every lambda is connected with
// context_ as its receiver, and deleting that one object cuts all these connections at once.
ReportPagesWiring::ReportPagesWiring(App& app, TForm1& form, ReportsPanel& panel, ReportsHost& output,
                                     MapWiring& map, MonitorWiring& monitor, Program& program)
    : app_(app), form_(form), panel_(panel), map_(map), monitor_(monitor), program_(program),
      context_(std::make_unique<QObject>())
{
    report4_ = std::make_unique<FuelLevelReportPage>(panel, *this);
    report3_ = std::make_unique<SensorReportPage>(panel, *this);
    report1_ = std::make_unique<MovementReportPage>(panel, *this);
    QObject* ctx = context_.get();
    QObject::connect(report4_.get(), &FuelLevelReportPage::chartRequested, ctx, [this] { showFuelChart(); });
    QObject::connect(report4_.get(), &FuelLevelReportPage::built, ctx, [this] { report4Built(); });

    // The fills and drains: the window, the map layer and the hints.
    charges_ = std::make_unique<FuelChargesLayer>(map.map.curZoom, app.settings.baseMapType);
    // The map's layer list and the hint source both refer to this layer, while charges_ remains
    // its owner.
    map.map.layers.add(*charges_);
    map.hints.sources.fuelEvents.records = charges_.get();
    if (TfmSliv* sliv = app.forms.fmSliv.data()) {
        sliv->setHost(this);
        sliv->setOutput(&output);
        sliv->setReport(report4_.get());
    }
    // Without the ribbon group the four button pointers stay null, which the destructor accepts.
    if (QGroupBox* group = form.ribbonGroup(TForm1::RibbonGroup::SatMain)) {
        const ReportRibbonButtons buttons = addReportRibbonButtons(group);
        AdvGlowButton40 = buttons.AdvGlowButton40;
        btCharge = buttons.btCharge;
        btIn4 = buttons.btIn4;
        btProbeg = buttons.btProbeg;
        QObject::connect(AdvGlowButton40, &QToolButton::clicked, ctx, [this] { AdvGlowButton40Click(); });
        QObject::connect(btCharge, &QToolButton::clicked, ctx, [this] { btChargeClick(); });
        QObject::connect(btIn4, &QToolButton::clicked, ctx, [this] { btIn4Click(); });
        QObject::connect(btProbeg, &QToolButton::clicked, ctx, [this] { btProbegClick(); });
    }
    if (auto* chart = app.forms.fmFuelDiagram.data()) {
        chart->setHost(this);
        chart->setReport(report4_.get());
    }
    if (auto* in4 = app.forms.fmIn4.data())
        in4->setHost(this);
    if (auto* probeg2 = app.forms.fmProbeg2.data())
        probeg2->setHost(this);
    if (auto* travel = app.forms.fmTravel.data())
        travel->setHost(this);
    QObject::connect(report1_.get(), &MovementReportPage::travelRequested, ctx, [this] {
        if (auto* travel = app_.forms.fmTravel.data())
            travel->exec();
    });
    TrackMonitor& track = monitor.monitor;
    // The ChosenObject belongs to this connection and lives from one signal to the next. Where it
    // reports no change, the pages keep their contents; otherwise all three are emptied and the
    // speed chart no longer counts as filled from a report.
    QObject::connect(&track, &TrackMonitor::objectChanging, ctx, [this, chosen = std::make_shared<ChosenObject>()](int index) {
        if (!chosen->changes(program_.objects(), index))
            return;
        report4_->clear();
        report3_->clear();
        report1_->clear();
        panel_.speedChartFromReport = false;
    });
    QObject::connect(&track, &TrackMonitor::objectChanged, ctx, [this] { report3_->refresh_devices(); });
    // The object chosen without the deferred selection (start-up's default
    // object, the status board, the directory) has its sensors listed too.
    if (auto* tree = qobject_cast<ObjectsTree*>(form.objectPicker()))
        QObject::connect(tree, &ObjectsTree::selectedObjectChanged, ctx, [this] { report3_->refresh_devices(); });
}

// The order matters: the connections go first, so no signal can reach a half-dismantled object.
// Then the windows drop their host and report pointers, and the pages they pointed to are
// destroyed last.
ReportPagesWiring::~ReportPagesWiring()
{
    context_.reset();
    if (TfmSliv* sliv = app_.forms.fmSliv.data()) {
        sliv->setHost(nullptr);
        sliv->setOutput(nullptr);
        sliv->setReport(nullptr);
    }
    // The hint source is cleared only if it still points at this layer, so a source set by someone
    // else meanwhile survives.
    if (map_.hints.sources.fuelEvents.records == charges_.get())
        map_.hints.sources.fuelEvents.records = nullptr;
    charges_.reset();
    if (auto* chart = app_.forms.fmFuelDiagram.data()) {
        chart->setHost(nullptr);
        chart->setReport(nullptr);
    }
    if (auto* in4 = app_.forms.fmIn4.data())
        in4->setHost(nullptr);
    // Each QPointer is null if the form has already destroyed its button, and deleting null does
    // nothing, so either one may go first.
    delete AdvGlowButton40.data();
    delete btCharge.data();
    delete btIn4.data();
    delete btProbeg.data();
    if (auto* probeg2 = app_.forms.fmProbeg2.data())
        probeg2->setHost(nullptr);
    if (auto* travel = app_.forms.fmTravel.data())
        travel->setHost(nullptr);
    report1_.reset();
    report3_.reset();
    report4_.reset();
}

ConnectionParams ReportPagesWiring::connection()
{
    return monitor_.connection();
}

QSqlDatabase ReportPagesWiring::database()
{
    return program_.data().db();
}

DataSource ReportPagesWiring::dataSource()
{
    return app_.settings.source();
}

// The current moment is part of the rule, so a rule is built anew for each request rather than
// kept.
TimeRule ReportPagesWiring::timeRule()
{
    return {app_.session.tzOffset, app_.settings.seasonalTime, Now()};
}

int ReportPagesWiring::coordFormat()
{
    return app_.settings.coordFormat;
}

// Gives a copy of the selected object, or nothing when the monitor's index is not valid in the
// list. The check has to precede the cast to size_t, which would turn a negative index into a huge
// one. Most other answers here go through this method, so "no object" is decided in one place.
std::optional<obj> ReportPagesWiring::selectedObject()
{
    const int i = monitor_.selectedObject();
    const Objects& objects = program_.objects();
    if (!objects.valid(i))
        return std::nullopt;
    return objects.allObjects[size_t(i)].obj;
}

// Inputs are counted from zero, so index 2 is the third one.
QString ReportPagesWiring::input3Name()
{
    return program_.objects().sel.selInputNames[2];
}

// The centre is stored first, because the redraw is what makes the new position visible.
void ReportPagesWiring::showPlace(double lon, double lat)
{
    map_.map.curLon = lon;
    map_.map.curLat = lat;
    app_.seams.map.refresh_screen();
}

// A refusal is only shown to the user; reportFailed also writes its text to the status log.
void ReportPagesWiring::refuse(const QString& text)
{
    app_.balloon.ask(QString::fromUtf8(kTitleNotice), text, BalloonKind::Warning, BalloonButtons::Ok);
}

void ReportPagesWiring::reportFailed(const QString& text)
{
    app_.Memo_Lines_Add(text);
    app_.balloon.ask(QString::fromUtf8(kTitleErrorLower), text, BalloonKind::Error, BalloonButtons::Ok);
}

// Collects everything report 1 needs into one value, so the report does not have to come back for
// settings. Returns nothing without a selected object. The sel fields come from the current
// selection's calibration, the rest from the settings, the session and the monitor's active
// filter.
std::optional<Report1Request> ReportPagesWiring::report1Request()
{
    const std::optional<obj> o = selectedObject();
    if (!o)
        return std::nullopt;
    const Settings& s = app_.settings;
    const SelectedObject& sel = program_.objects().sel;
    // Read once, so that the filter's stored time, the start of today and the stops' local time
    // all describe the same moment.
    const double now = Now();
    Report1Request r;
    r.source = s.source();
    r.object = *o;
    r.rule = timeRule();
    r.speedInKmh = s.speedInKmh;
    r.speedLimit = s.speedLimit;
    r.avgSpeedWithStops = s.avgSpeedWithStops;
    r.engineHoursByIgnition = s.engineHoursByIgnition;
    r.reportFuelByLevel = s.reportFuelByLevel;
    r.selChargeFuel = sel.selChargeFuel;
    r.selIdleFuel = sel.selIdleFuel;
    r.selFuelCoef = sel.selFuelCoef;
    r.selFuelJump1 = sel.selFuelJump1;
    TrackMonitor& track = monitor_.monitor;
    r.filter.filter = track.activeFilter;
    r.filter.gpsFilterOn = s.gpsFilterOn;
    r.filter.gaugeMaxSpeed = track.gaugeMaxSpeed;
    r.filter.nowStored = localToStored(now, app_.session.tzOffset, s.seasonalTime, now);
    // The whole part of a day count is the day and the fraction is the time: 45000.75, which is
    // 18:00, becomes 45000.0, the midnight that began that day.
    r.filter.todayStart = std::trunc(now);
    r.stops.minStopSeconds = s.minStopSeconds;
    r.stops.cutEdgeStops = s.cutEdgeStops;
    r.stops.dupStops = track.activeFilter.dupStops;
    r.stops.tzOffset = app_.session.tzOffset;
    r.stops.seasonalTime = s.seasonalTime;
    r.stops.nowLocal = now;
    r.stops.coordFormat = s.coordFormat;
    r.coordFormat = s.coordFormat;
    return r;
}

void ReportPagesWiring::fillSpeedChart(const SpeedChartData& chart)
{
    // Set even when the chart window is missing; the flag stays up until the change of object
    // lowers it.
    panel_.speedChartFromReport = true;
    if (TfmSpeedDiag* diag = app_.forms.fmSpeedDiag.data())
        diag->fill(chart);
}

// Goes to the status log only, with no message on the screen.
void ReportPagesWiring::report1Failed(const QString& text)
{
    app_.Memo_Lines_Add(text);
}

Objects& ReportPagesWiring::mileageObjects()
{
    return program_.objects();
}

MileageQuery ReportPagesWiring::mileageQuery(const obj& o)
{
    return mileageQueryFor(app_, o);
}

void ReportPagesWiring::mileageChanged(int index)
{
    // The window changed the object in place; the directory's list shows
    // the new odometer in the object's row.
    const Objects& objects = program_.objects();
    if (!objects.valid(index))
        return;
    const obj& o = objects.allObjects[size_t(index)].obj;
    if (TfmSprObj* directory = app_.forms.fmSprObj.data()) {
        ObjectDirectoryModel& model = directory->model();
        // The directory may order its rows differently from the object list, so the row is looked
        // up by the object's id and not by the index.
        model.setMileage(model.rowOf(o.id_obj), directoryMileageText(o));
    }
}

QHash<qint32, QString> ReportPagesWiring::groupNames()
{
    QSqlDatabase db = database();
    QHash<qint32, QString> out;
    try {
        for (const GroupRow& g : readGroups(db))
            out.insert(g.id, g.name);
    } catch (const std::exception& e) {
        // The list shows no group names; the recalculation still works.
        app_.Memo_Lines_Add(QString::fromUtf8(e.what()));
    }
    return out;
}

// The object, the period and the time rule are read now, while the rows and fuel totals are taken
// from report 1 as it stands; nothing is rebuilt here. Returns nothing without a selected object.
std::optional<WaybillRequest> ReportPagesWiring::waybillRequest()
{
    const std::optional<obj> o = selectedObject();
    if (!o)
        return std::nullopt;
    WaybillRequest r;
    r.object = *o;
    r.period = panel_.period(MovementReportPage::kTag);
    r.rule = timeRule();
    r.rows = report1_->rep1Rows();
    r.sensorFuelUsed = report1_->sensorFuelUsed();
    r.totalFuelUsed = report1_->totalFuelUsed();
    r.mileage = mileageQuery(*o);
    return r;
}

QString ReportPagesWiring::travelFile()
{
    return appDir() + QStringLiteral("/travel.txt");
}

QString ReportPagesWiring::travelFormFile()
{
    return appDir() + QStringLiteral("/travel_form.txt");
}

void ReportPagesWiring::showWaybill(const ReportDocument& document)
{
    if (auto* preview = app_.forms.fmPreview.data())
        preview->showDocument(document);
}

void ReportPagesWiring::vplan()
{
    app_.seams.monitor.vplan();
}

// The planner gets the reason for a failure through error, which must not be null: a missing
// window is reported there and not in a message. Otherwise the result is that of the window's own
// run.
bool ReportPagesWiring::runMileage(QString* error)
{
    auto* probeg2 = app_.forms.fmProbeg2.data();
    if (!probeg2) {
        *error = QStringLiteral("окно перерасчета пробега не создано");
        return false;
    }
    return probeg2->runForPlanner(error);
}

void ReportPagesWiring::btProbegClick()
{
    if (auto* probeg2 = app_.forms.fmProbeg2.data())
        probeg2->exec();
}

void ReportPagesWiring::showFuelChart()
{
    if (auto* chart = app_.forms.fmFuelDiagram.data()) {
        chart->show();
        chart->raise();
        chart->refresh_diag();
    }
}

void ReportPagesWiring::btIn4Click()
{
    if (auto* in4 = app_.forms.fmIn4.data()) {
        in4->show();
        in4->raise();
        in4->refresh_diag();
    }
}

bool ReportPagesWiring::chartTwoTanks()
{
    const std::optional<obj> o = selectedObject();
    return o && o->two_tanks;
}

// The fallback of 40 keeps the chart supplied with a nonzero capacity when no object is selected;
// chartCapacity2 does the same for the second tank.
qint32 ReportPagesWiring::chartCapacity1()
{
    const std::optional<obj> o = selectedObject();
    return o ? o->capacity1 : 40;
}

qint32 ReportPagesWiring::chartCapacity2()
{
    const std::optional<obj> o = selectedObject();
    return o ? o->capacity2 : 40;
}

// This is a reference into the monitor's selection and not a copy, so a caller must not keep it
// across a change of selection.
const TrackPoints& ReportPagesWiring::chartTrackPoints()
{
    return monitor_.monitor.selection.trackPoints;
}

QString ReportPagesWiring::choosePictureFile()
{
    return askChartPictureFile();
}

void ReportPagesWiring::printPicture(const QImage& picture)
{
    printChartPicture(picture);
}

// Zero means that no object is selected, and buildReport relies on this.
qint32 ReportPagesWiring::selectedObjectId()
{
    const std::optional<obj> o = selectedObject();
    return o ? o->id_obj : 0;
}

qint32 ReportPagesWiring::fuelJump()
{
    return program_.objects().sel.selFuelJump1;
}

bool ReportPagesWiring::fuelGapFilter()
{
    return monitor_.monitor.activeFilter.fuelGapFilter;
}

// Without the window the layer gets an empty list, so earlier events do not stay on the map.
void ReportPagesWiring::eventsChanged()
{
    if (TfmSliv* sliv = app_.forms.fmSliv.data())
        charges_->setEvents(sliv->fuelEvents());
    else
        charges_->setEvents({});
    app_.seams.map.refresh_screen();
}

void ReportPagesWiring::AdvGlowButton40Click()
{
    if (TfmSliv* sliv = app_.forms.fmSliv.data()) {
        sliv->show();
        sliv->raise();
        // While a charge report is under way, report4Built will run the detection anyway, so the
        // window's own button is not pressed on top of it.
        if (!chargeWaiting_)
            sliv->AdvGlowButton1Click();
    }
}

// True means that report 4 is being read and that detect() will follow from report4Built. False
// means that nothing was started: the page was busy, or no object is selected, or the page was not
// busy after the call.
bool ReportPagesWiring::buildReport()
{
    if (report4_->isBusy() || selectedObjectId() == 0)
        return false;
    btChargeClick();
    return chargeWaiting_;
}

void ReportPagesWiring::btChargeClick()
{
    if (report4_->isBusy())
        return;
    // The track's period into report 4's pickers.
    const TForm1::PeriodEdits e = form_.periodEdits();
    // A missing editor counts as 0. The date is taken at midnight and gives whole days; the time
    // gives a fraction of a day, so 06:00 is 21600000 / 86400000 = 0.25.
    const auto days = [](const QDateEdit* d) { return d ? toDayCount(QDateTime(d->date(), QTime(0, 0))) : 0.0; };
    const auto fraction = [](const QTimeEdit* t) { return t ? t->time().msecsSinceStartOfDay() / 86400000.0 : 0.0; };
    panel_.setPeriod(FuelLevelReportPage::kTag,
                     {days(e.beginDate), fraction(e.beginTime), days(e.endDate), fraction(e.endTime)});
    report4_->refresh_report4();
    // Without an object nothing is read and there is nothing to wait for.
    if (report4_->isBusy()) {
        chargeWaiting_ = true;
        // Paired with processing(false) in report4Built. It is switched on only together with
        // chargeWaiting_, since without a pending report nothing would switch it off.
        monitor_.processing(true);
    }
}

// Runs after every build of report 4, whoever asked for it. The windows are updated each time, but
// the detection, the redraw and the end of the processing state belong only to a build that
// btChargeClick is waiting for.
void ReportPagesWiring::report4Built()
{
    TfmSliv* sliv = app_.forms.fmSliv.data();
    if (sliv)
        sliv->reportChanged();
    // The fuel chart follows the report: rebuilt while it is shown, else
    // its series emptied.
    if (auto* chart = app_.forms.fmFuelDiagram.data()) {
        if (chart->isVisible())
            chart->refresh_diag();
        else
            chart->clearSeries();
    }
    // A signal that arrives while the page is still busy leaves the wait in force for a later one.
    if (!chargeWaiting_ || report4_->isBusy())
        return;
    // Lowered before detect(), so anything called from there already sees the wait as over.
    chargeWaiting_ = false;
    if (sliv)
        sliv->detect();
    app_.seams.map.refresh_screen();
    monitor_.processing(false);
}

}  // namespace corvane
