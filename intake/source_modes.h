#pragma once
// The data-source modes (DataSource) and what the main
// window does with them: the automatic-tracking switch `btAutoTracking`,
// the manual download `btDownRemote` with its retry loop, the button of the
// incoming-messages window `btMessGPS`, and the reachability test of the
// remote service host (`connect_remote2`).
//
//   source             connect when tracking starts
//   RemoteMySql        connect_remote, disconnect_remote
//   Service            connect_remote2 (ping)
//   NmeaCom            connect_to_gps
//   TrackerServer      the server is active
//   OtherWorkstation   as RemoteMySql
//   DeviceCom          connect_to_tarvisk
//   Service5           connect_remote2
//
// The flags live where the rest of the program reads them: `autoTracking`
// and `manualDownloadBreak` in the Session, `sourceConnected` and
// `linkFailed` in the LinkState, the rest in SourceState. Main thread only;
// the waits (ping, download pause) let window messages run.
#include "data/data_module.h"
#include "shell/data_source.h"
#include "shell/hook_list.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace corvane {

class MessageBalloon;
struct Session;
struct Settings;

struct SourceState {
    int trackingCountdown = 0;   // seconds counted by the tracking timer
    bool manualDownload = false; // a manual download runs: the tracking timer and status board wait
    bool downloadRetry = false;  // the manual download is on its second or later try
    bool messagesWindowDown = false;  // btMessGPS is down
};

// The caption of a mode as the options dialog lists it; empty for others.
QString sourceModeCaption(DataSource mode);
// Modes whose messages arrive only by download (RemoteMySql, Service,
// OtherWorkstation, Service5).
bool sourceDownloads(DataSource mode);
// Modes whose messages arrive by themselves (NmeaCom, TrackerServer,
// DeviceCom).
bool sourceDelivers(DataSource mode);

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

struct SourceModesHooks {
    // -- connecting --
    std::function<void(LinkState& link, bool autoTracking)> connect_remote;  // modes 0, 4
    std::function<void()> disconnect_remote;
    std::function<bool()> trackerServerActive;  // mode 3
    // Whether the host answers; may block: it runs on a worker while
    // window messages run. Unset: Reachability::ping with a 4 s timeout.
    std::function<bool(const QString& host)> ping;
    // The connection animation of the map stops; its picture is restored.
    std::function<void()> stopLinkAnimation;

    // -- main window --
    std::function<void(bool down)> setTrackingButton;       // btAutoTracking
    std::function<void(bool enabled)> enablePeriodControls; // period controls, btObjects, btMenu ...
    std::function<void(const QString& text)> setCountdownPanel;  // status-bar panel 6
    std::function<void(bool enabled)> enableObjectPicker;   // cbObjects
    std::function<void()> processEvents;

    // -- download and what follows it --
    std::function<void()> preselectNewData;  // rb1 "Загрузить все НОВЫЕ данные"
    // Rows produced, 0 nothing new, -1 a failed exchange. Unset: the status
    // log says that the download of the mode is not available.
    std::function<int()> load_from_server;
    // Waits `ms` while window messages run; ends early on the break flag.
    // Unset: an event loop that checks manualDownloadBreak.
    std::function<void(int ms)> pause;
    std::function<void()> reset_time;
    std::function<void()> reset_alarm;
    std::function<void()> refresh_all;
    std::function<void()> btSelectClick;
    std::function<void()> refresh_alarm;
    std::function<void()> refresh_scr;

    // -- incoming-messages window --
    std::function<void(bool shown)> showMessagesWindow;  // stay on top and shown / closed
    std::function<void(bool on)> setMessageLog;          // the sources fill the window

    template <class Visit>
    void forEachHook(Visit&& visit) const
    {
        using enum HookUse;
        visit("connect_remote", bool(connect_remote), Needed);
        visit("disconnect_remote", bool(disconnect_remote), Needed);
        visit("trackerServerActive", bool(trackerServerActive), Needed);
        visit("ping", bool(ping), HasDefault);
        visit("stopLinkAnimation", bool(stopLinkAnimation), Needed);
        visit("setTrackingButton", bool(setTrackingButton), Needed);
        visit("enablePeriodControls", bool(enablePeriodControls), Needed);
        visit("setCountdownPanel", bool(setCountdownPanel), Needed);
        visit("enableObjectPicker", bool(enableObjectPicker), Needed);
        visit("processEvents", bool(processEvents), Needed);
        visit("preselectNewData", bool(preselectNewData), Needed);
        visit("load_from_server", bool(load_from_server), HasDefault);
        visit("pause", bool(pause), HasDefault);
        visit("reset_time", bool(reset_time), Needed);
        visit("reset_alarm", bool(reset_alarm), Needed);
        visit("refresh_all", bool(refresh_all), Needed);
        visit("btSelectClick", bool(btSelectClick), Needed);
        visit("refresh_alarm", bool(refresh_alarm), Needed);
        visit("refresh_scr", bool(refresh_scr), Needed);
        visit("showMessagesWindow", bool(showMessagesWindow), Needed);
        visit("setMessageLog", bool(setMessageLog), Needed);
    }
};

class SourceModes {
public:
    // A status-log line: appended, or in place of the last line.
    using LogSink = std::function<void(const QString& line, bool append)>;

    SourceModes(Settings& settings, Session& session, MessageBalloon& balloon, LinkState& link,
                SourceState& state, LogSink log = {});

    SourceModesHooks hooks;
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
};

}  // namespace corvane
