/*
 * Animates a car along the selection's positions and keeps the time slider that says how far the
 * track has been played. On each timer tick tmPlayerTimer prepares a segment between two
 * neighbouring positions if none is ready, moves the car along it and, at its tick limit, calls
 * setPosition. Moves by hand use setPosition too, and trTimePositionChanged then updates the list
 * row, map point, time and gauges. Positions and records run in opposite directions: position 1 is
 * the oldest, while newer records have smaller indices. Two flags carry state between ticks:
 * playerSegmentReady_ covers seg_ and the sprite, playerBackSaved_ the square under the car.
 */
#include "monitor/track_player.h"

#include "map/map_drawing.h"
#include "monitor/player_sprite.h"
#include "monitor/point_texts.h"
#include "monitor/track_drawing.h"
#include "shell/daycount.h"
#include "shell/language.h"
#include "shell/local_time.h"
#include "shell/numtext.h"
#include "shell/session.h"
#include "shell/settings.h"

#include <QPainter>
#include <QPen>

#include <cmath>
#include <exception>
#include <numbers>

namespace corvane {

namespace {

// Distance from the car's centre to the corner of its square; saving, drawing and restoring must
// share it or the square goes back displaced.
constexpr int kHalf = kPlayerSpriteSize / 2;

}  // namespace

TrackPlayer::TrackPlayer(Selection& selection, Settings& settings, Session& session, QObject* parent)
    : QObject(parent), selection_(selection), settings_(settings), session_(session)
{
    timer_.setObjectName(QStringLiteral("tmPlayer"));
    timer_.setInterval(kTickMs);
    // A tick advances the car by a fixed share of the segment, not by measured time, so late ticks
    // slow the playback.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &TrackPlayer::tmPlayerTimer);
}

const PlayerIndex& TrackPlayer::index()
{
    index_.update(selection_.trackPoints, selection_.generation, settings_.extendedPositions);
    return index_;
}

// Accepts any index: one outside the records, such as -1, gives false.
bool TrackPlayer::positionLike(int record) const
{
    const auto& recs = selection_.trackPoints.records();
    return record >= 0 && size_t(record) < recs.size() && recs[size_t(record)].isPositionLike(settings_.extendedPositions);
}

int TrackPlayer::currentRecord()
{
    return index().recordOfPosition(maximum_, position_);
}

QString TrackPlayer::shownTime(double stored) const
{
    return DateTimeToStr(storedToLocal(stored, session_.tzOffset, settings_.seasonalTime));
}

void TrackPlayer::setTimeText(const QString& text)
{
    timeText_ = text;
    emit timeTextChanged(text);
}

void TrackPlayer::player(bool enable)
{
    enabled_ = enable;
    emit enabledChanged(enable);
}

// Sets the range without running trTimePositionChanged, so the list and map stay as they are. Five
// positions give 1..5 with the bar at 5; one position gives a disabled 1..1.
void TrackPlayer::playerRange(int positions)
{
    stopTimer();
    playerSegmentReady_ = false;
    playerBackSaved_ = false;
    index_.clear();
    if (positions >= 2) {
        maximum_ = positions;
        position_ = positions;
        player(true);
    } else {
        maximum_ = 1;
        position_ = 1;
        player(false);
    }
    emit rangeChanged(maximum_);
    emit positionChanged(position_);
}

bool TrackPlayer::setPosition(int position)
{
    // Refusing the current value also ends the loop when a control answers positionChanged by
    // setting the same value again.
    if (position < minimum() || position > maximum_ || position == position_)
        return false;
    position_ = position;
    emit positionChanged(position_);
    trTimePositionChanged();
    return true;
}

// Unlike stop_player, emits playingChanged only if the timer was running and leaves the saved
// square to the caller.
void TrackPlayer::stopTimer()
{
    if (!timer_.isActive())
        return;
    timer_.stop();
    emit playingChanged(false);
}

// Forgetting the square leaves the car visible where it was last drawn, until the map is redrawn.
void TrackPlayer::stop_player()
{
    timer_.stop();
    playerBackSaved_ = false;
    emit playingChanged(false);
}

void TrackPlayer::mapRedrawn()
{
    playerBackSaved_ = false;
}

void TrackPlayer::trTimePositionChanged()
{
    // A move made from inside this handler, for instance through the list, still stores its
    // position but does not run the steps a second time.
    if (playerPositioned_)
        return;
    playerSegmentReady_ = false;
    const auto& recs = selection_.trackPoints.records();
    const int n = int(recs.size());
    const int listed = index().recordOfPosition(maximum_, position_);
    // The position's record; past the positions the count ends after the
    // oldest record, which then stands for the one after it.
    int r = listed;
    // The list row stays on the entry itself while the coordinates come from the next older
    // record. If there is none, r equals n and the check below ends the handler.
    if (r >= 0 && r < n && !positionLike(r))
        r = r + 1;
    playerPositioned_ = true;
    if (host && listed >= 0 && listed < n)
        host->selectListRow(listed);
    try {
        if (r < 0 || r >= n || !host)
            throw std::out_of_range("no record at the position");
        const TrackPoint& p = recs[size_t(r)];
        qint64 wx = 0, wy = 0;
        bool inside = false;
        if (host->worldPixel(p.lon, p.lat, wx, wy)) {
            const qint64 x = wx - host->originX();
            const qint64 y = wy - host->originY();
            const QImage* picture = host->mapPicture();
            const int w = picture ? picture->width() : 0;
            const int h = picture ? picture->height() : 0;
            // Only a move by the timer can leave the map still, and only if the car is more than
            // 48 pixels from each edge: on a picture 800 wide, x from 49 to 751. Without a picture
            // the width is 0, so the map scrolls.
            inside = 48 < x && x < w - 48 && 48 < y && y < h - 48 && playerAdvancing_;
        }
        if (!inside)
            host->animate_screen(p.lon, p.lat);
        host->setCurrentPoint(p.lon, p.lat);
        setTimeText(shownTime(p.t));
        if (settings_.speedInKmh) {
            // Knots to km/h: a stored 50 gives 92.6, shown as 93.
            selection_.gauges.speed = int(Round(double(p.speed) * 1.852));
            selection_.gauges.speedUnitText = 728;
        } else {
            selection_.gauges.speed = int(Round(double(p.speed) * 1.0));
            selection_.gauges.speedUnitText = 727;
        }
        host->refresh_speedometer();
        host->refresh_fuel_level();
        if (!inside) {
            host->dropHint();
            host->refresh_screen();
        }
    } catch (const std::exception&) {
        // The position does not convert: the handler ends here.
    }
    // Reached after a caught failure too; otherwise the guard at the top would block later moves.
    playerPositioned_ = false;
}

void TrackPlayer::btPlayClick()
{
    if (!timer_.isActive() && selection_.trackPoints.size() >= 2 && position_ < maximum_) {
        // Playing resumes from the bar's position, so a segment paused halfway starts over from
        // its older end.
        playerSegmentReady_ = false;
        playerStepping_ = false;
        timer_.start();
        emit playingChanged(true);
        if (host)
            host->refresh_screen();
        return;
    }
    // A pause keeps the saved background; the first tick after a restart
    // puts it back.
    timer_.stop();
    emit playingChanged(false);
}

void TrackPlayer::putBackground(QImage& picture)
{
    QPainter p(&picture);
    // Source mode replaces the pixels instead of blending, so the car is fully overwritten.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(playerBackX_ - kHalf, playerBackY_ - kHalf, playerBackBitmap_);
}

void TrackPlayer::prepareSegment()
{
    const auto& recs = selection_.trackPoints.records();
    const int n = int(recs.size());
    // The older record is the track bar's; the newer is the nearest newer
    // position.
    const int cur = index().recordOfPosition(maximum_, position_);
    // Searches towards newer records: from record 7, if 6 is not a position and 5 is, the segment
    // runs from 7 to 5. Without a newer position the throw makes the tick stop the player.
    int next = cur - 1;
    while (next >= 0 && !positionLike(next))
        --next;
    if (cur < 0 || cur >= n || next < 0)
        throw std::out_of_range("no segment at the position");
    const TrackPoint& a = recs[size_t(cur)];
    const TrackPoint& b = recs[size_t(next)];
    qint64 fx = 0, fy = 0, tx = 0, ty = 0;
    if (!host->worldPixel(a.lon, a.lat, fx, fy) || !host->worldPixel(b.lon, b.lat, tx, ty))
        throw std::out_of_range("the segment does not convert");
    seg_.from = cur;
    seg_.to = next;
    seg_.length = std::sqrt(double(tx - fx) * double(tx - fx) + double(ty - fy) * double(ty - fy));
    seg_.seconds = timetosec(std::abs(b.t - a.t));
    // Two records at the same second: the segment has no time, so it
    // neither moves nor lasts (it ends on its first tick).
    seg_.pixelStep = seg_.seconds > 0 ? speed_ * (seg_.length / double(seg_.seconds) / 100.0) : 0.0;
    // The newer record's speed, knots to metres per second. It feeds only the running distance;
    // the car's motion comes from pixelStep.
    seg_.speedMs = double(b.speed) * 0.5144444;
    const qint64 ox = host->originX();
    const qint64 oy = host->originY();
    seg_.place(fx, fy, tx, ty, ox, oy);
    // The angle points from the destination back to the start, which is why the tick adds pi
    // before moving the car. The sprite is turned by the same angle, so both uses must change
    // together.
    seg_.theta = std::atan2(double(seg_.fromScreen.y() - seg_.toScreen.y()),
                            double(seg_.fromScreen.x() - seg_.toScreen.x()));
    seg_.last = seg_.fromScreen;
    seg_.car = seg_.fromScreen;
    seg_.ticks = 0;
    seg_.tickLimit = seg_.seconds * 100;
    seg_.travelled = 0;
    seg_.distanceKm = 0;
    // Taken from the exact length, because the ticks overwrite trackLengthKm with a rounded value.
    seg_.baseKm = selection_.trackLengthExact;
    playerBackSaved_ = false;
    playerSprite_ = spriteWithTransparentWhite(turnedCarPicture(host->carPicture(), seg_.theta));
    // Set last, so an exception above leaves the segment unprepared.
    playerSegmentReady_ = true;
}

bool TrackPlayer::followView()
{
    const TrackPoints& pts = selection_.trackPoints;
    if (seg_.from < 0 || seg_.from >= pts.size() || seg_.to < 0 || seg_.to >= pts.size())
        return false;
    qint64 fx = 0, fy = 0, tx = 0, ty = 0;
    if (!host->worldPixel(pts[seg_.from].lon, pts[seg_.from].lat, fx, fy)
        || !host->worldPixel(pts[seg_.to].lon, pts[seg_.to].lat, tx, ty))
        return false;
    const qint64 ox = host->originX();
    const qint64 oy = host->originY();
    if (fx == seg_.fromWorldX && fy == seg_.fromWorldY && tx == seg_.toWorldX && ty == seg_.toWorldY
        && ox == seg_.originX && oy == seg_.originY)
        return false;
    // A new zoom scales the segment: the share travelled stays.
    const double length = std::sqrt(double(tx - fx) * double(tx - fx) + double(ty - fy) * double(ty - fy));
    const double share = seg_.length > 0 ? seg_.travelled / seg_.length : 0.0;
    // The ticks stay as they are, so the segment still lasts as long. If the length doubles from
    // 300 to 600, a step of 0.1 becomes 0.2 and 120 pixels travelled become 240.
    seg_.pixelStep = seg_.length > 0 ? seg_.pixelStep * (length / seg_.length) : seg_.pixelStep;
    seg_.length = length;
    seg_.travelled = share * length;
    seg_.place(fx, fy, tx, ty, ox, oy);
    // The piece played so far was drawn on the old picture: the next tick
    // draws it again from the segment's start.
    seg_.last = seg_.fromScreen;
    return true;
}

void TrackPlayer::tmPlayerTimer()
{
    // Setting a new position can take the map through a scroll and redraw; a tick arriving
    // meanwhile must not start on a half-changed segment.
    if (session_.closing || playerStepping_ || !host)
        return;
    QImage* picture = host->mapPicture();
    if (!picture || picture->isNull())
        return;
    try {
        // The square saved under the car belongs to the view it was taken
        // in; a view that has changed since has been drawn anew.
        if (playerSegmentReady_ && followView())
            playerBackSaved_ = false;
        if (playerBackSaved_)
            putBackground(*picture);
        if (!playerSegmentReady_) {
            try {
                prepareSegment();
            } catch (const std::exception&) {
                stop_player();
                return;
            }
        }
        seg_.ticks += speed_;
        // Speed 2 at 25 m/s adds 0.0005 km a tick.
        seg_.distanceKm += speed_ * seg_.speedMs * (kTickMs / 1000.0) / 1000.0;
        seg_.travelled += seg_.pixelStep;
        const double back = seg_.theta + std::numbers::pi;
        // Computed from the segment's start each time, so rounding to whole pixels does not add
        // up.
        seg_.car = QPoint(int(Round(std::cos(back) * seg_.travelled) + seg_.fromScreen.x()),
                          int(Round(std::sin(back) * seg_.travelled) + seg_.fromScreen.y()));
        {
            QPainter p(picture);
            if (!settings_.wholeRoute) {
                QPen pen(trackColour(settings_.trackColorOnline, settings_.trackAlpha));
                pen.setWidth(settings_.trackWidth);
                pen.setStyle(calc_dash(settings_.trackStyleOnline));
                p.setRenderHint(QPainter::Antialiasing, true);
                p.setPen(pen);
                p.drawLine(seg_.last, seg_.car);
                seg_.last = seg_.car;
            }
            // The order matters: the played piece is drawn before the copy, so it survives when
            // the square is put back, and the car after it, so it does not.
            playerBackBitmap_ = picture->copy(seg_.car.x() - kHalf, seg_.car.y() - kHalf, kPlayerSpriteSize,
                                              kPlayerSpriteSize);
            playerBackX_ = seg_.car.x();
            playerBackY_ = seg_.car.y();
            playerBackSaved_ = true;
            p.setRenderHint(QPainter::Antialiasing, false);
            p.drawImage(seg_.car.x() - kHalf, seg_.car.y() - kHalf, playerSprite_);
        }
        host->repaintMap();
        const TrackPoints& pts = selection_.trackPoints;
        // Ticks are hundredths of a second of track time: 320 ticks show the older record's time
        // plus 3 seconds.
        if (seg_.from >= 0 && seg_.from < pts.size())
            setTimeText(shownTime(pts[seg_.from].t + SecondToTime(quint32(Round(double(seg_.ticks) / 100.0)))));
        selection_.trackLengthKm = okr2(1, seg_.baseKm + seg_.distanceKm);
        if (seg_.ticks >= seg_.tickLimit) {
            playerSegmentReady_ = false;
            playerStepping_ = true;
            // The car must come off first: a step that stays inside the borders does not redraw
            // the map, and the old car would remain in the picture.
            if (playerBackSaved_)
                putBackground(*picture);
            playerBackSaved_ = false;
            playerAdvancing_ = true;
            setPosition(position_ + 1);
            playerAdvancing_ = false;
            if (!settings_.allObjectsMode) {
                // Asks for the picture again, since the step may have redrawn the map and the
                // earlier pointer may no longer be current.
                if (QImage* now = host->mapPicture(); now && !now->isNull()) {
                    QPainter p(now);
                    host->drawTrack(p, host->originX(), host->originY());
                }
                host->repaintMap();
            }
            playerStepping_ = false;
            if (position_ == maximum_)
                stop_player();
        }
        host->refresh_speedometer();
    } catch (const std::exception&) {
        // Left set, playerStepping_ would make each later tick return at once.
        playerStepping_ = false;
        playerAdvancing_ = false;
    }
}

void TrackPlayer::AdvGlowButton1Click()
{
    playerBackSaved_ = false;
    // Also takes effect at position 1, where setPosition refuses the move: a running player begins
    // the first segment again.
    playerSegmentReady_ = false;
    setPosition(minimum());
}

void TrackPlayer::AdvGlowButton2Click()
{
    playerBackSaved_ = false;
    playerSegmentReady_ = false;
    setPosition(position_ - 1);
}

void TrackPlayer::AdvGlowButton5Click()
{
    playerBackSaved_ = false;
    playerSegmentReady_ = false;
    // Stops before the move that reaches the newest position, as there is no segment after it.
    if (position_ + 1 == maximum_)
        stop_player();
    setPosition(position_ + 1);
}

void TrackPlayer::AdvGlowButton6Click()
{
    stop_player();
    setPosition(maximum_);
}

void TrackPlayer::btBackActClick(int tag)
{
    playerBackSaved_ = false;
    playerSegmentReady_ = false;
    const int step = tag == 1 ? -1 : 1;
    const auto& recs = selection_.trackPoints.records();
    const PlayerIndex& ix = index();
    const auto isEvent = [&](qint64 k) {
        const int r = ix.eventRecord(k);
        return r >= 0 && size_t(r) < recs.size() && isPlayerEventPoint(recs[size_t(r)]);
    };
    qint64 n = qint64(position_) + step;
    // Events are looked up by distance from the newest position: with maximum 10 and position 7, a
    // forward search starts at n = 8, distance 2. Leaving the range restores the current position,
    // and setPosition then does nothing.
    while (!isEvent(qint64(maximum_) - n)) {
        n += step;
        if (n < 1 || n > maximum_) {
            n = position_;
            break;
        }
    }
    setPosition(int(n));
}

// Drops no segment itself: a move that succeeds does so in trTimePositionChanged, and a click at
// position 1 leaves the running one alone.
void TrackPlayer::btMinusClick()
{
    if (position_ > 1)
        setPosition(position_ - 1);
}

void TrackPlayer::btPlusClick()
{
    if (position_ < maximum_)
        setPosition(position_ + 1);
}

void TrackPlayer::spSpeedChange(int value)
{
    const int v = std::clamp(value, kMinSpeed, kMaxSpeed);
    if (v != speed_) {
        speed_ = v;
        emit speedChanged(v);
    }
    // A prepared segment's pixelStep holds the old speed while its ticks would count at the new
    // one; stopping forces a fresh segment at the next start.
    stop_player();
}

void TrackPlayer::chAllRouteClick(bool checked)
{
    // The tick reads this setting each time, so a running segment starts or stops drawing its
    // played piece at once.
    settings_.wholeRoute = checked;
    if (host) {
        host->save_params();
        host->refresh_screen();
    }
}

}  // namespace corvane
