#pragma once
// What the main window sets up besides the setting defaults when it is
// created: the point-filter records and scheduled-task records over their
// settings rows, the start view of the map, the event names of the security
// program and the style category names of the vector maps. The zoom tables
// (tilesPerSide, metersPerPixel) live with the projection (map/projection.h).
#include "shell/settings.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

namespace corvane {

// ---- point filters ----

// One set of point filters. activeFilter is one, filterPresets three.
struct gpsFilter {
    bool dupStops = false;
    quint8 jumpSatThreshold = 0;
    quint8 minSatellites = 0;
    bool falseJumps = false;
    bool zeroSpeedRepeats = false;
    bool ignitionOffRepeats = false;
    bool satelliteFilters = false;
    bool zeroSpeedAnyIgnition = false;
    bool jumpsAnyIgnition = false;
    bool fuelGapFilter = false;
    bool radiusFilter = false;
    qint32 radiusMeters = 0;
    bool speedFilter = false;
    qint32 maxSpeed = 0;
    bool heightFilter = false;
    qint32 minHeight = 0;
    qint32 maxHeight = 0;

    bool operator==(const gpsFilter&) const = default;
};

inline constexpr int kFilterPresetCount = 3;

// Preset n (1..3) as its settings rows hold it.
gpsFilter filterPreset(const Settings& settings, int n);
// Writes preset n (1..3) into its settings rows; the other presets stay.
void storeFilterPreset(Settings& settings, int n, const gpsFilter& filter);

// The active filter's stored fields (rows 81, 82, 90, 91, 107, 108, 136,
// 166); the fields it does not store are false and 0.
gpsFilter storedActiveFilter(const Settings& settings);
// Writes the stored fields of the active filter into their rows.
void storeActiveFilter(Settings& settings, const gpsFilter& filter);

// ---- scheduled tasks ----

// One maintenance task of the planner; `done` is not stored.
struct serviceTask {
    bool enabled = false;
    double lastRun = 0.0;   // day count, local time; 0 never
    quint8 periodKind = 1;  // 0 hourly, 1 daily, 2 weekly, 3 monthly, 4 every `minutes`
    qint32 minutes = 1440;
    quint8 done = 0;

    bool operator==(const serviceTask&) const = default;
};

// 1 database copy, 2 cleanup of old records, 3 optimisation, 4 control
// points by the settlements directory, 5 mileage of active objects.
inline constexpr int kServiceTaskCount = 5;

serviceTask storedServiceTask(const Settings& settings, int task);
void storeServiceTask(Settings& settings, int task, const serviceTask& value);

// ---- map start view ----

inline constexpr int kStartZoom = 18;
inline constexpr double kStartCenterLon = 59.679017;
inline constexpr double kStartCenterLat = 55.151333;
// Maximum of both map scroll bars at the start: the tiles per side at zoom 18.
inline constexpr int kStartScrollMax = 131072;

// ---- security program events ----

struct HalvornEventName {
    quint8 code;
    QString text;
};

// The 69 event codes with their texts, in table order. Each text is the
// named text constant of its code as `restr` gives it at the moment of the
// call (code 92 has the fixed text "4+2").
QList<HalvornEventName> halvornEventNames(const std::function<QString(int n)>& restr);

// ---- vector styles ----

// Category names of the vector style tables.
QStringList styleCategoryNames();
inline constexpr int kLinePresetCount = 37;
inline constexpr int kAreaPresetCount = 54;

}  // namespace corvane
