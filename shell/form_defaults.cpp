/*
 * Moves filter presets, the active filter and scheduled tasks between their records and the flat
 * fields of Settings, and supplies fixed name lists. Presets and tasks go through tables of member
 * pointers: a number picks a table row, and the row tells which Settings fields to read or write,
 * so one function serves all presets or tasks. The active filter has a single set of fields and
 * names them directly. These functions work on the Settings object they are given and do no saving
 * of their own.
 */
#include "shell/form_defaults.h"

#include <iterator>

namespace corvane {
namespace {

// The settings rows of one filter preset.
struct PresetRows {
    // Pointers to members, not values: they name a field of Settings and give a value only
    // together with an object, so one constant table serves any Settings instance.
    bool Settings::*dupStops;
    quint8 Settings::*jumpSatThreshold;
    quint8 Settings::*minSatellites;
    bool Settings::*falseJumps;
    bool Settings::*zeroSpeedRepeats;
    bool Settings::*ignitionOffRepeats;
    bool Settings::*satelliteFilters;
    bool Settings::*zeroSpeedAnyIgnition;
    bool Settings::*jumpsAnyIgnition;
    bool Settings::*fuelGapFilter;
    bool Settings::*radiusFilter;
    qint32 Settings::*radiusMeters;
    bool Settings::*speedFilter;
    qint32 Settings::*maxSpeed;
    bool Settings::*heightFilter;
    qint32 Settings::*minHeight;
    qint32 Settings::*maxHeight;
};

// The ## pastes the digit into the field names, so PRESET(2) starts with
// &Settings::filter2DupStops. The values fill PresetRows by position: both lists have to keep the
// same order, as two swapped fields of the same type would still compile and mix up the settings.
#define PRESET(n)                                                                          \
    PresetRows                                                                             \
    {                                                                                      \
        &Settings::filter##n##DupStops, &Settings::filter##n##JumpSatThreshold,            \
            &Settings::filter##n##MinSatellites, &Settings::filter##n##FalseJumps,         \
            &Settings::filter##n##ZeroSpeedRepeats, &Settings::filter##n##IgnitionOffRepeats, \
            &Settings::filter##n##SatelliteFilters, &Settings::filter##n##ZeroSpeedAnyIgnition, \
            &Settings::filter##n##JumpsAnyIgnition, &Settings::filter##n##FuelGapFilter,   \
            &Settings::filter##n##RadiusFilter, &Settings::filter##n##RadiusMeters,        \
            &Settings::filter##n##SpeedFilter, &Settings::filter##n##MaxSpeed,             \
            &Settings::filter##n##HeightFilter, &Settings::filter##n##MinHeight,           \
            &Settings::filter##n##MaxHeight                                                \
    }

// Preset n sits at index n - 1. A further preset needs its own set of filter fields in Settings,
// another PRESET entry here and a higher kFilterPresetCount.
constexpr PresetRows kPresets[kFilterPresetCount] = {PRESET(1), PRESET(2), PRESET(3)};

#undef PRESET

// The settings rows of one scheduled task.
struct TaskRows {
    // There is no pointer for `done`, the one field of serviceTask that does not reach the
    // settings.
    bool Settings::*enabled;
    double Settings::*lastRun;
    quint8 Settings::*periodKind;
    qint32 Settings::*minutes;
};

// The order defines the task numbers: the backup row at index 0 is task 1, the mileage row at
// index 4 is task 5. Moving a row would make a number read and write another task's settings.
constexpr TaskRows kTasks[kServiceTaskCount] = {
    {&Settings::backupTaskOn, &Settings::backupTaskLastRun, &Settings::backupTaskPeriod,
     &Settings::backupTaskMinutes},
    {&Settings::cleanupTaskOn, &Settings::cleanupTaskLastRun, &Settings::cleanupTaskPeriod,
     &Settings::cleanupTaskMinutes},
    {&Settings::optimizeTaskOn, &Settings::optimizeTaskLastRun, &Settings::optimizeTaskPeriod,
     &Settings::optimizeTaskMinutes},
    {&Settings::ctrlPointsTaskOn, &Settings::ctrlPointsTaskLastRun,
     &Settings::ctrlPointsTaskPeriod, &Settings::ctrlPointsTaskMinutes},
    {&Settings::mileageTaskOn, &Settings::mileageTaskLastRun, &Settings::mileageTaskPeriod,
     &Settings::mileageTaskMinutes},
};

const PresetRows& presetRows(int n)
{
    // Numbers out of range are clamped, not reported: 0 gives preset 1 and 7 gives preset 3. This
    // holds for writing too, so a wrong number overwrites the first or last preset.
    return kPresets[qBound(1, n, kFilterPresetCount) - 1];
}

const TaskRows& taskRows(int task)
{
    // Clamped in the same way: 0 reaches the backup task and 6 the mileage task.
    return kTasks[qBound(1, task, kServiceTaskCount) - 1];
}

// Event code and number of its named text; 0: the fixed text "4+2".
struct EventText {
    quint8 code;
    int restr;
};

// Codes ascend and appear once each. The text numbers run from 49 to 116 without a gap, with code
// 92 standing outside that sequence, so a row's text number cannot be worked out from its code.
constexpr EventText kHalvornEvents[] = {
    {5, 49}, {6, 50}, {7, 51}, {9, 52}, {10, 53}, {11, 54}, {17, 55}, {18, 56}, {19, 57},
    {20, 58}, {21, 59}, {48, 60}, {49, 61}, {50, 62}, {51, 63}, {56, 64}, {57, 65}, {58, 66},
    {59, 67}, {60, 68}, {61, 69}, {62, 70}, {63, 71}, {64, 72}, {65, 73}, {66, 74}, {80, 75},
    {81, 76}, {82, 77}, {83, 78}, {84, 79}, {85, 80}, {86, 81}, {87, 82}, {88, 83}, {89, 84},
    {90, 85}, {91, 86}, {92, 0}, {93, 87}, {96, 88}, {97, 89}, {99, 90}, {100, 91}, {101, 92},
    {102, 93}, {103, 94}, {104, 95}, {105, 96}, {106, 97}, {112, 98}, {113, 99}, {114, 100},
    {115, 101}, {116, 102}, {117, 103}, {118, 104}, {119, 105}, {120, 106}, {121, 107},
    {122, 108}, {123, 109}, {124, 110}, {125, 111}, {126, 112}, {127, 113}, {128, 114},
    {129, 115}, {255, 116},
};

// Stops the build when a row is lost or added by accident; a deliberate change has to adjust the
// number here as well.
static_assert(std::size(kHalvornEvents) == 69);

}  // namespace

gpsFilter filterPreset(const Settings& s, int n)
{
    const PresetRows& r = presetRows(n);
    gpsFilter f;
    // The dot binds tighter than .*, so this reads as s.*(r.dupStops): first the pointer is taken
    // from the table row, then it is applied to the settings.
    f.dupStops = s.*r.dupStops;
    f.jumpSatThreshold = s.*r.jumpSatThreshold;
    f.minSatellites = s.*r.minSatellites;
    f.falseJumps = s.*r.falseJumps;
    f.zeroSpeedRepeats = s.*r.zeroSpeedRepeats;
    f.ignitionOffRepeats = s.*r.ignitionOffRepeats;
    f.satelliteFilters = s.*r.satelliteFilters;
    f.zeroSpeedAnyIgnition = s.*r.zeroSpeedAnyIgnition;
    f.jumpsAnyIgnition = s.*r.jumpsAnyIgnition;
    f.fuelGapFilter = s.*r.fuelGapFilter;
    f.radiusFilter = s.*r.radiusFilter;
    f.radiusMeters = s.*r.radiusMeters;
    f.speedFilter = s.*r.speedFilter;
    f.maxSpeed = s.*r.maxSpeed;
    f.heightFilter = s.*r.heightFilter;
    f.minHeight = s.*r.minHeight;
    f.maxHeight = s.*r.maxHeight;
    return f;
}

// Copies all 17 fields as they are, without a range check. A field added to gpsFilter has to be
// added here, in filterPreset and in PresetRows, or it is lost between storing and reading.
void storeFilterPreset(Settings& s, int n, const gpsFilter& f)
{
    const PresetRows& r = presetRows(n);
    s.*r.dupStops = f.dupStops;
    s.*r.jumpSatThreshold = f.jumpSatThreshold;
    s.*r.minSatellites = f.minSatellites;
    s.*r.falseJumps = f.falseJumps;
    s.*r.zeroSpeedRepeats = f.zeroSpeedRepeats;
    s.*r.ignitionOffRepeats = f.ignitionOffRepeats;
    s.*r.satelliteFilters = f.satelliteFilters;
    s.*r.zeroSpeedAnyIgnition = f.zeroSpeedAnyIgnition;
    s.*r.jumpsAnyIgnition = f.jumpsAnyIgnition;
    s.*r.fuelGapFilter = f.fuelGapFilter;
    s.*r.radiusFilter = f.radiusFilter;
    s.*r.radiusMeters = f.radiusMeters;
    s.*r.speedFilter = f.speedFilter;
    s.*r.maxSpeed = f.maxSpeed;
    s.*r.heightFilter = f.heightFilter;
    s.*r.minHeight = f.minHeight;
    s.*r.maxHeight = f.maxHeight;
}

// Fills eight fields; the other nine, from jumpsAnyIgnition on, keep the defaults of gpsFilter.
gpsFilter storedActiveFilter(const Settings& s)
{
    gpsFilter f;
    f.dupStops = s.activeFilterDupStops;
    f.jumpSatThreshold = s.activeFilterJumpSatThreshold;
    f.minSatellites = s.activeFilterMinSatellites;
    f.falseJumps = s.activeFilterFalseJumps;
    f.zeroSpeedRepeats = s.activeFilterZeroSpeedRepeats;
    f.ignitionOffRepeats = s.activeFilterIgnitionOffRepeats;
    f.satelliteFilters = s.activeFilterSatelliteFilters;
    f.zeroSpeedAnyIgnition = s.activeFilterZeroSpeedAnyIgnition;
    return f;
}

// Drops those nine fields silently. A preset with radiusFilter on that is stored as the active
// filter comes back with it off, and so compares unequal to the preset.
void storeActiveFilter(Settings& s, const gpsFilter& f)
{
    s.activeFilterDupStops = f.dupStops;
    s.activeFilterJumpSatThreshold = f.jumpSatThreshold;
    s.activeFilterMinSatellites = f.minSatellites;
    s.activeFilterFalseJumps = f.falseJumps;
    s.activeFilterZeroSpeedRepeats = f.zeroSpeedRepeats;
    s.activeFilterIgnitionOffRepeats = f.ignitionOffRepeats;
    s.activeFilterSatelliteFilters = f.satelliteFilters;
    s.activeFilterZeroSpeedAnyIgnition = f.zeroSpeedAnyIgnition;
}

// `done` starts at 0 in each record returned, whatever an earlier record of the same task held.
serviceTask storedServiceTask(const Settings& s, int task)
{
    const TaskRows& r = taskRows(task);
    serviceTask t;
    t.enabled = s.*r.enabled;
    t.lastRun = s.*r.lastRun;
    t.periodKind = s.*r.periodKind;
    t.minutes = s.*r.minutes;
    return t;
}

// Replaces all four stored fields, so to change one of them, read the record first, alter it and
// pass it back.
void storeServiceTask(Settings& s, int task, const serviceTask& t)
{
    const TaskRows& r = taskRows(task);
    s.*r.enabled = t.enabled;
    s.*r.lastRun = t.lastRun;
    s.*r.periodKind = t.periodKind;
    s.*r.minutes = t.minutes;
}

// The texts are fetched during the call and kept as plain strings, so a list made before a
// language change keeps its old wording until it is built again. `restr` has to hold a function:
// calling an empty std::function throws.
QList<HalvornEventName> halvornEventNames(const std::function<QString(int n)>& restr)
{
    QList<HalvornEventName> out;
    out.reserve(int(std::size(kHalvornEvents)));
    for (const EventText& e : kHalvornEvents)
        out.append({e.code, e.restr == 0 ? QStringLiteral("4+2") : restr(e.restr)});
    return out;
}

// Fixed English names that do not go through the language texts, unlike most of the event names
// above.
QStringList styleCategoryNames()
{
    return {QStringLiteral("Boundaries"), QStringLiteral("Elevation"), QStringLiteral("Man made"),
            QStringLiteral("Roads"),      QStringLiteral("Water"),     QStringLiteral("Building"),
            QStringLiteral("Cities"),     QStringLiteral("Land"),      QStringLiteral("Others"),
            QStringLiteral("Sports")};
}

}  // namespace corvane
