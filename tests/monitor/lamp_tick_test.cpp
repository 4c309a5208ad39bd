// The lamp tick: it changes its state and asks for repaints only. Frame
// sequences of the markers, the car sprite and the glow, the blink colour
// sets, the link-failure lamp, the sounds (a silent sink records them), the
// expiry of acknowledged security-program events and the bookmark filter.
#include "monitor/lamp_tick.h"

#include "shell/session.h"
#include "monitor/windows/lamp_globe.h"
#include "monitor/windows/lamp_overlay.h"
#include "monitor/windows/lamp_pictures.h"
#include "monitor/windows/lamp_sounds.h"
#include "monitor/windows/lamp_wiring.h"
#include "shell/app.h"
#include "shell/drawing.h"
#include "shell/windows/status_panels.h"
#include "shell/windows/tform1.h"
#include "shell/settings.h"
#include "tests/support/fake_lamps.h"
#include "tests/support/main_window_controls.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtEndian>
#include <stdexcept>

#include <gtest/gtest.h>

namespace corvane {
using test::ui;
namespace CORVANE_TU {

// Drives a LampTick by hand: no timer runs, and each call of tmLampsTimer stands for one tick.
// What the tick reads comes from the functions in fake.inputs, which a test may replace at any
// point, and what it asks for is recorded by the actions set in SetUp. A test therefore sets
// inputs, runs ticks, then compares the recorded lists and counters with tick.frame() and
// tick.state().
class LampTickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        session.busy = false;
        fake.attach(tick);
        test::LampActionCalls& a = fake.actions;
        a.playSound = [this](int s) { sounds.push_back(s); };
        a.updateMap = [this] { ++mapUpdates; };
        a.updateGlobe = [this] { ++globeUpdates; };
        a.blinkAllButton = [this](const BlinkColours& c) { allColours.push_back(c); };
        a.blinkAlarmButton = [this](const BlinkColours& checked, const BlinkColours& normal) {
            alarmColours.push_back({checked, normal});
        };
        a.setCoordPanel = [this](const QString& t) { coordTexts.push_back(t); };
        // Records the request before answering, so a refused store still leaves its id in the
        // list. The answer is storeWorks, which lets a test make the store fail.
        a.expireHalvornEvent = [this](qint32 id) {
            expired.push_back(id);
            return storeWorks;
        };
        a.refresh_mess_halvorn = [this] { ++eventReloads; };
    }

    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            tick.tmLampsTimer();
    }

    Settings settings;
    Session session;
    LinkState link;
    test::FakeLamps fake;
    // Members are built in the order they are declared, so tick has to stay below settings,
    // session and link, which its constructor receives. Tests change those three later and the
    // tick sees the change.
    LampTick tick{settings, session, link};
    std::vector<int> sounds;
    int mapUpdates = 0;
    int globeUpdates = 0;
    std::vector<BlinkColours> allColours;
    std::vector<std::pair<BlinkColours, BlinkColours>> alarmColours;
    std::vector<QString> coordTexts;
    std::vector<qint32> expired;
    bool storeWorks = true;
    int eventReloads = 0;
};

TEST_F(LampTickTest, TheMarkerFramePingPongsAndEveryTickAsksForARepaintOnly)
{
    fake.inputs.checkedPositions = [] { return QVector<GeoPoint>{{37.6, 55.7}}; };
    fake.inputs.zoom = [] { return 16; };
    std::vector<int> frames;
    for (int i = 0; i < 10; ++i) {
        tick.tmLampsTimer();
        frames.push_back(tick.frame().lampFrame);
    }
    // Both ends of the run are held for two ticks, so the cycle is 0, 1, 2, 3, 3, 2, 1, 0 and
    // repeats every eight ticks.
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3, 3, 2, 1, 0, 0, 1}));
    EXPECT_EQ(mapUpdates, 10);
    EXPECT_FALSE(tick.frame().smallMarks);
    ASSERT_EQ(tick.frame().checkedMarks.size(), 1);
    EXPECT_FALSE(tick.state().lampsBusy);

    // Nothing to show: no repaint after the markers are gone once.
    fake.inputs.checkedPositions = nullptr;
    // The count restarts here so that it holds only the repaints after the positions are gone. The
    // first of the five ticks asks for one, which wipes the old markers, and the other four ask
    // for none.
    mapUpdates = 0;
    ticks(5);
    EXPECT_EQ(mapUpdates, 1);
}

