#pragma once
// The tracking timer (`tmTrackingTimer`, every second while automatic
// tracking is on): counts the period `autoTrackPeriod` down in the status
// log and status-bar panel 6, then reloads: a download in the modes that
// download (0, 1, 4, 6), a new control-point run in the modes whose messages
// arrive by themselves (2, 3, 5); when something arrived, a new selection
// and, once it is in (it reads on its worker), the alarm list, the schedule
// graph, the first position checked and the map centred on it and redrawn.
//
// Every step outside this class goes through its owner's part (the steps
// of a part that is not there are left out; without the reload part
// nothing is downloaded). Main thread only.
#include "intake/source_modes.h"

#include <QString>
#include <QStringList>


namespace corvane {

struct Session;
struct Settings;

// The countdown text: "Автотрекинг, осталось:" + seconds + "секунд".
QString trackingCountdownText(int secondsLeft);

// What the tick reads of the main window and shows on it.
class TrackingFrame {
public:
    virtual ~TrackingFrame() = default;
    virtual bool trackingButtonDown() = 0;  // btAutoTracking is down
    virtual bool statusBoardBusy() = 0;     // the status board refreshes
    virtual void setCountdownPanel(const QString& text) = 0;  // status-bar panel 6
    virtual void enableObjectPicker(bool enabled) = 0;        // cbObjects
    virtual void processEvents() = 0;
    // A status-log line: appended, or in place of the last line.
    virtual void logLine(const QString& line, bool append) = 0;
};

// The reload's steps in the other subsystems.
class TrackingReload {
public:
    virtual ~TrackingReload() = default;
    virtual void reset_time() = 0;        // the period to the present
    virtual void reset_alarm() = 0;       // the alarm period to the present
    virtual void preselectNewData() = 0;  // rb1 "Загрузить все НОВЫЕ данные"
    virtual int load_from_server() = 0;   // rows produced, 0 nothing, -1 failed
    virtual void refresh_control_points(bool restart) = 0;
    // Objects another workstation added to the shared directory join the
    // list (the modes whose messages arrive by themselves; the downloads
    // bring their own).
    virtual void pickUpNewObjects() {}
    // btSelectClick of the track: the selection runs on its worker; once
    // its outcome is applied (at once when there is nothing to select) the
    // owner calls TrackingTimer::selectionDone on the main thread and the
    // reload goes on from there.
    virtual void selectTrack() = 0;
    virtual void refresh_alarm() = 0;
    virtual void refresh_scr() = 0;       // the schedule graph
    // Inside one update bracket of the point list: the first position (code
    // 255) made current and checked, the checked positions collected. May
    // throw; the bracket is then closed and the reload goes on.
    virtual void checkFirstPosition() = 0;
    virtual void btLookClick() = 0;       // centre the map on the current point
    virtual void refresh_screen() = 0;
};

// The map's hint balloon: the reload redraws the whole map, so a hint
// waiting to be drawn again and its saved background are forgotten first
// (the map wiring).
class TrackingHints {
public:
    virtual ~TrackingHints() = default;
    virtual void clearPendingHint() = 0;
};

struct TrackingParts {
    TrackingFrame* frame = nullptr;
    TrackingReload* reload = nullptr;
    TrackingHints* hints = nullptr;

    // The interface names of the parts that are not there.
    QStringList missing() const;
};

class TrackingTimer {
public:
    TrackingTimer(Settings& settings, Session& session, SourceState& state);

    TrackingParts parts;

    // One tick. Returns true when this tick reloaded.
    bool tmTrackingTimer();
    // No selection runs or waits any more: a reload waiting for its
    // selection goes on (nothing happens when none waits).
    void selectionDone();

private:
    void reload();
    // The rest of the reload once the selection is in.
    void afterSelection();
    void log(const QString& line, bool append) const;

    Settings& settings_;
    Session& session_;
    SourceState& state_;
    bool waitingForSelection_ = false;
};

}  // namespace corvane
