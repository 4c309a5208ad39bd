#include "monitor/lamp_tick.h"

#include "shell/session.h"
#include "shell/settings.h"

#include <cmath>

namespace corvane {
namespace {

// One second in days, as the seconds-to-days conversions of the program use it.
constexpr double kSecondDays = 1.1573958333333333e-05;
constexpr int kSmallMarkZoom = 14;
constexpr int kCarPicturesPerSet = 6;
constexpr int kBlinkCarPicture = 4;

template <class R, class F>
R ask(const F& fn, R fallback = R())
{
    return fn ? fn() : fallback;
}

template <class F, class... A>
void call(const F& fn, A&&... args)
{
    if (fn)
        fn(std::forward<A>(args)...);
}

// Keeps a ping-pong frame inside lo..hi, turning it at the ends.
void bounce(int& frame, int& step, int lo, int hi)
{
    if (frame > hi) {
        frame = hi;
        step = -1;
    } else if (frame < lo) {
        frame = lo;
        step = 1;
    }
}

int wrap(int value, int last)
{
    return value > last ? 0 : value;
}

// Whether a frame shows anything on the map.
bool showsSomething(const LampFrame& f)
{
    return f.linkPicture != 0 || f.processing || !f.halvornMarks.isEmpty() || !f.checkedMarks.isEmpty()
           || f.car || !f.flags.isEmpty() || f.figure;
}

}  // namespace

quint32 figureGlowColour(int phase)
{
    const qint64 c = 64 * qint64(phase) - 1;
    return quint32((0xFF000000LL + c * 0x100FFLL) & 0xFFFFFFFFLL);
}

bool bookmarkFlagShown(const BookmarkMark& mark, bool showAll, bool showSelected)
{
    if (mark.id < 0 || mark.photoMark)
        return false;
    if (!showAll && !(mark.checked && showSelected))
        return false;
    if (mark.name.startsWith(QLatin1String("gr")))
        return false;
    if (mark.name.mid(4, 2) == QLatin1String("sg"))
        return false;
    return true;
}

LampTick::LampTick(Settings& settings, Session& session, LinkState& link)
    : settings_(settings), session_(session), link_(link)
{
}

void LampTick::reset()
{
    state_ = LampState();
    frame_ = LampFrame();
}

void LampTick::tmLampsTimer()
{
    if (session_.closing)
        return;
    bool repaint = false;

    // The security program's link lamp runs even when the rest waits.
    if (ask<bool>(actions.put_status_halvorn))
        repaint = true;
    if (state_.lampsBusy) {
        if (repaint)
            call(actions.updateMap);
        return;
    }
    state_.lampsBusy = true;
    const LampFrame before = frame_;

    if (ask<bool>(inputs.statusBoardDown))
        call(actions.refresh_schedule_status);

    // Wait globe.
    if (ask<bool>(inputs.globeVisible)) {
        frame_.globeFrame = state_.globeFrame;
        call(actions.updateGlobe);
    }
    state_.globeFrame = wrap(state_.globeFrame + 1, kGlobeFrames - 1);

    // Alarm sounds every 3 seconds.
    state_.soundTick = wrap(state_.soundTick + 1, kSoundTicks - 1);
    if (state_.soundTick == 0 && settings_.soundOn) {
        if (ask<int>(inputs.alarmsUnacked) > 0 || ask<int>(inputs.halvornOpenCount) > 0)
            call(actions.playSound, kAlarmSound);
        if (ask<bool>(inputs.scheduleAlarm))
            call(actions.playSound, kScheduleSound);
    }

    try {
        blink();
        if (!linkLamp()) {
            state_.lampsBusy = false;
            return;
        }

        // Processing box.
        frame_.processing = ask<bool>(inputs.processingShown);
        if (frame_.processing) {
            frame_.processingText = ask<QString>(inputs.processingText);
            frame_.processingBox = ask<QRect>(inputs.processingBox);
            frame_.earthFrame = state_.earthFrame;
            state_.earthFrame = wrap(state_.earthFrame + 1, kEarthFrames - 1);
        }

        bounce(state_.lampFrame, state_.lampFrameStep, 0, 3);
        bounce(state_.carFrame, state_.carFrameStep, 0, 3);
        frame_.lampFrame = state_.lampFrame;
        frame_.flagFrame = state_.carFrame;

        // Security-program events: markers of the active ones, expiry of the
        // acknowledged ones.
        frame_.halvornMarks.clear();
        const QList<HalvornMark> events = ask<QList<HalvornMark>>(inputs.halvornEvents);
        for (const HalvornMark& e : events)
            if (e.active)
                frame_.halvornMarks.append(e.position);
        expireEvents(events);

        const bool allObjects = settings_.allObjectsMode;
        frame_.checkedMarks.clear();
        frame_.smallMarks = ask<int>(inputs.zoom) <= kSmallMarkZoom;
        if (!allObjects) {
            try {
                frame_.checkedMarks = ask<QVector<GeoPoint>>(inputs.checkedPositions);
            } catch (...) {
                // The markers of this tick end at the failure.
            }
        }

        // Car sprite at the newest position.
        frame_.car = false;
        if (!allObjects && !ask<bool>(inputs.playerRunning)) {
            const std::optional<GeoPoint> car = ask<std::optional<GeoPoint>>(inputs.carPosition);
            if (car) {
                const int set = kCarPicturesPerSet * ask<int>(inputs.carPictureSet);
                frame_.carPosition = *car;
                frame_.car = settings_.carAnimation || state_.carFrameStep > 0;
                frame_.carPicture = set + (settings_.carAnimation ? state_.carFrame : kBlinkCarPicture);
            }
        }

        // Bookmark flags.
        frame_.flags.clear();
        if (settings_.bookmarkAnimation) {
            try {
                for (const BookmarkMark& b : ask<QList<BookmarkMark>>(inputs.bookmarks))
                    if (bookmarkFlagShown(b, settings_.showAllBookmarks, settings_.showSelectedBookmarks))
                        frame_.flags.append(b.position);
            } catch (...) {
                // The flags of this tick end at the failure.
            }
        }

        if (ask<bool>(inputs.hintPending)) {
            call(actions.revealHint);
            repaint = true;
        }

        state_.lampFrame += state_.lampFrameStep;
        state_.carFrame += state_.carFrameStep;

        // Glow of the selected primitive.
        frame_.figure = false;
        if (const std::optional<LampFigure> figure = ask<std::optional<LampFigure>>(inputs.selectedFigure)) {
            state_.figureGlow += state_.figureGlowStep;
            bounce(state_.figureGlow, state_.figureGlowStep, 0, 4);
            frame_.figure = true;
            frame_.figureShape = *figure;
            frame_.figureColour = figureGlowColour(state_.figureGlow);
        }
    } catch (...) {
        // A failure among the animations skips the rest of them; the
        // coordinates and the repaint still follow.
    }

    const QString coords = ask<QString>(inputs.cursorCoordText);
    if (coords != state_.cursorCoordShown) {
        call(actions.setCoordPanel, coords);
        state_.cursorCoordShown = coords;
    }

    if (repaint || showsSomething(frame_) || showsSomething(before))
        call(actions.updateMap);
    state_.lampsBusy = false;
}

void LampTick::blink()
{
    const BlinkColours& set = state_.blinkPhase < 4 ? kBlinkSetA : kBlinkSetB;
    if (ask<bool>(inputs.allButtonDown))
        call(actions.blinkAllButton, set);
    if (ask<bool>(inputs.alarmButtonEnabled)) {
        if (ask<int>(inputs.alarmsUnacked) > 0)
            call(actions.blinkAlarmButton, set, set);
        else
            call(actions.blinkAlarmButton, kBlinkSetA, kBlinkSetB);
    }
    state_.blinkPhase = wrap(state_.blinkPhase + 1, 7);
}

bool LampTick::linkLamp()
{
    if (!link_.linkFailed) {
        frame_.linkPicture = 0;
        return true;
    }
    if (++state_.linkBlinkCount > kLinkTicks) {
        link_.linkFailed = false;
        state_.linkBlinkCount = 0;
        state_.linkAnimOn = false;
        const bool shown = frame_.linkPicture != 0;
        frame_.linkPicture = 0;
        if (shown)
            call(actions.updateMap);
        return false;
    }
    state_.linkAnimOn = true;
    state_.linkLampPhase = wrap(state_.linkLampPhase + 1, 7);
    switch (state_.linkLampPhase) {
    case 0:
    case 4:
        state_.linkAnimOn = false;
        frame_.linkPicture = 0;
        break;
    case 2:
        frame_.linkPicture = 19;
        break;
    case 6:
        frame_.linkPicture = 20;
        break;
    default:
        break;
    }
    return true;
}

void LampTick::expireEvents(const QList<HalvornMark>& events)
{
    if (!inputs.nowLocal)
        return;
    const double now = inputs.nowLocal();
    const double hold = settings_.halvornActiveSeconds * kSecondDays;
    bool changed = false;
    for (const HalvornMark& e : events) {
        if (!e.acknowledged || !e.active)
            continue;
        const double acked = inputs.toLocal ? inputs.toLocal(e.ackTime) : e.ackTime;
        if (std::fabs(now - acked) <= hold)
            continue;
        // A store that fails leaves the event as it is; the next tick tries again.
        if (actions.expireHalvornEvent && actions.expireHalvornEvent(e.id))
            changed = true;
    }
    if (changed)
        call(actions.refresh_mess_halvorn);
}

}  // namespace corvane
