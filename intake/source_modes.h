#pragma once
// The data-source modes (DataSource) and what the main
// window does with them: the automatic-tracking switch `btAutoTracking`,
// the manual download `btDownRemote` with its retry loop, the button of the
// incoming-messages window `btMessGPS`, and the reachability test of the
// remote service host (`connect_remote2`).
//
//   source's channel   connect when tracking starts
//   RemoteDatabase     connect_remote, disconnect_remote
//   Service            connect_remote2 (ping)
//   NmeaReceiver       connect_to_gps
//   TrackerServer      the server is active
//   DeviceOnComPort    connect_to_tarvisk
//
// The flags live where the rest of the program reads them: `autoTracking`
// and `manualDownloadBreak` in the Session, `sourceConnected` and
// `linkFailed` in the LinkState, the rest in SourceState. Main thread only;
// the waits (ping, download pause) let window messages run.
#include "data/data_module.h"
#include "data/log_sink.h"
#include "shell/data_source.h"
#include "shell/hook_list.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace corvane {

class EventWait;

class MessageBalloon;
struct Session;
struct Settings;

struct SourceState {
    int trackingCountdown = 0;   // seconds counted by the tracking timer
    bool manualDownload = false; // a manual download runs: the tracking timer and status board wait
    bool downloadRetry = false;  // the manual download is on its second or later try
    bool messagesWindowDown = false;  // btMessGPS is down
};

// True when the command line asks for automatic tracking at start ("-at",
// in any case).
bool autoTrackingRequested(const QStringList& arguments);

// The pause before try n + 1 of a manual download after n failed tries:
// 1 s, 2 s, ... up to 5 s.
int manualRetryDelayMs(int failedTries);

// The serial port of modes 2 and 5 (the NMEA receiver and the device).
class SourceComPort {
public:
    virtual ~SourceComPort() = default;
    // Mode 5: opens the port for the device and starts its polling; true
    // when the port opened.
    virtual bool connect_to_tarvisk() = 0;
    // Mode 2: opens the port and starts the receiver's test; true when the
    // port opened. The test ends later (SourceModes::receiverTested).
    virtual bool connect_to_gps() = 0;
    // Closes the port and stops its timers.
    virtual void closeComPort() = 0;
};

// What the modes ask of the rest of the program: the remote database of
// modes 0 and 4, the tracker server of mode 3, and the reload after a
// manual download brought rows. The program's track wiring implements it.
class SourceModesHost {
public:
    virtual ~SourceModesHost() = default;
    // Modes 0 and 4: a test connection to the remote database, then closed.
    virtual void connect_remote(LinkState& link, bool autoTracking) = 0;
    virtual void disconnect_remote() = 0;
    virtual bool trackerServerActive() = 0;  // mode 3
    virtual void preselectNewData() = 0;     // rb1 "Загрузить все НОВЫЕ данные"
    // The reload after a manual download that brought rows, called in
    // this order (the first two only with autoSelectAfterDownload, the
    // alarms only with useAlarms).
    virtual void reset_time() = 0;
    virtual void reset_alarm() = 0;
    virtual void refresh_all() = 0;
    virtual void btSelectClick() = 0;
    virtual void refresh_alarm() = 0;
    virtual void refresh_scr() = 0;
};

// The stand-ins tests put in for a real network, download or wait.
struct SourceModesHooks {
    // Whether the host answers; may block: it runs on a worker while
    // window messages run. Unset: Reachability::ping with a 4 s timeout.
    std::function<bool(const QString& host)> ping;
    // Rows produced, 0 nothing new, -1 a failed exchange. Unset: the status
    // log says that the download of the mode is not available.
    std::function<int()> load_from_server;
    // Waits `ms` while window messages run; ends early on the break flag.
    // Unset: the pause of SourceModes (the break button shown meanwhile).
    std::function<void(int ms)> pause;

    template <class Visit>
    void forEachHook(Visit&& visit) const
    {
        using enum HookUse;
        visit("ping", bool(ping), HasDefault);
        visit("load_from_server", bool(load_from_server), HasDefault);
        visit("pause", bool(pause), HasDefault);
    }
};

// What the modes change on the main window goes out as signals: the frame
// wiring connects them to the tracking button, the period controls, status
// panel 6, the object picker, the incoming-messages window and the lamps.
class SourceModes : public QObject {
    Q_OBJECT
public:
    // A status-log line: appended, or in place of the last line.
    using LogSink = corvane::LogSink;

    SourceModes(Settings& settings, Session& session, MessageBalloon& balloon, LinkState& link,
                SourceState& state, LogSink log = {});

    SourceModesHooks hooks;
    // The remote database, the tracker server and the reload (none: modes
    // 0, 3 and 4 do not connect and a download reloads nothing).
    SourceModesHost* host = nullptr;
    // The port of modes 2 and 5 (none: those modes do not connect).
    SourceComPort* comPort = nullptr;

    // The tracking switch acts on its new state.
    void btAutoTrackingClick(bool down);
    // The manual download; returns the last try's result.
    int btDownRemoteClick();
    void btMessGPSClick(bool down);
    // The reachability test of `serviceHost`; the outcome is in the link
    // state (true when it passed).
    bool connect_remote2();
    // The receiver's test of mode 2 ended: a sentence arrived (the source
    // is connected) or not (tracking that waited for it ends).
    void receiverTested(bool received);
    // One download of the current mode (the hook, or the status line saying
    // that it is not available).
    int load_from_server();

    LinkState& link() { return link_; }
    SourceState& state() { return state_; }

    // The break button was clicked: a pause between two tries ends now.
    void breakClicked();

signals:
    void trackingButtonChanged(bool down);           // btAutoTracking
    void periodControlsEnabled(bool enabled);        // period controls, btObjects, btMenu ...
    void countdownPanelChanged(const QString& text); // status-bar panel 6
    void objectPickerEnabled(bool enabled);          // cbObjects
    // The incoming-messages window: stay on top and shown, or closed.
    void messagesWindowShown(bool shown);
    // Whether the sources fill the incoming-messages window.
    void messageLogChanged(bool on);
    // The service host answered: the connection animation of the map stops.
    void linkRestored();
    // The status bar's break button, shown for the pause between two tries
    // of a manual download.
    void breakButtonShown(bool shown);

private:
    // True when tracking may run: the source connected, or in mode 2 the
    // port opened and the receiver's test runs.
    bool connectByMode();
    void pauseFor(int ms);
    void log(const QString& line, bool append = true) const;

    Settings& settings_;
    Session& session_;
    MessageBalloon& balloon_;
    LinkState& link_;
    SourceState& state_;
    LogSink log_;
    EventWait* pause_ = nullptr;  // the pause under way
};

}  // namespace corvane
