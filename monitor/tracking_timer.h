#pragma once
// The tracking timer (`tmTrackingTimer`, every second while automatic
// tracking is on): counts the period `autoTrackPeriod` down in the status
// log and status-bar panel 6, then reloads: a download in the modes that
// download (0, 1, 4, 6), a new control-point run in the modes whose messages
// arrive by themselves (2, 3, 5); when something arrived, a new selection,
// the alarm list, the schedule graph, the first position checked and the
// map centred on it and redrawn.
//
// Every step outside this class goes through its subsystem's entry point,
// given as a hook (an unset hook does nothing; load_from_server unset gives
// 0). Main thread only.
#include "intake/source_modes.h"

#include <QString>

#include <functional>

namespace corvane {

struct Session;
struct Settings;

// The countdown text: "Автотрекинг, осталось:" + seconds + "секунд".
QString trackingCountdownText(int secondsLeft);

struct TrackingHooks {
    std::function<bool()> trackingButtonDown;    // btAutoTracking is down
    std::function<bool()> statusBoardBusy;       // the status board refreshes
    std::function<void(const QString& text)> setCountdownPanel;  // status-bar panel 6
    std::function<void(bool enabled)> enableObjectPicker;        // cbObjects
    std::function<void()> processEvents;

    std::function<void()> reset_time;        // the period to the present
    std::function<void()> reset_alarm;       // the alarm period to the present
    std::function<void()> preselectNewData;  // rb1 "Загрузить все НОВЫЕ данные"
    std::function<int()> load_from_server;   // rows produced, 0 nothing, -1 failed
    std::function<void(bool restart)> refresh_control_points;
    std::function<void()> btSelectClick;     // the selection, done when it returns
    std::function<void()> refresh_alarm;
    std::function<void()> refresh_scr;       // the schedule graph
    // Inside one update bracket of the point list: the first position (code
    // 255) made current and checked, the checked positions collected. May
    // throw; the bracket is then closed and the reload goes on.
    std::function<void()> checkFirstPosition;
    std::function<void()> btLookClick;       // centre the map on the current point
    std::function<void()> clearPendingHint;  // hintPending and its saved background
    std::function<void()> refresh_screen;
};

class TrackingTimer {
public:
    // A status-log line: appended, or in place of the last line.
    using LogSink = std::function<void(const QString& line, bool append)>;

    TrackingTimer(Settings& settings, Session& session, SourceState& state, LogSink log = {});

    TrackingHooks hooks;

    // One tick. Returns true when this tick reloaded.
    bool tmTrackingTimer();

private:
    void reload();
    void log(const QString& line, bool append) const;

    Settings& settings_;
    Session& session_;
    SourceState& state_;
    LogSink log_;
};

}  // namespace corvane