TEST_F(LampTickTest, TheSelectedPrimitiveGlowsThroughItsFivePhases)
{
    // From phase 1 to phase 4 the lowest byte falls by 0x40 a step (C1, 81, 41, 01) while the two
    // middle bytes rise by 0x40. Phase 0 does not follow that series, so it can't be derived from
    // its neighbours.
    const quint32 expected[] = {0xFEFEFF01, 0xFF3F3EC1, 0xFF7F7E81, 0xFFBFBE41, 0xFFFFFE01};
    for (int phase = 0; phase < 5; ++phase)
        EXPECT_EQ(figureGlowColour(phase), expected[phase]) << phase;

    fake.inputs.selectedFigure = [] {
        return std::optional<LampFigure>(LampFigure{2, {{1, 2}, {3, 4}}});
    };
    std::vector<quint32> colours;
    for (int i = 0; i < 11; ++i) {
        tick.tmLampsTimer();
        ASSERT_TRUE(tick.frame().figure);
        colours.push_back(tick.frame().figureColour);
    }
    // The first tick already shows phase 1, unlike the marker frames, which start at 0. Both ends
    // are held for two ticks, so the cycle takes ten ticks and the eleventh is phase 1 again.
    const std::vector<int> phases{1, 2, 3, 4, 4, 3, 2, 1, 0, 0, 1};
    for (size_t i = 0; i < phases.size(); ++i)
        EXPECT_EQ(colours[i], expected[phases[i]]) << i;
}

TEST_F(LampTickTest, ButtonsBlinkFourTicksInEachColourSet)
{
    fake.inputs.allButtonDown = [] { return true; };
    fake.inputs.alarmButtonEnabled = [] { return true; };
    int unacked = 2;
    fake.inputs.alarmsUnacked = [&] { return unacked; };
    // Eight ticks make one full blink cycle: indexes 0 to 3 carry set A and 4 to 7 set B.
    ticks(8);
    for (int i = 0; i < 8; ++i) {
        const BlinkColours& set = i < 4 ? kBlinkSetA : kBlinkSetB;
        EXPECT_EQ(allColours[size_t(i)], set) << i;
        EXPECT_EQ(alarmColours[size_t(i)].first, set) << i;
        EXPECT_EQ(alarmColours[size_t(i)].second, set) << i;
    }
    // Without unacknowledged alarms the alarm button keeps A checked, B normal.
    unacked = 0;
    // Drops the colours of the blinking run, so the loop below sees only ticks without
    // unacknowledged alarms. Eight more ticks span both halves of the cycle, so a button that
    // still alternated would be caught.
    alarmColours.clear();
    ticks(8);
    for (const auto& [checked, normal] : alarmColours) {
        EXPECT_EQ(checked, kBlinkSetA);
        EXPECT_EQ(normal, kBlinkSetB);
    }
}

