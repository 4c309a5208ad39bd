#pragma once
// The selected object's track as the main window runs it: the selection
// and its controller, the point list, the track layers and the period,
// with the main-thread steps around a selection (the request from the
// controls, and after it: the player's range, the newest time, the list,
// the first position checked and centred, the gauges, the message count)
// and the deferred change of object (`tmSelectTimer`).
//
// The windows and the other subsystems are reached through the parts
// (TrackMonitorParts); the monitor wiring is the host.
#include "data/connection.h"
#include "intake/tracker_server.h"
#include "monitor/period_controls.h"
#include "monitor/point_filter.h"
#include "monitor/point_list_model.h"
#include "monitor/point_texts.h"
#include "monitor/selection.h"
#include "monitor/selection_controller.h"
#include "monitor/selection_run.h"
#include "monitor/track_drawing.h"
#include "shell/form_defaults.h"
#include "shell/seams.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace corvane {

struct Settings;
struct Session;
struct Seams;

// "--.--.-- --:--:--": the newest time of an empty selection.
inline constexpr char kNoTimeText[] = "--.--.-- --:--:--";

// What the track asks of the objects, the map and the main window (the
// monitor wiring implements it). connection(): the parameters the
// selection's worker opens its connection with.
class TrackMonitorHost : public DeviceMessageTexts, public ConnectionSource {
public:
    virtual ~TrackMonitorHost() = default;
    // The objects directory.
    virtual int selectedObject() const = 0;  // get_select_object, -1 none
    virtual qint32 idObj(int index) = 0;     // the object's id
    virtual std::optional<TrackObjectInfo> objectInfo(int index) = 0;
    virtual std::optional<int> simProfileId(qint32 idObj, int sim) = 0;
    // messageText: decode_mess with the objects' fuel data and input names.
    virtual bool objectPickerEnabled() = 0;  // cbObjects enabled
    virtual int filterPreset(int index) = 0; // the object's preset 0..2
    // The stop detection (subsystem 7): the values are taken per request.
    virtual std::shared_ptr<const StopsDetection> stops() = 0;
    // The map: move to a place and make it the current point, redraw.
    virtual void centreOn(double lon, double lat) = 0;
    // The map the track is drawn on: curZoom, the base map's projection,
    // and the car picture's hint target (refresh_car).
    virtual int zoom() = 0;
    virtual int baseMapType() = 0;
    virtual void addHint(const CarHint& hint) = 0;
    // The map's current point: curLon, curLat.
    virtual std::pair<double, double> currentPoint() = 0;
    virtual void refresh_screen() = 0;
    // Texts of the main window: lbTime, lbCntMasGps, the picker's text.
    virtual void setTimeText(const QString& text) = 0;
    virtual void setCountText(const QString& text) = 0;
    virtual void setPickerText(const QString& text) = 0;
    virtual void refresh_fuel_level() = 0;
    virtual void refresh_speedometer() = 0;
    // The processing view: globe, "Выборка данных...", controls locked.
    virtual void processing(bool on) = 0;
    virtual void showError(const QString& title, const QString& text) = 0;
    virtual void status(const QString& line) = 0;
    // The steps of the object change that belong to other windows before
    // the selection (report grids emptied, status board told, the object's
    // settings and filter preset taken: refresh_f_level). The steps after
    // it follow the objectChanged signal.
    virtual void objectChanging(int index) = 0;
};

// The track player, told the new selection's range.
class TrackMonitorPlayer {
public:
    virtual ~TrackMonitorPlayer() = default;
    // The player's slider range: positions (0: switch it off).
    virtual void playerRange(int positions) = 0;
    // trTime: maximum and position, which the track is drawn up to; none:
    // the whole track.
    virtual std::optional<std::pair<int, int>> slider() = 0;
};

struct TrackMonitorParts {
    TrackMonitorHost* host = nullptr;
    TrackMonitorPlayer* player = nullptr;

    // The interface names of the parts that are not there.
    QStringList missing() const;
};

class TrackMonitor : public QObject, private SelectionSource {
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

    TrackMonitorParts parts;

    // The connection the selection's worker opens (the host's), for other
    // readers of the selected object's messages.
    ConnectionSource& selectionConnection() { return *this; }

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
    // The object is about to change, before its selection: the report
    // grids empty themselves.
    void objectChanging(int index);
    // The object changed and its selection ran: the steps that belong to
    // other windows (drivers lists, report pager, devices and shifts, tanks).
    void objectChanged(int index);
    // A selection emptied the previous one (its first step).
    void selectionCleared();
    void selectionApplied();
    // The list's current item should become this row (the newest position).
    void currentRowSuggested(int row);

private:
    // The selection's source: the current controls and the host's connection.
    std::optional<SelectionRequest> buildRequest() override { return makeRequest(); }
    ConnectionParams connection() override;

    // What the options dialog's save and the change of object reach.
    struct FiltersPart : MonitorFilters {
        explicit FiltersPart(TrackMonitor& owner) : owner_(owner) {}
        void refresh_filters() override;
        TrackMonitor& owner_;
    };
    FiltersPart filtersPart_{*this};

    // What the track layers ask: the point list, the gauge and the texts
    // from here, the map and the object from the host, the slider from the
    // player.
    struct LayerPart : TrackLayerHost {
        explicit LayerPart(TrackMonitor& owner) : owner_(owner) {}
        int zoom() override;
        int baseMapType() override;
        std::optional<std::pair<int, int>> slider() override;
        bool isChecked(int row) override { return owner_.points.isChecked(row); }
        std::optional<std::vector<int>> checkedRows() override { return owner_.points.checkedRows(); }
        int gaugeMaxSpeed() override { return owner_.gaugeMaxSpeed; }
        PointTextContext textContext() override { return owner_.textContext(); }
        std::optional<TrackObjectInfo> objectInfo(int objectIndex) override;
        void addHint(const CarHint& hint) override;
        void lengthChanged() override;
        TrackMonitor& owner_;
    };
    LayerPart layerPart_{*this};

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
