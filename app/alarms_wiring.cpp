/*
 * Connects the alarm list, its panel and the status board with the map, the monitor and the stored
 * settings. The constructor registers this object as the list's host and as the alarms entry of
 * the monitor seams and the lamps. Calls that arrive through these are mostly handed on, to the
 * list for alarm work and to the monitor, objects or program for the rest. The destructor
 * withdraws the registrations, so the objects passed in must outlive this one.
 */
#include "app/alarms_wiring.h"

#include "app/map_wiring.h"
#include "app/map_wiring_monitor.h"
#include "app/map_wiring_objects.h"
#include "app/program.h"
#include "data/data_module.h"
#include "intake/windows/tfm_mess_gps.h"
#include "monitor/windows/alarm_panel.h"
#include "shell/app.h"
#include "shell/windows/tform1.h"

namespace corvane {

AlarmsWiring::AlarmsWiring(App& app, TForm1& form, MapWiring& map, MonitorWiring& monitor, ObjectsWiring& objects,
                           Program& program)
    : app_(app), form_(&form), map_(map), monitor_(monitor), objects_(objects), program_(program),
      list_(app, program.objects(), program.data().runner()), board_(app, program.objects(), runs_, &list_)
{
    list_.host = this;
    panel_ = new AlarmPanel(list_, &form.alarmsPanel());
    form.placeAlarms(panel_);
    // Set before soundSwitched is connected, so putting the saved state on the panel cannot cause
    // the settings to be saved again.
    panel_->setSoundOn(app.settings.soundOn);
    QObject::connect(panel_, &AlarmPanel::soundSwitched, panel_, [&app](bool on) {
        app.settings.soundOn = on;
        app.seams.shell.save_params();
    });
    QObject::connect(panel_, &AlarmPanel::pointChosen, panel_, [this](double lon, double lat) {
        monitor_.centreOn(lon, lat);
        monitor_.refresh_screen();
    });
    app.seams.monitor.alarms = this;
    monitor_.lamps.lamps.parts.alarms = this;
    if (auto* statusBoard = app.forms.fmStatObjects.data()) {
        statusBoard->attach(app, program.objects(), board_, this);
        // The deferred object change tells the board each newly chosen object.
        QObject::connect(&monitor_.monitor, &TrackMonitor::objectChanging, statusBoard,
                         [statusBoard](int index) { statusBoard->selectCell(index); });
    }
}

// The status board is detached first because it was given board_ and this, which both end here.
// The two alarms pointers are cleared only while they still point to this object, so another one
// registered since stays in place.
AlarmsWiring::~AlarmsWiring()
{
    if (auto* statusBoard = app_.forms.fmStatObjects.data())
        statusBoard->detach();
    if (app_.seams.monitor.alarms == this)
        app_.seams.monitor.alarms = nullptr;
    if (monitor_.lamps.lamps.parts.alarms == this)
        monitor_.lamps.lamps.parts.alarms = nullptr;
}

// The list is reset first and the panel then shows the result. refresh_alarm() and kvit_obj() go
// the other way and take the panel's filter before they call the list.
void AlarmsWiring::reset_alarm()
{
    list_.reset_alarm();
    if (panel_)
        panel_->showFilter();
}

// The reload that the tracking pass, the status board, the plan timer and
// the data sources ask for: its rows are read on the list's worker and
// shown when they arrive, so none of them waits for the server.
void AlarmsWiring::refresh_alarm()
{
    if (panel_)
        panel_->takeFilter();
    list_.refreshInBackground();
}

void AlarmsWiring::generate_alarm(int code, int objectIndex)
{
    list_.generate_alarm(code, objectIndex);
}

void AlarmsWiring::kvit_obj()
{
    if (panel_)
        panel_->takeFilter();
    list_.kvit_obj();
}

void AlarmsWiring::playAlarmSound()
{
    monitor_.lamps.playSound(0);
}

void AlarmsWiring::lock_paAlarm()
{
    if (!form_)
        return;
    QWidget& pa = form_->alarmsPanel();
    // A panel already pinned ends the call here, so repeated calls do not clear and redraw the map
    // each time.
    if (form_->isPanelPinned(&pa))
        return;
    form_->setPanelOpen(&pa, true);
    form_->pinPanel(&pa, true);
    app_.seams.map.clear_image();
    // An exception from the redraw is swallowed so that the panel stays pinned and the overlay box
    // is still reset below.
    try {
        app_.seams.map.refresh_screen();
    } catch (...) {
    }
    map_.zoom.overlayBoxLeft = kOverlayBoxLeftStart;
}

int AlarmsWiring::selectedObject()
{
    return monitor_.selectedObject();
}

// Without an open message form the entries are dropped here.
void AlarmsWiring::addtotable(const mess_auto_array& entries)
{
    if (auto* messages = app_.forms.fmMessGps.data())
        messages->addtotable(entries);
}

// Any one of the four conditions is enough to block a click: a held busy flag, a manual download,
// a busy session or a disabled object picker.
bool AlarmsWiring::clickBlocked()
{
    return monitor_.trackerServer.server().busyFlag().isHeld() || monitor_.sources.state.manualDownload
           || app_.session.busy || !monitor_.objectPickerEnabled();
}

void AlarmsWiring::selection_object(int index)
{
    objects_.selection_object(index);
}

void AlarmsWiring::save_all_objects()
{
    program_.saveObjectStates();
}

void AlarmsWiring::boardClosed()
{
    if (form_)
        form_->releaseStatusBoardButton();
}

}  // namespace corvane