TEST_F(LampTickTest, AlarmSoundsEveryThirtiethTickAndNotWhenSoundIsOff)
{
    int unacked = 1;
    bool scheduleAlarm = true;
    fake.inputs.alarmsUnacked = [&] { return unacked; };
    fake.inputs.scheduleAlarm = [&] { return scheduleAlarm; };
    fake.inputs.alarmButtonEnabled = [] { return true; };
    // Tick 29 is the last silent one. Tick 30 plays sound 1 for the unacknowledged alarm and sound
    // 2 for the schedule alarm, and the count then starts again, so 30 more ticks add two more
    // entries.
    ticks(29);
    EXPECT_TRUE(sounds.empty());
    ticks(1);
    EXPECT_EQ(sounds, (std::vector<int>{1, 2}));
    ticks(30);
    EXPECT_EQ(sounds.size(), 4u);

    // A security-program event alone also sounds.
    unacked = 0;
    scheduleAlarm = false;
    fake.inputs.halvornOpenCount = [] { return 1; };
    sounds.clear();
    ticks(30);
    EXPECT_EQ(sounds, std::vector<int>{1});

    // The setting is read while ticking, so it takes effect without a reset. Sixty ticks pass two
    // moments at which a sound would be due.
    settings.soundOn = false;
    unacked = 3;
    sounds.clear();
    alarmColours.clear();
    ticks(60);
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(alarmColours.size(), 60u);  // the button still blinks
}

TEST_F(LampTickTest, TheLinkLampAlternatesForFifteenSecondsThenGoesOut)
{
    link.linkFailed = true;
    std::vector<int> pictures;
    for (int i = 0; i < 16; ++i) {
        tick.tmLampsTimer();
        pictures.push_back(tick.frame().linkPicture);
    }
    // One cycle is eight ticks: dark, 19 twice, dark twice, 20 twice, dark. The second half of the
    // list repeats it.
    EXPECT_EQ(pictures, (std::vector<int>{0, 19, 19, 0, 0, 20, 20, 0, 0, 19, 19, 0, 0, 20, 20, 0}));
    // Sixteen ticks are already spent, so this reaches tick 150, which is 15 seconds at 100 ms a
    // tick. The lamp is still on there; the tick after it clears link.linkFailed itself and sets
    // the count back to 0.
    ticks(150 - 16);
    EXPECT_TRUE(link.linkFailed);
    EXPECT_EQ(tick.state().linkBlinkCount, 150);
    tick.tmLampsTimer();
    EXPECT_FALSE(link.linkFailed);
    EXPECT_EQ(tick.state().linkBlinkCount, 0);
    EXPECT_EQ(tick.frame().linkPicture, 0);
    EXPECT_FALSE(tick.state().lampsBusy);
}

TEST_F(LampTickTest, AConnectionStopsTheLinkLampAtOnceAndRedrawsTheMapOnlyWhenItWasShown)
{
    link.linkFailed = true;
    ticks(2);  // phase 2: picture 19
    ASSERT_EQ(tick.frame().linkPicture, 19);
    // The flag is cleared by hand, as a connection would do, and stopLinkAnimation is then called
    // without another tick. Picture 19 was on the map, so one repaint is needed to remove it; the
    // second call finds no picture and asks for nothing.
    link.linkFailed = false;
    mapUpdates = 0;
    tick.stopLinkAnimation();
    EXPECT_EQ(tick.frame().linkPicture, 0);
    EXPECT_FALSE(tick.state().linkAnimOn);
    EXPECT_EQ(tick.state().linkBlinkCount, 0);
    EXPECT_EQ(mapUpdates, 1);
    tick.stopLinkAnimation();  // nothing shown: no redraw
    EXPECT_EQ(mapUpdates, 1);
}

