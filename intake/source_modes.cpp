/*
 * Switches automatic tracking on and off, checks the chosen data source and runs the manual
 * download with its retries. The tracking button leads to connectByMode, which picks the check by
 * the source's channel and leaves the outcome in the shared link state. A manual download loops
 * over load_from_server and pauseFor until it gets a result, a break or the program's end. Events
 * are handled during these waits, so the session flags can change and are tested again afterwards.
 * Windows are updated through signals and the host object.
 */
#include "intake/source_modes.h"

#include "platform/reachability.h"
#include "platform/worker_call.h"
#include "shell/language.h"
#include "shell/message_balloon.h"
#include "shell/session.h"
#include "shell/settings.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

namespace corvane {
namespace {

// Named texts.
constexpr int kServiceTitle = 2;         // "ВНИМАНИЕ!"
constexpr int kServiceUnreachable = 3;   // "Невозможно подключиться к удаленному сервису..."
constexpr int kTrackingOff = 261;        // "Автотрекинг отключен"

constexpr int kPingTimeoutMs = 4000;
constexpr int kFirstRetryMs = 1000;
constexpr int kLongestRetryMs = 5000;
constexpr int kBreakPollMs = 50;

}  // namespace

// Letter case does not matter: "-AT" works like "-at".
bool autoTrackingRequested(const QStringList& arguments)
{
    return std::any_of(arguments.begin(), arguments.end(),
                       [](const QString& a) { return a.toLower() == QLatin1String("-at"); });
}

// Grows by a second per failure up to 5000 ms: 2 failures give 2000 and 7 give 5000. Zero counts
// as one failure.
int manualRetryDelayMs(int failedTries)
{
    return std::clamp(failedTries, 1, kLongestRetryMs / kFirstRetryMs) * kFirstRetryMs;
}

SourceModes::SourceModes(Settings& settings, Session& session, MessageBalloon& balloon, LinkState& link,
                         SourceState& state, LogSink log)
    : settings_(settings), session_(session), balloon_(balloon), link_(link), state_(state), log_(std::move(log))
{
}

void SourceModes::log(const QString& line, bool append) const
{
    if (log_)
        log_(line, append);
}

void SourceModes::btAutoTrackingClick(bool down)
{
    if (down) {
        emit countdownPanelChanged(QString());
        state_.trackingCountdown = 0;
        // Cleared first so that a result left from an earlier connection cannot pass for this
        // attempt's.
        link_.sourceConnected = false;
        const bool started = connectByMode();
        // Set only after the attempt, so connectByMode still sees the earlier value;
        // connect_remote2 uses it to choose between a balloon and silence.
        session_.autoTracking = started;
        emit trackingButtonChanged(started);
        emit periodControlsEnabled(!started);
        return;
    }
    emit countdownPanelChanged(QString());
    log(restr(kTrackingOff), false);
    session_.autoTracking = false;
    emit periodControlsEnabled(true);
    if (sourceKind(settings_.source()).usesComPort() && comPort)
        comPort->closeComPort();
}

// Takes the late verdict of the receiver's test. Tracking may already have been switched on by
// then, so a failed test switches it off and frees the period controls.
void SourceModes::receiverTested(bool received)
{
    link_.sourceConnected = received;
    if (received || !session_.autoTracking)
        return;
    session_.autoTracking = false;
    emit trackingButtonChanged(false);
    emit periodControlsEnabled(true);
}

bool SourceModes::connectByMode()
{
    switch (sourceKind(settings_.source()).channel()) {
    case SourceChannel::RemoteDatabase:
        if (host) {
            host->connect_remote(link_, session_.autoTracking);
            // Pending events are handled before the link is closed again; the answer is then taken
            // from link_ below, not from a return value.
            QCoreApplication::processEvents();
            host->disconnect_remote();
        }
        break;
    case SourceChannel::Service:
        connect_remote2();
        break;
    case SourceChannel::NmeaReceiver:
        // Connected once the receiver's test has heard a sentence.
        return comPort && comPort->connect_to_gps();
    case SourceChannel::TrackerServer:
        link_.sourceConnected = host && host->trackerServerActive();
        break;
    case SourceChannel::DeviceOnComPort:
        link_.sourceConnected = comPort && comPort->connect_to_tarvisk();
        break;
    case SourceChannel::None:
        break;  // no such source: tracking stays off
    }
    return link_.sourceConnected;
}

// Opens no connection itself: the source counts as connected when the ping passes, or at once when
// pinging is switched off.
bool SourceModes::connect_remote2()
{
    link_.sourceConnected = false;
    bool passed = true;
    if (settings_.pingBeforeConnect) {
        const auto probe = hooks.ping ? hooks.ping
                                      : std::function<bool(const QString&)>([](const QString& host) {
                                            return Reachability::ping(host, kPingTimeoutMs);
                                        });
        passed = Reachability::askKeepingEventsAlive(probe, settings_.serviceHost);
    }
    if (passed) {
        link_.sourceConnected = true;
        link_.linkFailed = false;
        emit linkRestored();
        return true;
    }
    link_.linkFailed = true;
    if (session_.autoTracking)
        return false;  // silent: the next download of the tracking timer tries again
    link_.sourceConnected = false;
    emit trackingButtonChanged(false);
    emit periodControlsEnabled(true);
    session_.autoTracking = false;
    balloon_.ask(restr(kServiceTitle), restr(kServiceUnreachable), BalloonKind::Error, BalloonButtons::Ok);
    return false;
}

// Without a hook the result is 0 and not negative, so btDownRemoteClick ends after one try instead
// of repeating a call that cannot succeed.
int SourceModes::load_from_server()
{
    if (hooks.load_from_server)
        return hooks.load_from_server();
    log(QStringLiteral("Загрузка данных из источника \"%1\" пока недоступна")
            .arg(sourceKind(settings_.source()).caption()));
    return 0;
}

void SourceModes::pauseFor(int ms)
{
    if (hooks.pause) {
        hooks.pause(ms);
        return;
    }
    // The status bar's break button ends the series: its click ends the
    // pause at once. The other break flags and the closing program have no
    // signal: the wait looks at them every kBreakPollMs.
    emit breakButtonShown(true);
    EventWait wait;
    // Declared after `wait`, so it is destroyed first and its lambda cannot reach a wait that no
    // longer exists.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&wait] { wait.wake(); });
    look.start(kBreakPollMs);
    // Another pause can start while this one handles events. Saving and restoring the pointer lets
    // the break button act on the innermost pause and keeps pause_ from pointing at a finished
    // one.
    EventWait* const outer = pause_;
    pause_ = &wait;
    wait.until([this] { return session_.manualDownloadBreak || session_.closing; }, ms);
    pause_ = outer;
    emit breakButtonShown(false);
}

void SourceModes::breakClicked()
{
    if (pause_)
        pause_->wake();
}

// Retries while the result is negative, waiting longer after each failure. Zero ends the loop
// without refreshing anything, and a positive result refreshes the windows. A break after a
// failure returns the negative result.
int SourceModes::btDownRemoteClick()
{
    if (host)
        host->preselectNewData();
    state_.manualDownload = true;
    state_.downloadRetry = false;
    emit objectPickerEnabled(false);
    // A break left from an earlier download would otherwise keep the loop from starting.
    session_.manualDownloadBreak = false;

    int result = -1;
    int failedTries = 0;
    while (result < 0 && !session_.manualDownloadBreak && !session_.closing) {
        if (failedTries > 0) {
            state_.downloadRetry = true;
            pauseFor(manualRetryDelayMs(failedTries));
            // Checked again because the flags may have changed during the pause; without this one
            // more download would start after a break.
            if (session_.manualDownloadBreak || session_.closing || NestedWaits::givingUp())
                break;
        }
        result = load_from_server();
        // Leaves before the refresh and without enabling the picker again; the download's own
        // result is dropped.
        if (NestedWaits::givingUp()) {
            state_.manualDownload = false;
            state_.downloadRetry = false;
            return 0;  // the program is ending
        }
        QCoreApplication::processEvents();
        if (result < 0)
            ++failedTries;
    }

    state_.manualDownload = false;
    state_.downloadRetry = false;
    if (result > 0 && host) {
        // The time and alarm resets come before refresh_all and the selection, so those run with
        // the reset values.
        if (settings_.autoSelectAfterDownload) {
            host->reset_time();
            host->reset_alarm();
        }
        host->refresh_all();
        host->btSelectClick();
        if (settings_.useAlarms)
            host->refresh_alarm();
        host->refresh_scr();
    }
    emit objectPickerEnabled(true);
    return result;
}

void SourceModes::btMessGPSClick(bool down)
{
    state_.messagesWindowDown = down;
    emit messagesWindowShown(down);
    // Closing the messages window does not stop the log when the settings force it.
    emit messageLogChanged(down || settings_.forceMessageLog);
}

}  // namespace corvane
