/*
 * Connects the shifts panel and the summary report page to the program. Both put their questions
 * through host interfaces implemented here, and the answers are read from the settings, the
 * session, the monitor and the object list at each call, so a changed setting or selection counts
 * from the next question on. The other way round, the buttons and the track monitor's object
 * changes are passed on to the panel and the page.
 */
#include "app/shifts_wiring.h"

#include "app/chosen_object.h"

#include "app/map_wiring.h"
#include "app/map_wiring_monitor.h"
#include "app/program.h"
#include "app/reports_wiring.h"
#include "data/data_module.h"
#include "data/objects.h"
#include "shell/app.h"
#include "shell/daycount.h"
#include "shell/language.h"
#include "shell/local_time.h"
#include "shell/startup_sequence.h"
#include "shell/windows/tform1.h"

#include <QDateEdit>
#include <QObject>
#include <QTimeEdit>
#include <QToolButton>

#include <cmath>

namespace corvane {

namespace {

constexpr int kNoticeTitle = 2;  // "ВНИМАНИЕ!"

}  // namespace

ShiftsWiring::ShiftsWiring(App& app, TForm1& form, MapWiring& map, MonitorWiring& monitor, Program& program,
                           ReportsWiring& reports)
    : app_(app), form_(&form), map_(map), monitor_(monitor), program_(program), context_(std::make_unique<QObject>())
{
    panel_ = new ShiftsPanel(app.settings);
    panel_->setHost(this);
    panel_->setOutput(&reports);
    form.placeShifts(panel_);
    QObject::connect(panel_, &ShiftsPanel::pinClicked, panel_, [this] { paRacesCaptionBtnClick(); });
    QObject::connect(&form, &TForm1::shiftsToggled, panel_, [this](bool down) { btRacesClick(down); });
    resetArchiveDate();
    program.startup().parts().shifts = this;

    // Without a reports panel there is no summary page, so report5_ can be null and is tested
    // before use.
    if (ReportsPanel* reportsPanel = reports.panel())
        report5_ = std::make_unique<Report5Page>(*reportsPanel, app.settings, *this);

    // The monitor's signals are tied to context_, not to the panel, so that resetting it cuts both
    // connections at once.
    QObject* ctx = context_.get();
    TrackMonitor& track = monitor.monitor;
    // The shared pointer lets the ChosenObject keep its state from one signal to the next, since a
    // plain capture would be const in this lambda. A signal it does not take for a change stops
    // here, before the page and the panel hear of it.
    QObject::connect(&track, &TrackMonitor::objectChanging, ctx, [this, chosen = std::make_shared<ChosenObject>()](int index) {
        if (!chosen->changes(program_.objects(), index))
            return;
        if (report5_)
            report5_->objectChanging();
        if (panel_)
            panel_->objectChanging();
    });
    QObject::connect(&track, &TrackMonitor::objectChanged, ctx, [this] {
        if (panel_)
            panel_->objectChanged(shiftsObject());
    });
}

ShiftsWiring::~ShiftsWiring()
{
    if (program_.startup().parts().shifts == this)
        program_.startup().parts().shifts = nullptr;
    // The order matters: the monitor's signals are cut first, so none can reach the page or the
    // panel during the teardown. A long operation still on is ended here too, and a panel that
    // still exists loses its pointers to this host and to the output.
    context_.reset();
    report5_.reset();
    long_.reset();
    if (panel_) {
        panel_->setHost(nullptr);
        panel_->setOutput(nullptr);
    }
}

void ShiftsWiring::resetArchiveDate()
{
    // The current day is one of the counted days, hence the + 1: with oldDataDays 30 the start
    // lies 29 days back, with 1 it is today.
    if (panel_)
        panel_->setStartDate(Now() - app_.settings.oldDataDays + 1);
}

void ShiftsWiring::btRacesClick(bool down)
{
    if (!down && panel_ && panel_->paRacesCaptionBtn->isChecked()) {
        panel_->paRacesCaptionBtn->setChecked(false);
        app_.seams.map.clear_image();
        // A failed redraw is swallowed so that the steps after it, the info box position and the
        // saving of the settings, still run.
        try {
            app_.seams.map.refresh_screen();
        } catch (...) {
        }
        map_.zoom.overlayBoxLeft = kOverlayBoxLeftStart;
    }
    app_.seams.shell.save_params();
    if (!down)
        app_.seams.map.refresh_main_screen();
}

void ShiftsWiring::paRacesCaptionBtnClick()
{
    TForm1* form = form_;
    if (!form || !panel_)
        return;
    QWidget* pa = panel_->parentWidget();
    // The form's own record decides, not the button: the new state is the opposite of what the
    // form holds for the panel's parent, and the button is then set to match.
    const bool pinned = !form->isPanelPinned(pa);
    form->pinPanel(pa, pinned);
    panel_->paRacesCaptionBtn->setChecked(pinned);
    app_.seams.map.clear_image();
    try {
        app_.seams.map.refresh_screen();
    } catch (...) {
    }
    map_.zoom.overlayBoxLeft = kOverlayBoxLeftStart;
}

ConnectionParams ShiftsWiring::shiftsConnection()
{
    return program_.data().connection();
}

DataSource ShiftsWiring::shiftsDataSource()
{
    return app_.settings.source();
}

TimeRule ShiftsWiring::shiftsTimeRule()
{
    return {app_.session.tzOffset, app_.settings.seasonalTime, Now()};
}

std::optional<obj> ShiftsWiring::shiftsObject()
{
    const int i = monitor_.selectedObject();
    const Objects& objects = program_.objects();
    // The selected index is checked before it is used, so no selection or an outdated one gives an
    // empty answer.
    if (!objects.valid(i))
        return std::nullopt;
    return objects.allObjects[size_t(i)].obj;
}

FilterContext ShiftsWiring::shiftsFilter()
{
    // The moment is taken once, so both fields describe the same day even at midnight. The first
    // is converted to stored time, while todayStart stays local: 45000.75 gives 45000.
    const double now = Now();
    FilterContext f;
    f.filter = monitor_.monitor.activeFilter;
    f.gpsFilterOn = app_.settings.gpsFilterOn;
    f.gaugeMaxSpeed = monitor_.monitor.gaugeMaxSpeed;
    f.nowStored = localToStored(now, app_.session.tzOffset, app_.settings.seasonalTime, now);
    f.todayStart = std::trunc(now);
    return f;
}

void ShiftsWiring::saveParams()
{
    app_.seams.shell.save_params();
}

void ShiftsWiring::loadWindow(double localBegin, double localEnd)
{
    // The pickers are filled before btSelectClick, so the selection finds the new period in them.
    // A bound that is no valid date leaves its two pickers as they were.
    if (form_) {
        const TForm1::PeriodEdits e = form_->periodEdits();
        const QDateTime b = fromDayCount(localBegin);
        const QDateTime en = fromDayCount(localEnd);
        if (e.beginDate && b.isValid())
            e.beginDate->setDate(b.date());
        if (e.beginTime && b.isValid())
            e.beginTime->setTime(b.time());
        if (e.endDate && en.isValid())
            e.endDate->setDate(en.date());
        if (e.endTime && en.isValid())
            e.endTime->setTime(en.time());
    }
    app_.seams.monitor.btSelectClick();
}

void ShiftsWiring::reloadMessages()
{
    app_.seams.monitor.btSelectClick();
}

void ShiftsWiring::longOperation(bool on)
{
    // The lock is not counted: a second call with true keeps the existing one, and a single false
    // releases it.
    if (on && !long_)
        long_ = std::make_unique<LongOperation>(app_, false);
    else if (!on)
        long_.reset();
}

void ShiftsWiring::requestBreak()
{
    app_.session.breakRequested = true;
}

bool ShiftsWiring::breakRequested()
{
    // Reading does not lower the flag, and it is the session's own, shared with whatever else uses
    // it.
    return app_.session.breakRequested;
}

void ShiftsWiring::statusLine(const QString& text)
{
    app_.Memo_Lines_Add(text);
}

void ShiftsWiring::shiftsNotice(const QString& text)
{
    app_.balloon.ask(restr(kNoticeTitle), text, BalloonKind::Information, BalloonButtons::Ok);
}

std::vector<obj> ShiftsWiring::summaryObjects()
{
    std::vector<obj> out;
    for (const auto& o : program_.objects().allObjects)
        out.push_back(o.obj);
    return out;
}

double ShiftsWiring::nowLocal()
{
    return Now();
}

double ShiftsWiring::selectionStartDate()
{
    if (form_) {
        const TForm1::PeriodEdits e = form_->periodEdits();
        // The day's midnight, without the time picker's value; when the form or the picker is
        // missing, the present moment is returned, time of day included.
        if (e.beginDate)
            return toDayCount(QDateTime(e.beginDate->date(), QTime(0, 0)));
    }
    return Now();
}

}  // namespace corvane