TEST_F(LampTickTest, TheCarSpriteAnimatesOrBlinksAndHidesWhileThePlayerRuns)
{
    bool player = false;
    fake.inputs.carPosition = [] { return std::optional<GeoPoint>(GeoPoint{30, 60}); };
    fake.inputs.carPictureSet = [] { return 2; };
    fake.inputs.playerRunning = [&] { return player; };

    std::vector<int> animated;
    for (int i = 0; i < 8; ++i) {
        tick.tmLampsTimer();
        ASSERT_TRUE(tick.frame().car);
        animated.push_back(tick.frame().carPicture);
    }
    // Picture set 2 uses 12 to 15 for the moving car, run forwards and back with each end held for
    // two ticks. With the animation off, the same set shows the single picture 16.
    EXPECT_EQ(animated, (std::vector<int>{12, 13, 14, 15, 15, 14, 13, 12}));

    // Puts the counters back to their start, so the blinking below begins with its four visible
    // ticks whatever the animated run left behind.
    tick.reset();
    settings.carAnimation = false;
    std::vector<bool> shown;
    for (int i = 0; i < 16; ++i) {
        tick.tmLampsTimer();
        shown.push_back(tick.frame().car);
        if (tick.frame().car)
            EXPECT_EQ(tick.frame().carPicture, 16);
    }
    const std::vector<bool> fourOnFourOff{true, true, true, true, false, false, false, false};
    EXPECT_EQ(std::vector<bool>(shown.begin(), shown.begin() + 8), fourOnFourOff);
    EXPECT_EQ(std::vector<bool>(shown.begin() + 8, shown.end()), fourOnFourOff);

    // The sixteen ticks above end on a whole cycle, so the car would be visible on the next one.
    // Its absence therefore comes from the player and not from the blink.
    player = true;
    ticks(1);
    EXPECT_FALSE(tick.frame().car);

    player = false;
    settings.allObjectsMode = true;
    // A checked position is supplied on purpose: in the all-objects mode both the car and the
    // checked markers have to stay out of the frame, even with data for them.
    fake.inputs.checkedPositions = [] { return QVector<GeoPoint>{{1, 1}}; };
    ticks(1);
    EXPECT_FALSE(tick.frame().car);
    EXPECT_TRUE(tick.frame().checkedMarks.isEmpty());
}

TEST_F(LampTickTest, AnAcknowledgedEventExpiresAfterItsHold)
{
    // Acknowledged at local 10:00:00 (stored one hour earlier); held 600 s.
    const double day = 45000;
    // Times are days with a fraction, so an hour is 1.0 / 24 and a second 1.0 / 86400. The mark
    // stores 09:00:00 and toLocal adds the hour back, so its age has to be measured from 10:00:00
    // local. Comparing the stored value directly would make it an hour too old and expire it in
    // the first tick.
    const double tenOClock = day + 10.0 / 24;
    double now = tenOClock + 599.0 / 86400;
    HalvornMark mark;
    mark.id = 77;
    mark.active = true;
    mark.acknowledged = true;
    mark.ackTime = tenOClock - 1.0 / 24;
    fake.inputs.halvornEvents = [&] { return QList<HalvornMark>{mark}; };
    fake.inputs.nowLocal = [&] { return now; };
    fake.inputs.toLocal = [](double stored) { return stored + 1.0 / 24; };

    ticks(1);
    EXPECT_TRUE(expired.empty());
    EXPECT_EQ(tick.frame().halvornMarks.size(), 1);

    // One second past the hold, against one second short of it before. Neither check sits on the
    // limit itself, where rounding of the fractions could decide the result.
    now = tenOClock + 601.0 / 86400;
    storeWorks = false;
    ticks(1);
    EXPECT_EQ(expired, std::vector<qint32>{77});
    EXPECT_EQ(eventReloads, 0);  // not stored: tried again next tick

    storeWorks = true;
    ticks(1);
    // The id appears twice because the refused attempt was recorded too. Only the attempt that was
    // stored leads to a reload of the events.
    EXPECT_EQ(expired, (std::vector<qint32>{77, 77}));
    EXPECT_EQ(eventReloads, 1);
}

