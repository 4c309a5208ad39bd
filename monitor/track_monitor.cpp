#include "monitor/track_monitor.h"

#include "monitor/message_selection.h"
#include "shell/daycount.h"
#include "shell/language.h"
#include "shell/local_time.h"
#include "shell/seams.h"
#include "shell/session.h"
#include "shell/settings.h"

#include <cmath>

namespace corvane {

TrackMonitor::TrackMonitor(Settings& settings, Session& session, QObject* parent)
    : QObject(parent),
      controller(selection),
      points(selection),
      track(selection, settings),
      settings_(settings),
      session_(session)
{
    activeFilter = storedActiveFilter(settings);
    controller.hooks.buildRequest = [this] { return makeRequest(); };
    controller.hooks.connection = [this] { return hooks.connection ? hooks.connection() : ConnectionParams(); };
    controller.hooks.cleared = [this] {
        points.refresh_points_gps();
        if (hooks.setCountText)
            hooks.setCountText(restr(445));
        emit selectionCleared();
    };
    controller.hooks.processing = [this](bool on) {
        if (hooks.processing)
            hooks.processing(on);
    };
    controller.hooks.showError = [this](const QString& title, const QString& text) {
        if (hooks.showError)
            hooks.showError(title, text);
    };
    controller.hooks.status = [this](const QString& line) {
        if (hooks.status)
            hooks.status(line);
    };
    controller.hooks.applied = [this] { afterSelection(); };

    track.hooks.isChecked = [this](int row) { return points.isChecked(row); };
    track.hooks.checkedRows = [this] { return points.checkedRows(); };
    track.hooks.gaugeMaxSpeed = [this] { return gaugeMaxSpeed; };
    track.hooks.textContext = [this] { return textContext(); };
    track.hooks.objectInfo = [this](int index) {
        return hooks.objectInfo ? hooks.objectInfo(index) : std::optional<TrackObjectInfo>();
    };
    track.hooks.lengthChanged = [this] {
        if (hooks.refresh_speedometer)
            hooks.refresh_speedometer();
        // The gauge's estimate follows the drawn length: a redraw that
        // leaves the length as it was (a pan, a zoom) leaves the gauge alone.
        if (selection.trackLengthKm != fuelLengthKm_)
            refreshFuelLevel();
    };
    points.setTextContext(textContext());
}

void TrackMonitor::refreshFuelLevel()
{
    fuelLengthKm_ = selection.trackLengthKm;
    if (hooks.refresh_fuel_level)
        hooks.refresh_fuel_level();
}

PointTextContext TrackMonitor::textContext() const
{
    PointTextContext c = PointTextContext::fromSettings(settings_, session_.tzOffset, Now());
    c.simProfileId = hooks.simProfileId;
    c.messageText = hooks.messageText;
    return c;
}

std::optional<SelectionRequest> TrackMonitor::makeRequest() const
{
    const int index = hooks.selectedObject ? hooks.selectedObject() : -1;
    if (index < 0)
        return std::nullopt;
    const double now = Now();
    SelectionRequest r;
    r.objectIndex = index;
    r.idObj = hooks.idObj ? hooks.idObj(index) : 0;
    r.dataSource = settings_.dataSource;
    const SelectionPeriod p = selectionPeriod(period.startDate, period.startTime, period.endDate, period.endTime,
                                              session_.tzOffset, settings_.seasonalTime, now);
    r.t1 = p.t1;
    r.t2 = p.t2;
    r.maxSelectMessages = settings_.maxSelectMessages;
    r.filter.filter = activeFilter;
    r.filter.gpsFilterOn = settings_.gpsFilterOn;
    r.filter.gaugeMaxSpeed = gaugeMaxSpeed;
    r.filter.nowStored = localToStored(now, session_.tzOffset, settings_.seasonalTime, now);
    r.filter.todayStart = std::trunc(now);
    r.extendedPositions = settings_.extendedPositions;
    r.speedInKmh = settings_.speedInKmh;
    r.tzOffset = session_.tzOffset;
    r.seasonalTime = settings_.seasonalTime;
    r.nowLocal = now;
    if (hooks.stops)
        r.stops = hooks.stops();
    return r;
}

void TrackMonitor::btSelectClick()
{
    points.setTextContext(textContext());
    controller.btSelectClick();
}

void TrackMonitor::afterSelection()
{
    const auto& recs = selection.trackPoints.records();

    // The player's range: the positions (253..255 with extendedPositions).
    int positions = 0;
    for (const TrackPoint& p : recs)
        if (p.isPositionLike(settings_.extendedPositions))
            ++positions;
    if (hooks.playerRange)
        hooks.playerRange(positions);

    if (hooks.setTimeText)
        hooks.setTimeText(recs.empty() ? QString::fromLatin1(kNoTimeText)
                                       : DateTimeToStr(textContext().local(recs.front().t)));

    points.setTextContext(textContext());
    points.refresh_points_gps();

    if (!session_.busy) {
        session_.busy = true;
        int first = -1;
        for (size_t i = 0; i < recs.size(); ++i)
            if (recs[i].message >= kCodeStop) {
                first = int(i);
                break;
            }
        if (first >= 0) {
            points.setChecked(first, true);
            points.get_chPointsChecked();
            emit currentRowSuggested(first);
            if (session_.autoTracking || settings_.autoGoToLastPoint) {
                if (hooks.centreOn)
                    hooks.centreOn(recs[size_t(first)].lon, recs[size_t(first)].lat);
            }
        } else if (!selection.lastBefore.empty()) {
            if (hooks.centreOn)
                hooks.centreOn(selection.lastBefore[0].lon, selection.lastBefore[0].lat);
        } else if (selection.objectIndex >= 0 && hooks.objectInfo) {
            const std::optional<TrackObjectInfo> info = hooks.objectInfo(selection.objectIndex);
            if (info && info->last && info->last->message > 252 && info->last->satellite > 2 && hooks.centreOn)
                hooks.centreOn(info->last->lon, info->last->lat);
        }
        session_.busy = false;
        if (hooks.refresh_screen)
            hooks.refresh_screen();
    }

    refreshFuelLevel();
    if (hooks.refresh_speedometer)
        hooks.refresh_speedometer();
    if (hooks.setCountText)
        hooks.setCountText(restr(453) + QString::number(points.rowCount()));

    if (pendingObjectChange_ >= 0 && pendingObjectChange_ == selection.objectIndex) {
        const int index = pendingObjectChange_;
        pendingObjectChange_ = -1;
        // The new object's place becomes the current point, and the map is
        // redrawn there.
        bool moved = false;
        if (recs.empty()) {
            if (hooks.objectInfo) {
                const std::optional<TrackObjectInfo> info = hooks.objectInfo(index);
                if (info && info->last && info->last->message > 252 && hooks.centreOn) {
                    hooks.centreOn(info->last->lon, info->last->lat);
                    moved = true;
                }
            }
        } else {
            for (const TrackPoint& p : recs)
                if (p.message >= kCodeStop) {
                    bool elsewhere = true;
                    if (hooks.currentPoint) {
                        const auto [lon, lat] = hooks.currentPoint();
                        elsewhere = p.lat != lat && p.lon != lon;
                    }
                    if (elsewhere && hooks.centreOn) {
                        hooks.centreOn(p.lon, p.lat);
                        moved = true;
                    }
                    break;
                }
        }
        if (moved && hooks.refresh_screen)
            hooks.refresh_screen();
        if (hooks.objectChanged)
            hooks.objectChanged(index);
    }
    emit selectionApplied();
}

void TrackMonitor::tmSelectTimer()
{
    if (hooks.objectPickerEnabled && !hooks.objectPickerEnabled())
        return;
    const int index = hooks.selectedObject ? hooks.selectedObject() : -1;
    if (index < 0) {
        if (hooks.setPickerText)
            hooks.setPickerText(restr(260));
        return;
    }
    if (hooks.objectChanging)
        hooks.objectChanging(index);
    if (hooks.filterPreset)
        takeFilterPreset(hooks.filterPreset(index));
    pendingObjectChange_ = index;
    btSelectClick();
    if (!controller.isRunning() && !controller.isPending() && pendingObjectChange_ >= 0) {
        // Nothing to select: the steps after the selection still run.
        const int i = pendingObjectChange_;
        pendingObjectChange_ = -1;
        if (hooks.objectChanged)
            hooks.objectChanged(i);
    }
}

void TrackMonitor::reset_time(double now)
{
    period.reset_time(settings_.selectPeriodKind, settings_.selectLastSeconds, now);
}

void TrackMonitor::btLookClick(int row)
{
    if (row < 0 || row >= selection.trackPoints.size())
        return;
    const TrackPoint& p = selection.trackPoints[row];
    if (p.message < kCodeStop)
        return;
    if (hooks.centreOn)
        hooks.centreOn(p.lon, p.lat);
    if (hooks.refresh_screen)
        hooks.refresh_screen();
}

void TrackMonitor::connectSeams(Seams& seams)
{
    seams.monitor.refresh_filters.set([this] {
        const int index = hooks.selectedObject ? hooks.selectedObject() : -1;
        const int preset = index >= 0 && hooks.filterPreset ? hooks.filterPreset(index) : 0;
        takeFilterPreset(preset);
    });
}

void TrackMonitor::takeFilterPreset(int preset)
{
    activeFilter = refresh_filters(settings_, preset);
    // The eight switches with settings rows of their own follow the filter
    // in force, so the next save writes them as they are.
    storeActiveFilter(settings_, activeFilter);
}

}  // namespace corvane
