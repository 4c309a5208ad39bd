// The track player: the record lookup against the literal count, the
// segment arithmetic, the turned car picture, the step and event buttons
// and the strip.
#include "monitor/player_index.h"
#include "monitor/player_sprite.h"
#include "monitor/track_player.h"
#include "monitor/windows/player_bar.h"
#include "shell/session.h"
#include "shell/settings.h"
#include "track_fixture.h"

#include <QApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QSlider>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace corvane {
namespace CORVANE_TU {

using test::PointSpec;

// The lookup as the player's count runs it over the records: the records
// are counted from the newest until the target-th position-like one.
int literalRecord(const TrackPoints& pts, bool extended, qint64 target)
{
    const int n = pts.size();
    qint64 count = 0;
    int i = 0;
    // A target of 0 stops the loop before it starts, so the result is -1; a target above the count
    // runs i up to n and gives the last record, n - 1. With codes 255, 121, 255 and target 2 the
    // loop ends at i = 3 and returns record 2.
    while (count != target && i < n) {
        if (pts[i].isPositionLike(extended))
            ++count;
        ++i;
    }
    return i - 1;
}

TEST(PlayerIndex, AgreesWithTheLiteralCountOverMixedSequences)
{
    // 255 fills three of the eight places, so positions are frequent; 253 and 254 count as
    // positions just in the extended mode, and 121 is a message the count has to pass over.
    const int codes[] = {255, 255, 253, 254, 100, 121, 255, 106};
    // The fixed seed gives the same sequences on each run, so a failure can be repeated from the
    // round number it prints.
    QRandomGenerator rng(42);
    for (int round = 0; round < 200; ++round) {
        // bounded() excludes its upper end: a sequence has 0 to 11 records, and an empty track can
        // be among them.
        const int n = int(rng.bounded(0, 12));
        std::vector<PointSpec> specs;
        for (int i = 0; i < n; ++i)
            specs.push_back(PointSpec{.sec = 1000 - i * 10, .code = codes[rng.bounded(8)]});
        const TrackPoints pts = test::makePoints(specs);
        for (bool extended : {false, true}) {
            PlayerIndex ix;
            ix.update(pts, quint64(round), extended);
            // The targets run from 0, before the first position, to two past the last one, because
            // the index must return the loop's edge values too: -1 for 0 and the last record
            // beyond the count.
            for (qint64 target = 0; target <= ix.positions() + 2; ++target)
                ASSERT_EQ(ix.recordOfTarget(target), literalRecord(pts, extended, target))
                    << "round " << round << " target " << target << " extended " << extended;
        }
    }
}

TEST(PlayerIndex, TheOldestPositionIsPositionOne)
{
    // Newest first: positions at records 0, 2 and 3 (the oldest).
    const TrackPoints pts = test::makePoints(
        {{.sec = 30, .code = 255}, {.sec = 25, .code = 121}, {.sec = 20, .code = 255}, {.sec = 10, .code = 255}});
    PlayerIndex ix;
    ix.update(pts, 1, true);
    ASSERT_EQ(ix.positions(), 3);
    // Position v of a maximum m is the (m - v + 1)-th position counted from the newest. Position 3
    // is met first, at record 0; position 2 is met second, at record 2, because the message at
    // record 1 does not count.
    EXPECT_EQ(ix.recordOfPosition(3, 3), 0);
    EXPECT_EQ(ix.recordOfPosition(3, 2), 2);
    EXPECT_EQ(ix.recordOfPosition(3, 1), 3);
}

TEST(PlayerIndex, ExtendedPositionsCountStopsAndParkings)
{
    const TrackPoints pts = test::makePoints({{.sec = 30, .code = 255}, {.sec = 20, .code = 253}, {.sec = 10, .code = 254}});
    PlayerIndex ix;
    ix.update(pts, 1, false);
    EXPECT_EQ(ix.positions(), 1);
    // The records and the second argument are the same as in the first update, so the changed mode
    // alone must make the index count again, from 1 to 3.
    ix.update(pts, 1, true);
    EXPECT_EQ(ix.positions(), 3);
    EXPECT_EQ(ix.recordOfPosition(3, 1), 2);
}

// A map picture 600 x 400 at origin (0, 0); a place's world pixel is
// (lon x 100, lat x 100).
class FakePlayerHost : public PlayerHost {
public:
    // The car's body is a 28 x 12 red rectangle around the centre of a white 48 x 48 square, so
    // body, margin and grey map can be told apart by colour.
    FakePlayerHost() : picture(600, 400, QImage::Format_RGB32)
    {
        picture.fill(QColor(0x80, 0x80, 0x80));
        car = QImage(48, 48, QImage::Format_RGB32);
        car.fill(Qt::white);
        QPainter p(&car);
        p.fillRect(10, 18, 28, 12, Qt::red);  // a car pointing right
    }
    QImage picture;
    QImage car;
    // The counters record calls without carrying them out. A counted redraw leaves the picture's
    // pixels alone, so what the player painted can still be examined.
    int redraws = 0;
    int animations = 0;
    int speedometers = 0;
    int fuel = 0;
    int tracks = 0;
    int saves = 0;
    int repaints = 0;
    int hintDrops = 0;
    std::vector<int> listRows;
    double curLon = 0;
    double curLat = 0;

