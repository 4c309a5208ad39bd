#pragma once
// The selected object's track as the main window runs it: the selection
// and its controller, the point list, the track layers and the period,
// with the main-thread steps around a selection (the request from the
// controls, and after it: the player's range, the newest time, the list,
// the first position checked and centred, the gauges, the message count)
// and the deferred change of object (`tmSelectTimer`).
//
// The windows and the other subsystems are reached through the hooks; the
// frame fills them when it places the controls.
#include "data/connection.h"
#include "intake/tracker_server.h"
#include "monitor/period_controls.h"
#include "monitor/point_filter.h"
#include "monitor/point_list_model.h"
#include "monitor/selection.h"
#include "monitor/selection_controller.h"
#include "monitor/selection_run.h"
#include "monitor/track_drawing.h"
#include "shell/form_defaults.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace corvane {

struct Settings;
struct Session;
struct Seams;

// "--.--.-- --:--:--": the newest time of an empty selection.
inline constexpr char kNoTimeText[] = "--.--.-- --:--:--";

class TrackMonitor : public QObject {
    Q_OBJECT
public:
    TrackMonitor(Settings& settings, Session& session, QObject* parent = nullptr);

    Selection selection;
    SelectionController controller;
    PointListModel points;
    TrackLayer track;
    PeriodControls period;

    // The filter in force (`activeFilter`) and the speedometer's maximum
    // the jump test reads (`gaugeMaxSpeed`, km/h).
    gpsFilter activeFilter;
    int gaugeMaxSpeed = 200;

    struct Hooks {
        // The objects directory.
        std::function<int()> selectedObject;              // get_select_object, -1 none
        std::function<qint32(int index)> idObj;           // the object's id
        std::function<std::optional<TrackObjectInfo>(int index)> objectInfo;
        std::function<std::optional<int>(qint32 idObj, int sim)> simProfileId;
        // decode_mess with the objects' fuel data and input names (none:
        // the texts without them).
        std::function<QString(const TrackPoint& p)> messageText;
        std::function<bool()> objectPickerEnabled;        // cbObjects enabled
        std::function<int(int index)> filterPreset;       // the object's preset 0..2
        // The connection of the selection's worker.
        std::function<ConnectionParams()> connection;
        // The stop detection (subsystem 7): the values are taken per request.
        std::function<StopsFn()> stops;
        // The map: move to a place and make it the current point, redraw.
        std::function<void(double lon, double lat)> centreOn;
        // The map's current point: curLon, curLat.
        std::function<std::pair<double, double>()> currentPoint;
        std::function<void()> refresh_screen;
        // The player (slider range: positions; none: switch it off).
        std::function<void(int positions)> playerRange;
        // Texts of the main window: lbTime, lbCntMasGps, the picker's text.
        std::function<void(const QString& text)> setTimeText;
        std::function<void(const QString& text)> setCountText;
        std::function<void(const QString& text)> setPickerText;
        std::function<void()> refresh_fuel_level;
        std::function<void()> refresh_speedometer;
        // The processing view: globe, "Выборка данных...", controls locked.
        std::function<void(bool on)> processing;
        std::function<void(const QString& title, const QString& text)> showError;
        std::function<void(const QString& line)> status;
        // Steps of the object change that belong to other windows: before
        // the selection (report grids emptied, status board told, the
        // object's settings and filter preset taken: refresh_f_level) and
        // after it (drivers lists, report pager, devices and shifts, tanks).
        std::function<void(int index)> objectChanging;
        std::function<void(int index)> objectChanged;
    };
    Hooks hooks;

    // Lets the selection wait for the tracker server's stores.
    void setTrackerBusyFlag(TrackerBusyFlag* flag) { controller.setTrackerBusyFlag(flag); }

    // btSelectClick: a selection for the period and the selected object (queued
    // while one runs).
    void btSelectClick();
    // tmSelectTimer: the deferred change of object.
    void tmSelectTimer();
    // reset_time: the period moved to the present.
    void reset_time(double now);
    // btLookClick: centres the map on a list row of code 253 or higher.
    void btLookClick(int row);

    // The request for the current controls (none without a selected object).
    std::optional<SelectionRequest> makeRequest() const;
    // The text context of the list and the labels.
    PointTextContext textContext() const;

    // Fills refresh_filters.
    void connectSeams(Seams& seams);

signals:
    // A selection emptied the previous one (its first step).
    void selectionCleared();
    void selectionApplied();
    // The list's current item should become this row (the newest position).
    void currentRowSuggested(int row);

private:
    void afterSelection();
    // refresh_filters: the preset as the filter in force.
    void takeFilterPreset(int preset);

    // refresh_fuel_level, and the track length it was last given.
    void refreshFuelLevel();

    Settings& settings_;
    Session& session_;
    int pendingObjectChange_ = -1;
    double fuelLengthKm_ = -1;
};

}  // namespace corvane