TEST_F(LampTickTest, BookmarkFlags)
{
    // In show-all mode a negative id, a photo mark and certain names hide the flag. A name holding
    // "sg" is not enough for that: "abcdsg12" is hidden, "abcsg" is shown. In show-selected mode
    // the bookmark has to be checked, and with both modes off even a checked one has no flag.
    struct Case {
        qint32 id;
        const char* name;
        bool checked;
        bool photo;
        bool showAll;
        bool showSelected;
        bool flag;
    } cases[] = {
        {5, "Склад", false, false, true, false, true},
        {-3, "Группа", false, false, true, false, false},
        {5, "Склад", false, true, true, false, false},
        {5, "gr_stop", false, false, true, false, false},
        {5, "abcdsg12", false, false, true, false, false},
        {5, "abcsg", false, false, true, false, true},
        {5, "Склад", true, false, false, true, true},
        {5, "Склад", false, false, false, true, false},
        {5, "Склад", true, false, false, false, false},
    };
    for (const Case& c : cases) {
        BookmarkMark m;
        m.id = c.id;
        m.name = QString::fromUtf8(c.name);
        m.checked = c.checked;
        m.photoMark = c.photo;
        EXPECT_EQ(bookmarkFlagShown(m, c.showAll, c.showSelected), c.flag) << c.name << " " << c.id;
    }

    settings.bookmarkAnimation = true;
    fake.inputs.bookmarks = [] {
        BookmarkMark a;
        a.id = 1;
        a.name = QStringLiteral("A");
        BookmarkMark sign;
        sign.id = 2;
        // This name is filtered out as well, so two bookmarks go into the tick and one flag comes
        // out.
        sign.name = QStringLiteral("grsign");
        return QList<BookmarkMark>{a, sign};
    };
    ticks(1);
    EXPECT_EQ(tick.frame().flags.size(), 1);
}

TEST_F(LampTickTest, ABusyOrClosingTickDoesNothingButTheSecurityLamp)
{
    int halvornLamp = 0;
    fake.actions.put_status_halvorn = [&] {
        ++halvornLamp;
        return true;
    };
    // Set by hand to look like a tick that has not finished. The security lamp is still served and
    // the map repainted three times, but the globe does not advance. Closing is stricter: the
    // lamp's count then stays at 3.
    tick.state().lampsBusy = true;
    ticks(3);
    EXPECT_EQ(halvornLamp, 3);
    EXPECT_EQ(tick.state().globeFrame, 0);
    EXPECT_EQ(mapUpdates, 3);

    tick.state().lampsBusy = false;
    session.closing = true;
    ticks(3);
    EXPECT_EQ(halvornLamp, 3);
}

TEST_F(LampTickTest, AFailingAnimationStillUpdatesTheCoordinatesAndFreesTheTick)
{
    // The exception is thrown inside the tick and must not leave it. The tick still has to reach
    // the coordinate text and release lampsBusy, or every later tick would be taken for a nested
    // one.
    fake.inputs.halvornEvents = []() -> QList<HalvornMark> { throw std::runtime_error("lost"); };
    QString coords = QStringLiteral("37.5 55.7");
    fake.inputs.cursorCoordText = [&] { return coords; };
    ticks(2);
    // Two ticks ran but the text is there once, because an unchanged text isn't sent again. The
    // new text below adds the second entry.
    EXPECT_EQ(coordTexts, std::vector<QString>{coords});
    EXPECT_FALSE(tick.state().lampsBusy);
    coords = QStringLiteral("37.6 55.7");
    ticks(1);
    EXPECT_EQ(coordTexts.size(), 2u);
}

TEST_F(LampTickTest, TheGlobeTurnsThroughFiftyFourPictures)
{
    bool visible = true;
    fake.inputs.globeVisible = [&] { return visible; };
    ticks(54);
    // The frame holds the picture just shown, counted from 0: tick 1 shows 0, tick 54 shows 53 and
    // tick 55 wraps round to 0.
    EXPECT_EQ(tick.frame().globeFrame, 53);
    EXPECT_EQ(globeUpdates, 54);
    ticks(1);
    EXPECT_EQ(tick.frame().globeFrame, 0);
    visible = false;
    ticks(3);
    EXPECT_EQ(globeUpdates, 55);
    // The state holds the picture that comes next. After 55 ticks it is 1, and the three hidden
    // ticks move it to 4 although they ask for no globe repaint.
    EXPECT_EQ(tick.state().globeFrame, 4);  // turns on while hidden
}

}  // namespace
}  // namespace corvane

