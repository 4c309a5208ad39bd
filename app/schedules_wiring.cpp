/*
 * Places the schedule panel on the main form and links it to the map, the data connection and the
 * memo. A pin change, whether it comes from the panel, from closing by the form's button or from
 * lock_schedule, ends in redrawForPin, which redraws the map and resets the overlay box. Refreshes
 * asked for through the seam or after a group change reach the panel while it exists and the data
 * module is connected.
 */
#include "app/schedules_wiring.h"

#include "app/bookmarks_wiring.h"
#include "app/map_wiring.h"
#include "data/data_module.h"
#include "geo/windows/bookmarks_panel.h"
#include "monitor/windows/tfmaddgrp.h"
#include "monitor/windows/tfmaddschedule.h"
#include "monitor/windows/tfmschedulegroup.h"
#include "monitor/windows/tfmschedulepoints.h"
#include "monitor/windows/tfmschedulepoints2.h"
#include "shell/app.h"
#include "shell/windows/tform1.h"

#include <QTreeView>

namespace corvane {

SchedulesWiring::SchedulesWiring(App& app, TForm1* form, MapWiring& map, DataModule& data,
                                 BookmarksWiring* bookmarks)
    : store(data), app_(app), form_(form), map_(map), data_(data)
{
    panel_ = new SchedulePanel(*this);
    ScheduleDialogs& d = panel_->dialogs();
    d.add = app.forms.fmAddSchedule;
    d.groups = app.forms.fmScheduleGroup;
    d.point = app.forms.fmSchedulePoints;
    d.stop = app.forms.fmSchedulePoints2;
    if (d.groups) {
        d.groups->setup(&app.balloon, app.forms.fmAddGrp, &data,
                        [&app](const QString& line, bool append) { app.Memo_Lines_Add(line, append); });
        // A change of the groups lands on the groups' writer after the
        // dialog may have closed: the schedules show their group names.
        QObject::connect(d.groups, &TfmScheduleGroup::groupsChanged, panel_, [this] { refresh_schedule(); });
    }
    // Bookmarks are optional; without their panel the schedule panel is given no bookmark source.
    if (bookmarks && bookmarks->panel())
        panel_->setBookmarkSource(bookmarks->panel()->tvBookMarks);
    if (form) {
        form->placeSchedule(panel_);
        QObject::connect(form, &TForm1::scheduleToggled, panel_, [this](bool down) { btScheduleClick(down); });
    }
    // The panel is both sender and receiver, so the connection ends with it. The lambda uses this
    // object, which deletes the panel in its destructor.
    QObject::connect(panel_, &SchedulePanel::pinnedChanged, panel_, [this](bool pinned) { pinClicked(pinned); });
    app_.seams.monitor.schedules = this;
}

SchedulesWiring::~SchedulesWiring()
{
    if (app_.seams.monitor.schedules == this)
        app_.seams.monitor.schedules = nullptr;
    // If the panel has already been destroyed, the QPointer reads null and this does nothing.
    delete panel_.data();
}

void SchedulesWiring::refresh_schedule()
{
    if (panel_ && data_.isConnected())
        panel_->refresh_schedule();
}

void SchedulesWiring::redrawForPin()
{
    // The old image is cleared before the redraw is requested.
    map_.map.clear_image();
    app_.seams.map.refresh_screen();
    map_.zoom.overlayBoxLeft = kOverlayBoxLeftStart;
}

void SchedulesWiring::lock_schedule()
{
    TForm1* form = form_;
    // An already pinned panel needs nothing, so repeated edits cause no further redraws. Without a
    // form there is nothing to pin.
    if (!form || form->isSchedulePinned())
        return;
    form->pinSchedule(true);
    if (panel_)
        panel_->setPinned(true);
    redrawForPin();
}

void SchedulesWiring::pinClicked(bool pinned)
{
    if (TForm1* form = form_)
        form->pinSchedule(pinned);
    redrawForPin();
}

void SchedulesWiring::btScheduleClick(bool down)
{
    // Closing also drops the pin, so the form and panel do not keep a pinned state for a hidden
    // panel. Opening goes straight to the save and refresh below.
    if (!down) {
        if (panel_)
            panel_->setPinned(false);
        redrawForPin();
    }
    app_.seams.shell.save_params();
    app_.seams.map.refresh_main_screen();
}

double SchedulesWiring::curLon()
{
    return map_.map.curLon;
}

double SchedulesWiring::curLat()
{
    return map_.map.curLat;
}

void SchedulesWiring::showOnMap(double lon, double lat)
{
    // The centre is moved first, so that the redraw already uses the new position.
    map_.map.curLon = lon;
    map_.map.curLat = lat;
    app_.seams.map.refresh_screen();
}

ConnectionParams SchedulesWiring::scheduleConnection()
{
    return data_.connection();
}

void SchedulesWiring::statusLine(const QString& text)
{
    app_.Memo_Lines_Add(text);
}

std::unique_ptr<SchedulesWiring> wireSchedules(App& app, TForm1& form1, MapWiring& map, DataModule& data,
                                               BookmarksWiring* bookmarks)
{
    return std::make_unique<SchedulesWiring>(app, &form1, map, data, bookmarks);
}

}  // namespace corvane
