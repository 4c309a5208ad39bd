/*
 * Moves the lamp animations on by one step per timer call. state_ carries the phases from call to
 * call, and frame_ receives what the next paint shows. A tick runs the sounds and buttons first,
 * then the link-failure lamp, which may end it early, then the map marks, and last the coordinates
 * and the repaint request. The lampsBusy flag keeps a second tick from running inside the first.
 * Part pointers may be null, so each use tests them.
 */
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

// Keeps a ping-pong frame inside lo..hi, turning it at the ends.
void bounce(int& frame, int& step, int lo, int hi)
{
    // Callers add the step themselves, so the frame may arrive one past an end. It is set back
    // onto that end, which therefore shows twice: 0, 1, 2, 3, 3, 2, 1, 0, 0, 1 for the range 0..3.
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
    // Phase 1 gives c = 63 and the colour 0xFF3F3EC1, phase 4 gives 255 and 0xFFFFFE01. At phase 0
    // c is -1 and the sum borrows from the alpha byte, giving 0xFEFEFF01, so the arithmetic has to
    // be signed and wider than 32 bits.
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
    // Positions count from 0, so this looks at the fifth and sixth characters; a shorter name
    // cannot match.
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
    // This also clears lampsBusy, along with the phases.
    state_ = LampState();
    frame_ = LampFrame();
}

QStringList LampParts::missing() const
{
    QStringList out;
    if (!window)
        out << QStringLiteral("LampWindow");
    if (!track)
        out << QStringLiteral("LampTrack");
    if (!map)
        out << QStringLiteral("LampMap");
    if (!bookmarks)
        out << QStringLiteral("LampBookmarks");
    if (!alarms)
        out << QStringLiteral("LampAlarms");
    if (!schedules)
        out << QStringLiteral("LampSchedules");
    if (!figures)
        out << QStringLiteral("LampFigures");
    if (!halvorn)
        out << QStringLiteral("LampHalvorn");
    if (!player)
        out << QStringLiteral("LampPlayer");
    return out;
}

void LampTick::tmLampsTimer()
{
    if (session_.closing)
        return;
    bool repaint = false;

    // The security program's link lamp runs even when the rest waits.
    if (parts.halvorn && parts.halvorn->put_status_halvorn())
        repaint = true;
    // Whoever holds the flag, only the security link lamp's change reaches the map in this tick.
    if (state_.lampsBusy) {
        if (repaint && parts.window)
            parts.window->updateMap();
        return;
    }
    state_.lampsBusy = true;
    // Kept for the repaint test at the end: a mark shown last time but gone now still needs one
    // more repaint to vanish from the map.
    const LampFrame before = frame_;

    if (parts.window && parts.window->statusBoardDown() && parts.schedules)
        parts.schedules->refresh_schedule_status();
    globeAndSounds();

    try {
        blink();
        // This way out skips the release at the end of the tick, so the flag is cleared here;
        // otherwise every later tick would find it set.
        if (!linkLamp()) {
            state_.lampsBusy = false;
            return;
        }
        processingBox();

        // The steps added at the end of the last tick may have left -1 or 4, so the frames are
        // brought back into 0..3 before they are published.
        bounce(state_.lampFrame, state_.lampFrameStep, 0, 3);
        bounce(state_.carFrame, state_.carFrameStep, 0, 3);
        frame_.lampFrame = state_.lampFrame;
        frame_.flagFrame = state_.carFrame;

        positionMarks();
        bookmarkFlags();
        if (parts.map && parts.map->hintPending()) {
            parts.map->revealHint();
            repaint = true;
        }

        // Stepped only after positionMarks has used carFrame and its step, so that the car and the
        // flags show the same phase within a tick.
        state_.lampFrame += state_.lampFrameStep;
        state_.carFrame += state_.carFrameStep;
        figureGlow();
    } catch (...) {
        // A failure among the animations skips the rest of them; the
        // coordinates and the repaint still follow.
    }

    const QString coords = (parts.map ? parts.map->cursorCoordText() : QString());
    // The panel is set only when the text differs from the last one, not ten times a second.
    if (coords != state_.cursorCoordShown) {
        if (parts.window)
            parts.window->setCoordPanel(coords);
        state_.cursorCoordShown = coords;
    }

    if ((repaint || showsSomething(frame_) || showsSomething(before)) && parts.window)
        parts.window->updateMap();
    state_.lampsBusy = false;
}