    QImage* mapPicture() override { return &picture; }
    qint64 originX() override { return 0; }
    qint64 originY() override { return 0; }
    bool worldPixel(double lon, double lat, qint64& x, qint64& y) override
    {
        // Rounding instead of truncating keeps a product that falls just under a whole number on
        // the intended pixel.
        x = qint64(std::llround(lon * 100));
        y = qint64(std::llround(lat * 100));
        return true;
    }
    void animate_screen(double, double) override { ++animations; }
    void setCurrentPoint(double lon, double lat) override
    {
        curLon = lon;
        curLat = lat;
    }
    void refresh_screen() override { ++redraws; }
    void repaintMap() override { ++repaints; }
    void dropHint() override { ++hintDrops; }
    void selectListRow(int row) override { listRows.push_back(row); }
    void refresh_speedometer() override { ++speedometers; }
    void refresh_fuel_level() override { ++fuel; }
    void drawTrack(QPainter&, qint64, qint64) override { ++tracks; }
    QImage carPicture() override { return car; }
    void save_params() override { ++saves; }
};

class TrackPlayerTest : public ::testing::Test {
protected:
    // Replaces the track and gives the player its new range. Positions are counted with the
    // current settings.extendedPositions, so a test that changes this flag has to do it before the
    // call. With three positions the player then stands at 3, the newest.
    void load(const std::vector<PointSpec>& specs)
    {
        selection.clear();
        selection.trackPoints = test::makePoints(specs);
        selection.changed();
        int positions = 0;
        for (const TrackPoint& p : selection.trackPoints.records())
            if (p.isPositionLike(settings.extendedPositions))
                ++positions;
        player.playerRange(positions);
    }
    // Ticks until the position moves or `limit` ticks ran; the ticks run.
    int ticksToNextPosition(int limit = 100000)
    {
        const int from = player.position();
        for (int i = 1; i <= limit; ++i) {
            player.tmPlayerTimer();
            if (player.position() != from)
                return i;
        }
        // The limit ran out with the position unmoved; a stuck player fails the comparison instead
        // of hanging the test.
        return -1;
    }

    Settings settings;
    Session session;
    Selection selection;
    FakePlayerHost host;
    // Declared after the objects it is constructed from, since members are built in declaration
    // order and destroyed in reverse.
    TrackPlayer player{selection, settings, session};

