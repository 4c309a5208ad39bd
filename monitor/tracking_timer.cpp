#include "monitor/tracking_timer.h"

#include "shell/language.h"
#include "shell/session.h"
#include "shell/settings.h"

namespace corvane {
namespace {

constexpr int kCountdownText = 184;  // "Автотрекинг, осталось:"
constexpr int kSecondsText = 185;    // "секунд"

template <class F, class... A>
void call(const F& fn, A&&... args)
{
    if (fn)
        fn(std::forward<A>(args)...);
}

// Clears `busy` and enables the object picker when the reload ends, also
// when a step of it failed (the failure still reaches the caller).
class ReloadGuard {
public:
    ReloadGuard(Session& session, const TrackingHooks& hooks) : session_(session), hooks_(hooks) {}
    ~ReloadGuard()
    {
        session_.busy = false;
        try {
            call(hooks_.enableObjectPicker, true);
        } catch (...) {
            // The picker stays as it is; the failure that ended the reload
            // is the one reported.
        }
    }

private:
    Session& session_;
    const TrackingHooks& hooks_;
};

}  // namespace

QString trackingCountdownText(int secondsLeft)
{
    return restr(kCountdownText) + QString::number(secondsLeft) + restr(kSecondsText);
}

TrackingTimer::TrackingTimer(Settings& settings, Session& session, SourceState& state, LogSink log)
    : settings_(settings), session_(session), state_(state), log_(std::move(log))
{
}

void TrackingTimer::log(const QString& line, bool append) const
{
    if (log_)
        log_(line, append);
}

bool TrackingTimer::tmTrackingTimer()
{
    const bool buttonDown = hooks.trackingButtonDown && hooks.trackingButtonDown();
    const bool boardBusy = hooks.statusBoardBusy && hooks.statusBoardBusy();
    if (!buttonDown || session_.closing || !session_.autoTracking || state_.manualDownload
        || session_.busy || boardBusy)
        return false;

    ++state_.trackingCountdown;
    if (state_.trackingCountdown <= settings_.autoTrackPeriod) {
        if (state_.trackingCountdown == 1)
            log(QString(), true);
        const QString text =
            trackingCountdownText(settings_.autoTrackPeriod - state_.trackingCountdown + 1);
        log(text, false);
        call(hooks.setCountdownPanel, text);
        return false;
    }
    reload();
    return true;
}

void TrackingTimer::reload()
{
    state_.trackingCountdown = 0;
    session_.busy = true;
    ReloadGuard guard(session_, hooks);
    call(hooks.enableObjectPicker, false);
    call(hooks.processEvents);
    call(hooks.reset_time);
    call(hooks.reset_alarm);
    call(hooks.preselectNewData);

    int r = 0;
    const int mode = settings_.dataSource;
    if (sourceDownloads(mode)) {
        r = hooks.load_from_server ? hooks.load_from_server() : 0;
    } else if (sourceDelivers(mode)) {
        r = 1;
        call(hooks.refresh_control_points, true);
    }
    if (r <= 0)
        return;  // the guard clears busy and enables the picker

    call(hooks.btSelectClick);
    if (settings_.useAlarms)
        call(hooks.refresh_alarm);
    call(hooks.refresh_scr);
    try {
        call(hooks.checkFirstPosition);
    } catch (...) {
        // No position is checked; the map is still centred and redrawn.
    }
    call(hooks.btLookClick);
    session_.busy = false;
    call(hooks.clearPendingHint);
    call(hooks.refresh_screen);
}

}  // namespace corvane