// ---- the windows: the overlay paints the frame, the wiring joins the
// timers to the main window ----



namespace corvane {
namespace CORVANE_TU {

TEST_F(LampTickTest, TheOverlayPaintsWhatTheLastTickRecorded)
{
    QWidget view;
    view.resize(200, 200);
    // Degrees are pixels here.
    struct Identity : ViewProjection {
        QPointF screenPoint(const GeoPoint& g) const override { return QPointF(g.lon, g.lat); }
    };
    // The overlay takes over the projection and is a child of view, yet both live on the stack. It
    // has to be declared after view: it is then destroyed first and leaves the parent's child list
    // before view deletes its children.
    LampOverlay overlay(tick, std::make_unique<Identity>(), &view);
    EXPECT_EQ(overlay.size(), QSize(200, 200));

    link.linkFailed = true;
    fake.inputs.carPosition = [] { return std::optional<GeoPoint>(GeoPoint{100, 120}); };
    fake.inputs.halvornEvents = [] {
        HalvornMark inside{1, {60, 60}, true, false, 0};
        HalvornMark offLeft{2, {4, 60}, true, false, 0};  // x - 8 = -4: not drawn
        return QList<HalvornMark>{inside, offLeft};
    };
    ticks(2);  // link lamp phase 2: picture 19
    ASSERT_EQ(tick.frame().linkPicture, 19);

    QImage canvas(200, 200, QImage::Format_ARGB32_Premultiplied);
    // Starting from full transparency makes the alpha test mean "something was painted here",
    // whatever colours the pictures have.
    canvas.fill(Qt::transparent);
    {
        QPainter p(&canvas);
        overlay.paintFrame(p);
    }
    EXPECT_NE(qAlpha(canvas.pixel(16, 16)), 0);    // the lamp in the corner
    EXPECT_NE(qAlpha(canvas.pixel(100, 124)), 0);  // the car body around its point
    EXPECT_NE(qAlpha(canvas.pixel(60, 60)), 0);    // the event marker
    EXPECT_EQ(qAlpha(canvas.pixel(4, 60)), 0);
    EXPECT_EQ(qAlpha(canvas.pixel(190, 10)), 0);
}

TEST(LampWindows, OutlinedTextIsGreenInsideBlack)
{
    QImage canvas(120, 30, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    QFont font;
    // A size in pixels keeps the glyphs equally large whatever the screen's resolution, so the
    // pixel counts below don't depend on it.
    font.setPixelSize(20);
    p.setFont(font);
    drawOutlinedText(p, 5, 3, QStringLiteral("IIII"));
    p.end();
    int green = 0;
    int black = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const QRgb c = canvas.pixel(x, y);
            // Each comparison adds 0 or 1. The margins let slightly blended pixels count as green
            // or black, while the white ground fits neither.
            green += qGreen(c) > 200 && qRed(c) < 60 && qBlue(c) < 60;
            black += qRed(c) < 40 && qGreen(c) < 40 && qBlue(c) < 40;
        }
    EXPECT_GT(green, 10);
    EXPECT_GT(black, 10);
}

TEST(LampWindows, TheGlobeShowsTheFrameOnBlack)
{
    Settings settings;
    Session session;
    LinkState link;
    LampTick tick(settings, session, link);
    LampGlobe globe(tick);
    QImage canvas(globe.size(), QImage::Format_ARGB32);
    QPainter p(&canvas);
    // No tick has run, so the globe paints the tick's initial frame. The canvas isn't filled
    // beforehand, which leaves the black ground to paintGlobe.
    globe.paintGlobe(p);
    p.end();
    EXPECT_EQ(canvas.pixel(2, 80), qRgb(0, 0, 0));
    EXPECT_NE(canvas.pixel(100, 81), qRgb(0, 0, 0));
}

TEST(LampWindows, SoundsAreWaveFiles)
{
    for (int i = 0; i < LampSounds::kCount; ++i) {
        const QByteArray wav = LampSounds::waveBytes(i);
        EXPECT_TRUE(wav.startsWith("RIFF")) << i;
        EXPECT_EQ(wav.mid(8, 8), QByteArray("WAVEfmt ")) << i;
        // The size field of a RIFF file leaves out the first eight bytes, the "RIFF" tag and the
        // field itself, so a file of 1008 bytes stores 1000.
        EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 4), quint32(wav.size() - 8)) << i;
        EXPECT_GT(wav.size(), 1000) << i;
    }
}