    void SetUp() override
    {
        player.host = &host;
        settings.trackColorOnline = 0x0000FF;  // red in a TColor
        settings.trackWidth = 3;
    }
};

// Newest first: a 30 s leg from (1, 2) to (4, 2) in pixels (100, 200) ->
// (400, 200), then older legs.
std::vector<PointSpec> threeLegs()
{
    // Positions count from the oldest: the record at 10 s is position 1, at 30 s position 2, at 60
    // s position 3. Playing from position 2 therefore runs the 30 s leg.
    return {{.sec = 60, .lat = 2.0, .lon = 4.0, .speed = 20},
            {.sec = 30, .lat = 2.0, .lon = 1.0, .speed = 10},
            {.sec = 10, .lat = 1.0, .lon = 1.0, .speed = 5}};
}

TEST_F(TrackPlayerTest, ASegmentOfThirtySecondsAtSpeedTenTakesThreeHundredTicks)
{
    load(threeLegs());
    // The factor is set before play because changing it stops playback.
    player.spSpeedChange(10);
    ASSERT_TRUE(player.setPosition(2));
    player.btPlayClick();
    ASSERT_TRUE(player.playing());
    // At factor 10 a tick covers 10 x 10 ms = 0.1 s of track time, so 30 s take 300 ticks.
    EXPECT_EQ(ticksToNextPosition(), 300);
    EXPECT_EQ(player.position(), 3);
    // The newest position cannot be played from: playback ended there.
    EXPECT_FALSE(player.playing());
}

TEST_F(TrackPlayerTest, TheCarGlidesFromTheOlderPointTowardsTheNewerAndThePlayedPieceEndsAtIt)
{
    load(threeLegs());
    player.spSpeedChange(10);
    player.setPosition(2);
    player.btPlayClick();
    // 150 of the leg's 300 ticks is half way: 300 pixels at 1 pixel a tick put the car at x = 100
    // + 150 = 250.
    for (int i = 0; i < 150; ++i)
        player.tmPlayerTimer();
    const TrackPlayer::Segment& s = player.segment();
    EXPECT_EQ(s.fromScreen, QPoint(100, 200));
    EXPECT_EQ(s.toScreen, QPoint(400, 200));
    EXPECT_EQ(s.car, QPoint(250, 200));
    EXPECT_EQ(s.last, s.car);
    // Behind the car the piece is drawn in the online colour; ahead of it
    // the map is as it was.
    EXPECT_EQ(host.picture.pixelColor(150, 200), QColor(255, 0, 0));
    // Both sampled points lie outside the car's square, which reaches 24 pixels to either side of
    // x = 250, so the sprite cannot hide the line or the map.
    EXPECT_EQ(host.picture.pixelColor(350, 200), QColor(0x80, 0x80, 0x80));
    // The car sits on its point: the sprite's red body at the car.
    EXPECT_EQ(host.picture.pixelColor(250, 200), QColor(255, 0, 0));
    // White is transparent: the corner of the car's square shows the map.
    EXPECT_EQ(host.picture.pixelColor(250 - 23, 200 - 23), QColor(0x80, 0x80, 0x80));
    // The time label follows the ticks: 15 s into the segment.
    EXPECT_TRUE(player.timeText().endsWith(QStringLiteral("00:00:45"))) << player.timeText().toStdString();
}

TEST_F(TrackPlayerTest, EachTickPutsBackTheSquareUnderTheCar)
{
    settings.wholeRoute = true;  // no played piece: only the car is drawn
    load(threeLegs());
    player.spSpeedChange(10);
    player.setPosition(2);
    // The copy shares its pixels with the host's picture until the player paints; QImage then
    // separates the two, and this one keeps the old state.
    const QImage before = host.picture;
    player.btPlayClick();
    for (int i = 0; i < 200; ++i)
        player.tmPlayerTimer();
    // Only the square of the car's current place differs.
    const QPoint car = player.segment().car;
    // Every seventh pixel is dense enough to hit a leftover 28 x 12 body. The margin of 24 is half
    // the sprite's side.
    for (int y = 0; y < before.height(); y += 7)
        for (int x = 0; x < before.width(); x += 7)
            if (std::abs(x - car.x()) > 24 || std::abs(y - car.y()) > 24)
                ASSERT_EQ(host.picture.pixel(x, y), before.pixel(x, y)) << x << "," << y;
}

TEST_F(TrackPlayerTest, TheOdometerAddsTheNewerRecordsSpeedDuringASegment)
{
    load(threeLegs());
    // Set after load(), which clears the selection. The segment's distance is added to this exact
    // length, and the result is compared at one decimal: 12.103 becomes 12.1.
    selection.trackLengthExact = 12.0;
    player.spSpeedChange(10);
    player.setPosition(2);
    player.btPlayClick();
    for (int i = 0; i < 100; ++i)
        player.tmPlayerTimer();
    // 20 knots for 100 ticks of 10 x 10 ms: 10 s at 10.289 m/s, 0.103 km.
    EXPECT_DOUBLE_EQ(selection.trackLengthKm, 12.1);
}

TEST_F(TrackPlayerTest, TwoRecordsAtOneSecondEndTheirSegmentOnTheFirstTick)
{
    // Positions 1 and 2 share second 30 but lie 200 pixels apart, which makes a segment of zero
    // duration.
    load({{.sec = 60, .lat = 2.0, .lon = 4.0}, {.sec = 30, .lat = 2.0, .lon = 3.0}, {.sec = 30, .lat = 2.0, .lon = 1.0}});
    player.setPosition(1);
    player.btPlayClick();
    EXPECT_EQ(ticksToNextPosition(5), 1);
    EXPECT_EQ(player.position(), 2);
    // There is no time to divide the 200 pixels by, so the step must be a plain 0 and not an
    // infinite value.
    EXPECT_EQ(player.segment().pixelStep, 0.0);
    // Position 3 is still ahead, so the end of the empty segment must not end the playback.
    EXPECT_TRUE(player.playing());
}

TEST_F(TrackPlayerTest, PlayAtTheMaximumDoesNothing)
{
    load(threeLegs());
    ASSERT_EQ(player.position(), 3);
    player.btPlayClick();
    EXPECT_FALSE(player.playing());
    EXPECT_EQ(host.redraws, 0);
}

TEST_F(TrackPlayerTest, AMoveByHandRedrawsTheMapEvenWithThePointOnScreen)
{
    load(threeLegs());
    ASSERT_TRUE(player.setPosition(2));
    EXPECT_EQ(host.redraws, 1);
    EXPECT_EQ(host.curLon, 1.0);
    EXPECT_EQ(host.curLat, 2.0);
    // The row is the zero-based record index, not the position: position 2 of 3 is record 1.
    EXPECT_EQ(host.listRows, std::vector<int>{1});
    EXPECT_GE(host.speedometers, 1);
    EXPECT_GE(host.fuel, 1);
}

TEST_F(TrackPlayerTest, AValueOutsideTheRangeOrTheCurrentOneChangesNothing)
{
    load(threeLegs());
    // 0 and -1 lie below the range 1..3, 4 lies above it, and 3 is where load() left the player.
    for (int v : {0, 4, 3, -1}) {
        EXPECT_FALSE(player.setPosition(v)) << v;
        EXPECT_EQ(player.position(), 3);
    }
    EXPECT_EQ(host.redraws, 0);
    EXPECT_TRUE(host.listRows.empty());
}

TEST_F(TrackPlayerTest, ThePositionSetsTheGaugesSpeedInTheChosenUnit)
{
    load(threeLegs());
    settings.speedInKmh = true;
    player.setPosition(2);  // 10 knots
    // 10 knots x 1.852 = 18.52 km/h, rounded to 19.
    EXPECT_EQ(selection.gauges.speed, 19);
    settings.speedInKmh = false;
    // The gauge is filled in by a move, so the changed unit is checked after another one.
    player.setPosition(1);  // 5 knots
    EXPECT_EQ(selection.gauges.speed, 5);
}

TEST_F(TrackPlayerTest, StepForwardOntoTheLastPositionStopsThePlayer)
{
    load(threeLegs());
    player.setPosition(1);
    player.btPlayClick();
    player.tmPlayerTimer();
    ASSERT_TRUE(player.playing());
    player.AdvGlowButton5Click();
    // Position 2 still has a newer one after it, so playback goes on; the next step lands on the
    // maximum, where it has to end.
    EXPECT_EQ(player.position(), 2);
    EXPECT_TRUE(player.playing());
    player.AdvGlowButton5Click();
    EXPECT_EQ(player.position(), 3);
    EXPECT_FALSE(player.playing());
    EXPECT_FALSE(player.backSaved());
}

TEST_F(TrackPlayerTest, StepButtonsAndTheirBounds)
{
    load(threeLegs());
    player.AdvGlowButton1Click();
    EXPECT_EQ(player.position(), 1);
    player.AdvGlowButton2Click();
    EXPECT_EQ(player.position(), 1);
    player.btPlusClick();
    EXPECT_EQ(player.position(), 2);
    player.btMinusClick();
    // The call before went from 2 to 1; this one meets the lower bound and is ignored.
    player.btMinusClick();
    EXPECT_EQ(player.position(), 1);
    player.AdvGlowButton6Click();
    EXPECT_EQ(player.position(), 3);
    player.btPlusClick();
    EXPECT_EQ(player.position(), 3);
}

// Newest first; the event count runs over codes 253..255.
std::vector<PointSpec> eventTrack(bool withEvents)
{
    std::vector<PointSpec> specs;
    // Record i is position 6 - i: the newest, at 600 s, is position 6 and the oldest, at 300 s, is
    // position 1.
    for (int i = 0; i < 6; ++i)
        specs.push_back(PointSpec{.sec = 600 - i * 60, .lat = 2.0, .lon = 1.0 + i * 0.1});
    if (withEvents)
        specs[2].code = 253;  // a stop: position 4 of 6
    return specs;
}

TEST_F(TrackPlayerTest, EventNavigationFindsTheStopForwardAndBackward)
{
    load(eventTrack(true));
    // The stop must count as a position here; otherwise the maximum would be 5 and the position
    // numbers below would shift.
    ASSERT_EQ(player.maximum(), 6);
    player.setPosition(1);
    // The argument is the direction: 2 searches towards newer positions, 1 towards older ones.
    player.btBackActClick(2);
    EXPECT_EQ(player.position(), 4);
    player.setPosition(6);
    player.btBackActClick(1);
    EXPECT_EQ(player.position(), 4);
    // From the stop itself there is none further back.
    player.btBackActClick(1);
    EXPECT_EQ(player.position(), 4);
}

TEST_F(TrackPlayerTest, EventNavigationWithoutEventPointsLeavesThePosition)
{
    load(eventTrack(false));
    player.setPosition(3);
    // Taken after setPosition(), whose own redraw must not be charged to the searches.
    const int redraws = host.redraws;
    player.btBackActClick(2);
    EXPECT_EQ(player.position(), 3);
    player.btBackActClick(1);
    EXPECT_EQ(player.position(), 3);
    EXPECT_EQ(host.redraws, redraws);
}

TEST_F(TrackPlayerTest, ANamedPositionIsAnEventPoint)
{
    std::vector<PointSpec> specs = eventTrack(false);
    load(specs);
    // The record keeps its position code, so the name flag alone has to make it an event.
    selection.trackPoints[4].named = 1;  // position 2
    player.setPosition(5);
    player.btBackActClick(1);
    EXPECT_EQ(player.position(), 2);
}

TEST_F(TrackPlayerTest, ASelectionWithoutTwoPositionsLeavesThePlayerStopped)
{
    // The message does not count, and a single position has no second one to form a segment with.
    load({{.sec = 60, .code = 121}, {.sec = 30, .code = 255}});
    EXPECT_FALSE(player.enabled());
    EXPECT_EQ(player.maximum(), 1);
    EXPECT_EQ(player.position(), 1);
    player.btPlayClick();
    EXPECT_FALSE(player.playing());
    player.tmPlayerTimer();
    EXPECT_FALSE(player.playing());
    load({});
    player.btBackActClick(2);
    player.tmPlayerTimer();
    EXPECT_FALSE(player.playing());
}

TEST_F(TrackPlayerTest, ATickWithNoNewerPositionStopsThePlayer)
{
    // Positions 1..2 but the newest record is a message: the segment from
    // the newest position has no newer one.
    load(threeLegs());
    player.setPosition(2);
    player.btPlayClick();
    // The record changes after play has begun and without a new load(), so the tick itself has to
    // notice.
    selection.trackPoints[0].message = 121;  // the newer position vanished
    player.tmPlayerTimer();
    EXPECT_FALSE(player.playing());
}

TEST_F(TrackPlayerTest, TheSpeedFactorStopsThePlayer)
{
    load(threeLegs());
    player.setPosition(1);
    player.btPlayClick();
    // The factor sets how many ticks a leg takes: 30 s are 300 ticks at 10 but 600 at 5.
    player.spSpeedChange(5);
    EXPECT_FALSE(player.playing());
    EXPECT_EQ(player.speed(), 5);
}

TEST_F(TrackPlayerTest, WholeRouteIsStoredAndRedraws)
{
    load(threeLegs());
    player.chAllRouteClick(true);
    EXPECT_TRUE(settings.wholeRoute);
    EXPECT_EQ(host.saves, 1);
    EXPECT_EQ(host.redraws, 1);
}

// The car picture: a body pointing right with a mark at its front.
QImage frontMarkedCar()
{
    QImage car(48, 48, QImage::Format_RGB32);
    car.fill(Qt::white);
    for (int x = 14; x < 34; ++x)
        car.setPixel(x, 24, qRgb(0, 0, 255));
    car.setPixel(34, 24, qRgb(255, 0, 0));  // the front, 10 right of the centre
    return car;
}

TEST(PlayerSprite, ARightwardSegmentLeavesThePictureUnturned)
{
    const QImage car = frontMarkedCar();
    // From (100, 200) to (400, 200): theta = ArcTan2(0, -300) = pi.
    const double theta = std::atan2(0.0, -300.0);
    // The angle is taken from the newer point back to the older one, so a drive to the right is
    // pi, not 0, and must return the picture unchanged.
    EXPECT_EQ(turnedCarPicture(car, theta), car);
}

TEST(PlayerSprite, ADownwardSegmentTurnsThePictureAQuarter)
{
    const QImage car = frontMarkedCar();
    // From (100, 100) to (100, 300): the front turns to below the centre.
    const QImage turned = turnedCarPicture(car, std::atan2(-200.0, 0.0));
    // A quarter turn about the centre (24, 24) carries the front from 10 right of it to 10 below,
    // and the blue rear end from (14, 24) to (24, 14).
    EXPECT_EQ(turned.pixel(24, 34), qRgb(255, 0, 0));
    EXPECT_EQ(turned.pixel(24, 14), qRgb(0, 0, 255));
    // The front's former place is filled with white, which the sprite step then makes transparent.
    EXPECT_EQ(turned.pixel(34, 24), qRgb(255, 255, 255));
}

TEST(PlayerSprite, WhiteIsTransparent)
{
    // An angle of pi leaves the picture unturned, so the front mark is still at (34, 24).
    const QImage sprite = spriteWithTransparentWhite(turnedCarPicture(frontMarkedCar(), std::numbers::pi));
    EXPECT_EQ(qAlpha(sprite.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(sprite.pixel(34, 24)), 255);
}

TEST_F(TrackPlayerTest, TheStripFollowsThePlayer)
{
    load(threeLegs());
    PlayerBar bar(player, false);
    EXPECT_EQ(bar.trTime->maximum(), 3);
    EXPECT_EQ(bar.trTime->value(), 3);
    // Play at the maximum: image 4 stays.
    bar.btPlay->click();
    EXPECT_EQ(bar.playImage(), PlayerBar::kPlayImage);
    bar.trTime->setValue(1);
    EXPECT_EQ(player.position(), 1);
    // One redraw for one slider move: the player's report back to the slider must not set off a
    // second move.
    EXPECT_EQ(host.redraws, 1);
    bar.btPlay->click();
    EXPECT_EQ(bar.playImage(), PlayerBar::kPauseImage);
    bar.btPlay->click();
    EXPECT_EQ(bar.playImage(), PlayerBar::kPlayImage);
    // The opposite direction: the player moves by its own button and the slider has to follow.
    player.AdvGlowButton6Click();
    EXPECT_EQ(bar.trTime->value(), 3);
    load({{.sec = 1}});
    EXPECT_FALSE(bar.btPlay->isEnabled());
    // The bar is never shown, so isVisible() would be false in either case; isVisibleTo() tells
    // whether the slider itself was hidden.
    EXPECT_FALSE(bar.trTime->isVisibleTo(&bar));
}

}  // namespace
}  // namespace corvane