void LampTick::globeAndSounds()
{
    // Wait globe.
    if (parts.window && parts.window->globeVisible()) {
        frame_.globeFrame = state_.globeFrame;
        parts.window->updateGlobe();
    }
    // The phase moves on even while the globe is hidden.
    state_.globeFrame = wrap(state_.globeFrame + 1, kGlobeFrames - 1);

    // Alarm sounds every 3 seconds.
    state_.soundTick = wrap(state_.soundTick + 1, kSoundTicks - 1);
    // The counter returns to 0 on every 30th tick, 30 x 100 ms = 3 s, and keeps counting while the
    // sound is off. The alarm and the schedule sound can both start in the same tick.
    if (state_.soundTick == 0 && settings_.soundOn) {
        if (((parts.alarms ? parts.alarms->alarmsUnacked() : int()) > 0 || (parts.halvorn ? parts.halvorn->halvornOpenCount() : int()) > 0) && parts.window)
            parts.window->playSound(kAlarmSound);
        if (parts.schedules && parts.schedules->scheduleAlarm() && parts.window)
            parts.window->playSound(kScheduleSound);
    }
}

void LampTick::processingBox()
{
    // While the box is hidden the earth's phase stands still, and it goes on from there when the
    // box returns.
    frame_.processing = (parts.track && parts.track->processingShown());
    if (frame_.processing) {
        frame_.processingText = (parts.track ? parts.track->processingText() : QString());
        frame_.processingBox = (parts.track ? parts.track->processingBox() : QRect());
        frame_.earthFrame = state_.earthFrame;
        state_.earthFrame = wrap(state_.earthFrame + 1, kEarthFrames - 1);
    }
}

void LampTick::positionMarks()
{
    // Security-program events: markers of the active ones, expiry of the
    // acknowledged ones.
    frame_.halvornMarks.clear();
    const QList<HalvornMark> events = (parts.halvorn ? parts.halvorn->halvornEvents() : QList<HalvornMark>());
    for (const HalvornMark& e : events)
        if (e.active)
            frame_.halvornMarks.append(e.position);
    // Expiry follows the collecting of the markers, so an event that expires now keeps its marker
    // until the next tick.
    expireEvents(events);

    const bool allObjects = settings_.allObjectsMode;
    frame_.checkedMarks.clear();
    frame_.smallMarks = (parts.track ? parts.track->zoom() : int()) <= kSmallMarkZoom;
    if (!allObjects) {
        // Caught here and not in the tick's outer handler, so that a failure in the checked
        // positions does not cost the car, the flags and the glow.
        try {
            frame_.checkedMarks = (parts.track ? parts.track->checkedPositions() : QVector<GeoPoint>());
        } catch (...) {
            // The markers of this tick end at the failure.
        }
    }

    // Car sprite at the newest position.
    frame_.car = false;
    if (!allObjects && !(parts.player && parts.player->playerRunning())) {
        const std::optional<GeoPoint> car = (parts.track ? parts.track->carPosition() : std::optional<GeoPoint>());
        if (car) {
            // Picture set 2 starts at 12: animated at frame 3 the car is picture 15, without
            // animation it stays at 16.
            const int set = kCarPicturesPerSet * (parts.track ? parts.track->carPictureSet() : int());
            frame_.carPosition = *car;
            // Without animation the car blinks: it shows while the frame counts up, 4 ticks, and
            // is left out while it counts down, 4 ticks.
            frame_.car = settings_.carAnimation || state_.carFrameStep > 0;
            frame_.carPicture = set + (settings_.carAnimation ? state_.carFrame : kBlinkCarPicture);
        }
    }
}

