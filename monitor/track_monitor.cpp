/*
 * Runs the selection of an object's messages and spreads the result over the point list, the
 * player, the texts and the map. A change of object enters at tmSelectTimer, which takes the
 * object's filter and calls btSelectClick; the controller has this object as its source, and its
 * selectionApplied signal leads to afterSelection. pendingObjectChange_ carries the object's index
 * across that wait, so objectChanged is sent once the new selection is in place. Host and player
 * are optional, and each use tests for them.
 */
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
    controller.setSource(this);
    // The relays look up parts.host at each signal, so a host set after construction is reached as
    // well.
    connect(&controller, &SelectionController::selectionCleared, this, [this] {
        points.refresh_points_gps();
        if (parts.host)
            parts.host->setCountText(restr(445));
        emit selectionCleared();
    });
    connect(&controller, &SelectionController::processingChanged, this, [this](bool on) {
        if (parts.host)
            parts.host->processing(on);
    });
    connect(&controller, &SelectionController::errorRaised, this, [this](const QString& title, const QString& text) {
        if (parts.host)
            parts.host->showError(title, text);
    });
    connect(&controller, &SelectionController::statusLine, this, [this](const QString& line) {
        if (parts.host)
            parts.host->status(line);
    });
    connect(&controller, &SelectionController::selectionApplied, this, [this] { afterSelection(); });

    // The track layer is given the inner part, not the host, so its questions go to whatever host
    // or player is set at that moment.
    track.host = &layerPart_;
    points.setTextContext(textContext());
}

int TrackMonitor::LayerPart::zoom()
{
    // Without a host the lowest zoom of the 1..24 range is answered.
    return owner_.parts.host ? owner_.parts.host->zoom() : 1;
}

int TrackMonitor::LayerPart::baseMapType()
{
    return owner_.parts.host ? owner_.parts.host->baseMapType() : 0;
}

std::optional<std::pair<int, int>> TrackMonitor::LayerPart::slider()
{
    return owner_.parts.player ? owner_.parts.player->slider() : std::nullopt;
}

std::optional<TrackObjectInfo> TrackMonitor::LayerPart::objectInfo(int objectIndex)
{
    return owner_.parts.host ? owner_.parts.host->objectInfo(objectIndex) : std::nullopt;
}

void TrackMonitor::LayerPart::addHint(const CarHint& hint)
{
    if (owner_.parts.host)
        owner_.parts.host->addHint(hint);
}

void TrackMonitor::LayerPart::lengthChanged()
{
    if (owner_.parts.host)
        owner_.parts.host->refresh_speedometer();
    // The gauge's estimate follows the drawn length: a redraw that leaves
    // the length as it was (a pan, a zoom) leaves the gauge alone.
    if (owner_.selection.trackLengthKm != owner_.fuelLengthKm_)
        owner_.refreshFuelLevel();
}

void TrackMonitor::refreshFuelLevel()
{
    // Noted before the host is called, so a lengthChanged raised during the refresh with the same
    // length does not start another one.
    fuelLengthKm_ = selection.trackLengthKm;
    if (parts.host)
        parts.host->refresh_fuel_level();
}

// A snapshot of the settings, the time zone and the present time, which is why the callers take a
// fresh one before each selection and each refill of the list.
PointTextContext TrackMonitor::textContext() const
{
    PointTextContext c = PointTextContext::fromSettings(settings_, session_.tzOffset, Now());
    // The context keeps the bare host pointer, so the host must outlive every context handed out.
    if (TrackMonitorHost* host = parts.host) {
        c.simProfileId = [host](qint32 idObj, int sim) { return host->simProfileId(idObj, sim); };
        c.messages = host;
    }
    return c;
}

ConnectionParams TrackMonitor::connection()
{
    return parts.host ? parts.host->connection() : ConnectionParams();
}

