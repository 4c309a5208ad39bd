/*
 * One object serves as both the host and the player of a TrackMonitor; attach() sets the two
 * slots, and the monitor's calls then end up in the fields of `hooks`. Questions pick between the
 * field and a fallback on the spot, while steps go through run(), which drops the call when the
 * field is empty. The answers are not tied to each other and nothing is remembered: centreOn, for
 * instance, does not change what currentPoint gives. The monitor keeps pointers to the fake, so
 * the fake must outlive their use.
 */
#pragma once
// A track monitor's parts for tests: every step a plain function field
// (TrackMonitorCalls) that a test fills or leaves empty. An empty step does
// nothing; an empty question answers as a program without that part would
// have: no object (-1), id 0, no object info or SIM profile, the plain
// message texts, the picker enabled, preset 0, no connection, no stop
// detection, a current point nowhere, zoom 1 on base map 0, no player's
// slider (the whole track drawn).
#include "monitor/point_texts.h"
#include "monitor/track_monitor.h"

#include <functional>
#include <limits>

namespace corvane::test {

// Fields may be changed between two calls, since they are looked up each time. Those that return
// an optional can be filled and still answer with nothing, which looks the same to the monitor as
// an empty field.
struct TrackMonitorCalls {
    std::function<int()> selectedObject;
    std::function<qint32(int index)> idObj;
    std::function<std::optional<TrackObjectInfo>(int index)> objectInfo;
    std::function<std::optional<int>(qint32 idObj, int sim)> simProfileId;
    std::function<QString(const TrackPoint& p)> messageText;
    std::function<bool()> objectPickerEnabled;
    std::function<int(int index)> filterPreset;
    std::function<ConnectionParams()> connection;
    std::function<std::shared_ptr<const StopsDetection>()> stops;
    std::function<void(double lon, double lat)> centreOn;
    std::function<std::pair<double, double>()> currentPoint;
    std::function<int()> zoom;
    std::function<int()> baseMapType;
    std::function<void(const CarHint& hint)> addHint;
    std::function<std::optional<std::pair<int, int>>()> slider;
    std::function<void()> refresh_screen;
    std::function<void(int positions)> playerRange;
    std::function<void(const QString& text)> setTimeText;
    std::function<void(const QString& text)> setCountText;
    std::function<void(const QString& text)> setPickerText;
    std::function<void()> refresh_fuel_level;
    std::function<void()> refresh_speedometer;
    std::function<void(bool on)> processing;
    std::function<void(const QString& title, const QString& text)> showError;
    std::function<void(const QString& line)> status;
    std::function<void(int index)> objectChanging;
};

class FakeTrackMonitor : public TrackMonitorHost, public TrackMonitorPlayer {
public:
    TrackMonitorCalls hooks;

    // Replaces both slots together, so no earlier host or player stays behind in the monitor.
    void attach(TrackMonitor& monitor) { monitor.parts = TrackMonitorParts{this, this}; }

    int selectedObject() const override { return hooks.selectedObject ? hooks.selectedObject() : -1; }
    qint32 idObj(int index) override { return hooks.idObj ? hooks.idObj(index) : 0; }
    std::optional<TrackObjectInfo> objectInfo(int index) override
    {
        return hooks.objectInfo ? hooks.objectInfo(index) : std::nullopt;
    }
    std::optional<int> simProfileId(qint32 id, int sim) override
    {
        return hooks.simProfileId ? hooks.simProfileId(id, sim) : std::nullopt;
    }
    QString messageText(const TrackPoint& p) override
    {
        // The fallback is the program's own text function and not a fixed string, so a test that
        // leaves the field empty gets texts that depend on `p`.
        return hooks.messageText ? hooks.messageText(p) : deviceMessageText(p);
    }
    // The negation makes an empty field mean yes: with no field the left side is true and nothing
    // is called; with a field that returns false both sides are false.
    bool objectPickerEnabled() override { return !hooks.objectPickerEnabled || hooks.objectPickerEnabled(); }
    int filterPreset(int index) override { return hooks.filterPreset ? hooks.filterPreset(index) : 0; }
    ConnectionParams connection() override { return hooks.connection ? hooks.connection() : ConnectionParams(); }
    // A null pointer here, unlike the default-built objects that some other questions return.
    std::shared_ptr<const StopsDetection> stops() override { return hooks.stops ? hooks.stops() : nullptr; }
    void centreOn(double lon, double lat) override { run(hooks.centreOn, lon, lat); }
    std::pair<double, double> currentPoint() override
    {
        // NaN is unequal to every number and to itself, so this point can't match a real position
        // by accident; checking for it takes std::isnan, not a comparison. A pair of zeros would
        // be a valid place on the map.
        const double nowhere = std::numeric_limits<double>::quiet_NaN();
        return hooks.currentPoint ? hooks.currentPoint() : std::make_pair(nowhere, nowhere);
    }
    int zoom() override { return hooks.zoom ? hooks.zoom() : 1; }
    int baseMapType() override { return hooks.baseMapType ? hooks.baseMapType() : 0; }
    void addHint(const CarHint& hint) override { run(hooks.addHint, hint); }
    std::optional<std::pair<int, int>> slider() override
    {
        return hooks.slider ? hooks.slider() : std::nullopt;
    }
    void refresh_screen() override { run(hooks.refresh_screen); }
    void playerRange(int positions) override { run(hooks.playerRange, positions); }
    void setTimeText(const QString& text) override { run(hooks.setTimeText, text); }
    void setCountText(const QString& text) override { run(hooks.setCountText, text); }
    void setPickerText(const QString& text) override { run(hooks.setPickerText, text); }
    void refresh_fuel_level() override { run(hooks.refresh_fuel_level); }
    void refresh_speedometer() override { run(hooks.refresh_speedometer); }
    void processing(bool on) override { run(hooks.processing, on); }
    void showError(const QString& title, const QString& text) override { run(hooks.showError, title, text); }
    void status(const QString& line) override { run(hooks.status, line); }
    void objectChanging(int index) override { run(hooks.objectChanging, index); }

private:
    // Only for steps, as it gives nothing back; a question needs a fallback value and so tests its
    // field itself. The arguments are passed on by const reference, without a copy made here.
    template <class F, class... A>
    static void run(const F& fn, const A&... args)
    {
        if (fn)
            fn(args...);
    }
};

}  // namespace corvane::test