void LampTick::bookmarkFlags()
{
    // Cleared before the setting is tested, so that switching the animation off also removes the
    // flags already recorded.
    frame_.flags.clear();
    if (!settings_.bookmarkAnimation)
        return;
    try {
        for (const BookmarkMark& b : (parts.bookmarks ? parts.bookmarks->bookmarks() : QList<BookmarkMark>()))
            if (bookmarkFlagShown(b, settings_.showAllBookmarks, settings_.showSelectedBookmarks))
                frame_.flags.append(b.position);
    } catch (...) {
        // The flags of this tick end at the failure.
    }
}

void LampTick::figureGlow()
{
    // Glow of the selected primitive.
    frame_.figure = false;
    if (const std::optional<LampFigure> figure = (parts.figures ? parts.figures->selectedFigure() : std::optional<LampFigure>())) {
        // The glow moves only while a figure is selected; it is stepped first and then bounced, so
        // the recorded phase always lies in 0..4.
        state_.figureGlow += state_.figureGlowStep;
        bounce(state_.figureGlow, state_.figureGlowStep, 0, 4);
        frame_.figure = true;
        frame_.figureShape = *figure;
        frame_.figureColour = figureGlowColour(state_.figureGlow);
    }
}

void LampTick::blink()
{
    // Eight phases, four ticks for each set, so the colours change every 400 ms.
    const BlinkColours& set = state_.blinkPhase < 4 ? kBlinkSetA : kBlinkSetB;
    if (parts.window && parts.window->allButtonDown())
        parts.window->blinkAllButton(set);
    if (parts.window && parts.window->alarmButtonEnabled()) {
        // With unacknowledged alarms both button states get the same set and the button blinks
        // whether pressed or not; otherwise each state has its fixed colours.
        if (parts.alarms && parts.alarms->alarmsUnacked() > 0)
            parts.window->blinkAlarmButton(set, set);
        else
            parts.window->blinkAlarmButton(kBlinkSetA, kBlinkSetB);
    }
    state_.blinkPhase = wrap(state_.blinkPhase + 1, 7);
}

void LampTick::stopLinkAnimation()
{
    // The count starts afresh so that the next failure blinks for its full time. linkFailed is not
    // touched here: while it is set, the next tick starts blinking again.
    state_.linkBlinkCount = 0;
    state_.linkAnimOn = false;
    const bool shown = frame_.linkPicture != 0;
    frame_.linkPicture = 0;
    if (shown && parts.window)
        parts.window->updateMap();
}

bool LampTick::linkLamp()
{
    if (!link_.linkFailed) {
        frame_.linkPicture = 0;
        return true;
    }
    // The lamp blinks for 150 ticks, 15 s; the tick after that clears the failure itself and ends
    // early.
    if (++state_.linkBlinkCount > kLinkTicks) {
        link_.linkFailed = false;
        state_.linkBlinkCount = 0;
        state_.linkAnimOn = false;
        const bool shown = frame_.linkPicture != 0;
        frame_.linkPicture = 0;
        // The caller returns without reaching its own repaint, so a lamp that was lit has to be
        // wiped from the map here.
        if (shown && parts.window)
            parts.window->updateMap();
        return false;
    }
    state_.linkAnimOn = true;
    // A picture holds until a later phase changes it: 19 in phases 2 and 3, 20 in 6 and 7, none in
    // 0, 1, 4 and 5.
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
    if (!parts.track)
        return;
    const double now = parts.track->nowLocal();
    // Times are day counts, so the hold is converted from seconds: 60 s become about 0.00069 days.
    const double hold = settings_.halvornActiveSeconds * kSecondDays;
    bool changed = false;
    for (const HalvornMark& e : events) {
        if (!e.acknowledged || !e.active)
            continue;
        const double acked = parts.track->toLocal(e.ackTime);
        // The distance counts in either direction, so an acknowledgement time ahead of the local
        // clock is also measured against the hold.
        if (std::fabs(now - acked) <= hold)
            continue;
        // A store that fails leaves the event as it is; the next tick tries again.
        if (parts.halvorn && parts.halvorn->expireHalvornEvent(e.id))
            changed = true;
    }
    // One refresh after the loop serves however many events expired.
    if (changed && parts.window)
        parts.window->refresh_mess_halvorn();
}

}  // namespace corvane