// Gives nothing when there is no host or no object is selected.
std::optional<SelectionRequest> TrackMonitor::makeRequest() const
{
    const int index = parts.host ? parts.host->selectedObject() : -1;
    if (index < 0)
        return std::nullopt;
    // Read once, so the period, the filter's limits and nowLocal all speak of the same moment.
    const double now = Now();
    SelectionRequest r;
    r.objectIndex = index;
    r.idObj = parts.host ? parts.host->idObj(index) : 0;
    r.dataSource = settings_.source();
    const SelectionPeriod p = selectionPeriod(period.startDate, period.startTime, period.endDate, period.endTime,
                                              session_.tzOffset, settings_.seasonalTime, now);
    r.t1 = p.t1;
    r.t2 = p.t2;
    r.maxSelectMessages = settings_.maxSelectMessages;
    r.filter.filter = activeFilter;
    r.filter.gpsFilterOn = settings_.gpsFilterOn;
    r.filter.gaugeMaxSpeed = gaugeMaxSpeed;
    // The present goes into the filter in stored time, while todayStart is cut from local time:
    // 45000.75 becomes 45000, the start of the local day.
    r.filter.nowStored = localToStored(now, session_.tzOffset, settings_.seasonalTime, now);
    r.filter.todayStart = std::trunc(now);
    r.extendedPositions = settings_.extendedPositions;
    r.speedInKmh = settings_.speedInKmh;
    r.tzOffset = session_.tzOffset;
    r.seasonalTime = settings_.seasonalTime;
    r.nowLocal = now;
    if (parts.host)
        r.stops = parts.host->stops();
    return r;
}

QStringList TrackMonitorParts::missing() const
{
    QStringList out;
    if (!host)
        out << QStringLiteral("TrackMonitorHost");
    if (!player)
        out << QStringLiteral("TrackMonitorPlayer");
    return out;
}

void TrackMonitor::btSelectClick()
{
    // Settings may have changed since the last selection, so the list's texts get a new context
    // first.
    points.setTextContext(textContext());
    controller.btSelectClick();
}

// The steps run in a fixed order: player, texts and list, then the map, then the gauges. The
// object change is announced after these, and selectionApplied comes last, when all of it can be
// read.
void TrackMonitor::afterSelection()
{
    const auto& recs = selection.trackPoints.records();

    // The player's range: the positions (253..255 with extendedPositions).
    int positions = 0;
    for (const TrackPoint& p : recs)
        if (p.isPositionLike(settings_.extendedPositions))
            ++positions;
    if (parts.player)
        parts.player->playerRange(positions);

    if (parts.host)
        parts.host->setTimeText(recs.empty() ? QString::fromLatin1(kNoTimeText)
                                       : DateTimeToStr(textContext().local(recs.front().t)));

    points.setTextContext(textContext());
    points.refresh_points_gps();

    // When the session is already busy, the choice of a row and the centring are left out, but the
    // gauges and the object change below still run. The flag is held while rows are checked and
    // the map is moved, and is cleared before the redraw.
    if (!session_.busy) {
        session_.busy = true;
        int first = -1;
        for (size_t i = 0; i < recs.size(); ++i)
            if (recs[i].message >= kCodeStop) {
                first = int(i);
                break;
            }
        if (first >= 0) {
            // The record's index is also its row in the point list.
            points.setChecked(first, true);
            points.get_chPointsChecked();
            emit currentRowSuggested(first);
            // The row is checked and suggested in any case; only the move of the map depends on
            // these two switches.
            if (session_.autoTracking || settings_.autoGoToLastPoint) {
                if (parts.host)
                    parts.host->centreOn(recs[size_t(first)].lon, recs[size_t(first)].lat);
            }
        } else if (!selection.lastBefore.empty()) {
            // No record of the period qualified, so the last one before the period gives the
            // place, whatever the two switches say.
            if (parts.host)
                parts.host->centreOn(selection.lastBefore[0].lon, selection.lastBefore[0].lat);
        } else if (selection.objectIndex >= 0 && parts.host) {
            const std::optional<TrackObjectInfo> info = parts.host->objectInfo(selection.objectIndex);
            // Last resort, the object's known position: it must have a code above 252 and at least
            // 3 satellites, otherwise the map stays where it is.
            if (info && info->last && info->last->message > 252 && info->last->satellite > 2)
                parts.host->centreOn(info->last->lon, info->last->lat);
        }
        session_.busy = false;
        if (parts.host)
            parts.host->refresh_screen();
    }

    // Called directly, not through lengthChanged, because new data may need a new level even when
    // the length is the same.
    refreshFuelLevel();
    if (parts.host) {
        parts.host->refresh_speedometer();
        parts.host->setCountText(restr(453) + QString::number(points.rowCount()));
    }

    // A selection made for another object leaves the change waiting. The index is cleared before
    // anything is sent, so a later selection does not announce the same change again.
    if (pendingObjectChange_ >= 0 && pendingObjectChange_ == selection.objectIndex) {
        const int index = pendingObjectChange_;
        pendingObjectChange_ = -1;
        // The new object's place becomes the current point, and the map is
        // redrawn there.
        bool moved = false;
        if (recs.empty()) {
            if (parts.host) {
                const std::optional<TrackObjectInfo> info = parts.host->objectInfo(index);
                if (info && info->last && info->last->message > 252) {
                    parts.host->centreOn(info->last->lon, info->last->lat);
                    moved = true;
                }
            }
        } else {
            for (const TrackPoint& p : recs)
                if (p.message >= kCodeStop) {
                    bool elsewhere = true;
                    if (parts.host) {
                        const auto [lon, lat] = parts.host->currentPoint();
                        elsewhere = p.lat != lat && p.lon != lon;
                    }
                    if (elsewhere && parts.host) {
                        parts.host->centreOn(p.lon, p.lat);
                        moved = true;
                    }
                    break;
                }
        }
        // A second redraw, needed because the one above came before this move.
        if (moved && parts.host)
            parts.host->refresh_screen();
        emit objectChanged(index);
    }
    emit selectionApplied();
}

