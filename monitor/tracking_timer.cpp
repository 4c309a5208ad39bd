#include "monitor/tracking_timer.h"

#include "shell/language.h"
#include "shell/session.h"
#include "shell/settings.h"

namespace corvane {
namespace {

constexpr int kCountdownText = 184;  // "Автотрекинг, осталось:"
constexpr int kSecondsText = 185;    // "секунд"

// Clears `busy` and enables the object picker when the reload ends, also
// when a step of it failed (the failure still reaches the caller).
class ReloadGuard {
public:
    ReloadGuard(Session& session, const TrackingParts& parts) : session_(session), parts_(parts) {}
    // The reload goes on later (after the selection): busy stays set.
    void keep() { kept_ = true; }
    ~ReloadGuard()
    {
        if (kept_)
            return;
        session_.busy = false;
        try {
            if (parts_.frame)
                parts_.frame->enableObjectPicker(true);
        } catch (...) {
            // The picker stays as it is; the failure that ended the reload
            // is the one reported.
        }
    }

private:
    Session& session_;
    const TrackingParts& parts_;
    bool kept_ = false;
};

}  // namespace

QStringList TrackingParts::missing() const
{
    QStringList out;
    if (!frame)
        out << QStringLiteral("TrackingFrame");
    if (!reload)
        out << QStringLiteral("TrackingReload");
    if (!hints)
        out << QStringLiteral("TrackingHints");
    return out;
}

QString trackingCountdownText(int secondsLeft)
{
    return restr(kCountdownText) + QString::number(secondsLeft) + restr(kSecondsText);
}

TrackingTimer::TrackingTimer(Settings& settings, Session& session, SourceState& state)
    : settings_(settings), session_(session), state_(state)
{
}

void TrackingTimer::log(const QString& line, bool append) const
{
    if (parts.frame)
        parts.frame->logLine(line, append);
}

bool TrackingTimer::tmTrackingTimer()
{
    const bool buttonDown = parts.frame && parts.frame->trackingButtonDown();
    const bool boardBusy = parts.frame && parts.frame->statusBoardBusy();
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
        if (parts.frame)
            parts.frame->setCountdownPanel(text);
        return false;
    }
    reload();
    return true;
}

void TrackingTimer::reload()
{
    state_.trackingCountdown = 0;
    session_.busy = true;
    ReloadGuard guard(session_, parts);
    if (parts.frame) {
        parts.frame->enableObjectPicker(false);
        parts.frame->processEvents();
    }
    if (parts.reload) {
        parts.reload->reset_time();
        parts.reload->reset_alarm();
        parts.reload->preselectNewData();
    }

    int r = 0;
    const SourceKind& source = sourceKind(settings_.source());
    if (source.downloads()) {
        r = parts.reload ? parts.reload->load_from_server() : 0;
    } else if (source.delivers()) {
        r = 1;
        if (parts.reload) {
            parts.reload->pickUpNewObjects();
            parts.reload->refresh_control_points(true);
        }
    }
    if (r <= 0 || !parts.reload)
        return;  // the guard clears busy and enables the picker

    // The selection reads on its worker; the window goes on meanwhile, with
    // busy still set so that no other tick or operation starts.
    guard.keep();
    waitingForSelection_ = true;
    parts.reload->selectTrack();
}

void TrackingTimer::selectionDone()
{
    if (!waitingForSelection_)
        return;
    waitingForSelection_ = false;
    if (session_.closing)
        return;  // the program is ending: nothing more is reloaded
    afterSelection();
}

void TrackingTimer::afterSelection()
{
    ReloadGuard guard(session_, parts);
    if (settings_.useAlarms && parts.reload)
        parts.reload->refresh_alarm();
    if (parts.reload)
        parts.reload->refresh_scr();
    try {
        if (parts.reload)
            parts.reload->checkFirstPosition();
    } catch (...) {
        // No position is checked; the map is still centred and redrawn.
    }
    if (parts.reload)
        parts.reload->btLookClick();
    session_.busy = false;
    if (parts.hints)
        parts.hints->clearPendingHint();
    if (parts.reload)
        parts.reload->refresh_screen();
}

}  // namespace corvane