// The player comes from the sound module when a sound is first played; without
// the module the sound is skipped and nothing fails.
TEST(LampWindows, ASoundsPlayerComesFromTheSoundModuleWhenItIsFirstPlayed)
{
    LampSounds sounds(nullptr, QStringLiteral(CORVANE_SOUND_MODULE));
    EXPECT_FALSE(sounds.hasPlayer(1));
    sounds.play(1);
    ASSERT_TRUE(sounds.hasPlayer(1));
    EXPECT_FALSE(sounds.hasPlayer(0));
    // Only direct children are listed, so objects a player creates beneath itself don't count as
    // players. The class is checked by its name, which needs no header of the sound module here.
    const QList<QObject*> players = sounds.findChildren<QObject*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(players.size(), 1);
    EXPECT_STREQ(players.first()->metaObject()->className(), "QSoundEffect");
    sounds.play(1);
    EXPECT_EQ(sounds.findChildren<QObject*>(Qt::FindDirectChildrenOnly).size(), 1);

    // Without the module the alarms are silent: the status log says so once.
    QStringList said;
    LampSounds silent(nullptr, QStringLiteral(CORVANE_SOUND_MODULE) + QStringLiteral(".missing"),
                      [&said](const QString& line, bool) { said << line; });
    // Two different sounds are tried, so the single line in said shows that the notice is given
    // once for the whole object and not once for each sound.
    silent.play(2);
    silent.play(3);
    EXPECT_FALSE(silent.hasPlayer(2));
    ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
    EXPECT_TRUE(said.first().startsWith(QStringLiteral("Звуковые сигналы тревоги отключены"))) << said.first().toStdString();
    EXPECT_TRUE(said.first().contains(QStringLiteral(".missing"))) << said.first().toStdString();
}

TEST(LampWindows, TheWiringRunsBothTimersOnTheMainWindow)
{
    // Declared before app so that it is destroyed after it: the log file is no longer in use when
    // the directory is removed.
    QTemporaryDir dir;
    App app;
    app.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log.txt")));
    auto* form = new TForm1(app);
    app.addWindow(form);
    SourceState state;
    LinkState link;
    LampWiring wiring(app, *form, state, link);
    std::vector<int> sounds;
    wiring.soundSink = [&](int s) { sounds.push_back(s); };  // silent sink
    test::FakeLamps parts;
    // Replaces the map and alarm parts of the wiring's own tick with the fake, so the alarm count
    // below comes from the test while the button and status panel are the real ones.
    wiring.lamps.parts.map = &parts;
    wiring.lamps.parts.alarms = &parts;
    parts.inputs.alarmsUnacked = [] { return 1; };

    // The countdown shows in panel 6.
    app.session.busy = false;
    app.session.autoTracking = true;
    app.settings.autoTrackPeriod = 3;
    ui(form).btAutoTracking->setChecked(true);
    // The slot is called directly, as neither timer has been started. The first call shows the
    // full period of 3 before anything is counted off.
    wiring.tmTrackingTimer();
    EXPECT_EQ(ui(form).status->panelText(StatusPanel::Countdown), QStringLiteral("Автотрекинг, осталось:3секунд"));

    // The alarm button blinks in set A while it has unacknowledged alarms.
    ui(form).btAlarm->setEnabled(true);
    for (int i = 0; i < 30; ++i)
        wiring.lamps.tmLampsTimer();
    // The sets change every four ticks: ticks 25 to 28 use A and 29 to 32 use B, so tick 30 leaves
    // B. It is also the tick on which the alarm sound is due, hence exactly one entry in sounds.
    EXPECT_EQ(ui(form).btAlarm->styleSheet(), LampWiring::blinkStyle(kBlinkSetB, &kBlinkSetB));
    EXPECT_TRUE(ui(form).btAlarm->styleSheet().contains(bgrToColor(kBlinkSetB.colour).name()));
    EXPECT_EQ(sounds, std::vector<int>{1});

    // The globe sits in its panel.
    EXPECT_NE(ui(form).paGlobus->findChild<LampGlobe*>(), nullptr);
}