// Does nothing while the picker is disabled; with no object selected it only sets the picker's
// text.
void TrackMonitor::tmSelectTimer()
{
    if (parts.host && !parts.host->objectPickerEnabled())
        return;
    const int index = parts.host ? parts.host->selectedObject() : -1;
    if (index < 0) {
        if (parts.host)
            parts.host->setPickerText(restr(260));
        return;
    }
    emit objectChanging(index);
    if (parts.host) {
        parts.host->objectChanging(index);
        // The filter must be taken before btSelectClick, as makeRequest copies activeFilter into
        // the request.
        takeFilterPreset(parts.host->filterPreset(index));
    }
    // Set before the call below, so that afterSelection finds it even if the selection ends within
    // that call.
    pendingObjectChange_ = index;
    btSelectClick();
    // If afterSelection has already run, the index is back at -1 and this is passed over, so
    // objectChanged is sent once.
    if (!controller.isRunning() && !controller.isPending() && pendingObjectChange_ >= 0) {
        // Nothing to select: the steps after the selection still run.
        const int i = pendingObjectChange_;
        pendingObjectChange_ = -1;
        emit objectChanged(i);
    }
}

void TrackMonitor::reset_time(double now)
{
    period.reset_time(settings_.selectPeriodKind, settings_.selectLastSeconds, now);
}

void TrackMonitor::btLookClick(int row)
{
    // A row outside the records is ignored, and so is a record with a code below kCodeStop.
    if (row < 0 || row >= selection.trackPoints.size())
        return;
    const TrackPoint& p = selection.trackPoints[row];
    if (p.message < kCodeStop)
        return;
    if (parts.host) {
        parts.host->centreOn(p.lon, p.lat);
        parts.host->refresh_screen();
    }
}

void TrackMonitor::connectSeams(Seams& seams)
{
    // The seams keep a pointer into this object, so it must live as long as they may use it.
    seams.monitor.filters = &filtersPart_;
}

void TrackMonitor::FiltersPart::refresh_filters()
{
    TrackMonitor& m = owner_;
    const int index = m.parts.host ? m.parts.host->selectedObject() : -1;
    // Preset 0 is used when no object is selected.
    const int preset = index >= 0 && m.parts.host ? m.parts.host->filterPreset(index) : 0;
    m.takeFilterPreset(preset);
}

// Replaces the filter in force and writes it to the settings. It starts no selection: the next
// request picks the filter up.
void TrackMonitor::takeFilterPreset(int preset)
{
    activeFilter = refresh_filters(settings_, preset);
    // The eight switches with settings rows of their own follow the filter
    // in force, so the next save writes them as they are.
    storeActiveFilter(settings_, activeFilter);
}

}  // namespace corvane