// The two timers are the wiring's own: off until started, 1000 and 100 ms,
// registered as polling timers, and the tracking tick does nothing while
// the program is busy or closing.
TEST(LampWindows, TheWiringOwnsTheTrackingAndLampTimers)
{
    QTemporaryDir dir;
    App app;
    app.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log.txt")));
    auto* form = new TForm1(app);
    app.addWindow(form);
    SourceState state;
    LinkState link;
    LampWiring wiring(app, *form, state, link);
    wiring.soundSink = [](int) {};
    ASSERT_NE(wiring.tmTracking(), nullptr);
    ASSERT_NE(wiring.tmLamps(), nullptr);
    EXPECT_EQ(wiring.tmTracking()->interval(), 1000);
    EXPECT_EQ(wiring.tmLamps()->interval(), 100);
    EXPECT_FALSE(wiring.tmTracking()->isActive());
    EXPECT_FALSE(wiring.tmLamps()->isActive());
    EXPECT_EQ(app.pollingTimers.names(), (QStringList{"tmLamps", "tmTracking"}));
    wiring.startTimers();
    EXPECT_TRUE(wiring.tmTracking()->isActive());
    EXPECT_TRUE(wiring.tmLamps()->isActive());
    // Stops the timers through the registry and not through the wiring, which works only while
    // both are registered there.
    app.pollingTimers.stopAll();
    EXPECT_FALSE(wiring.tmTracking()->isActive());
    EXPECT_FALSE(wiring.tmLamps()->isActive());

    app.session.autoTracking = true;
    app.settings.autoTrackPeriod = 100;
    ui(form).btAutoTracking->setChecked(true);
    // At 1 ms the tracking timer fires many times within one 30 ms spin, and the period of 100
    // leaves the countdown room to run without reaching its end.
    wiring.tmTracking()->setInterval(1);
    wiring.tmTracking()->start();
    // No event loop runs in the test, so timer events are delivered only while this loop processes
    // them.
    auto spin = [] {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30)
            QCoreApplication::processEvents();
    };
    app.session.busy = true;
    spin();
    EXPECT_EQ(ui(form).status->panelText(StatusPanel::Countdown), QString()) << "no tick while busy";
    app.session.busy = false;
    spin();
    const QString ticked = ui(form).status->panelText(StatusPanel::Countdown);
    EXPECT_TRUE(ticked.startsWith(QStringLiteral("Автотрекинг, осталось:"))) << ticked.toStdString();
    app.session.closing = true;
    spin();
    // The countdown changes from tick to tick, so a text equal to the one before closing means
    // that no tick got through.
    EXPECT_EQ(ui(form).status->panelText(StatusPanel::Countdown), ticked) << "no tick while closing";
}

}  // namespace
}  // namespace corvane
