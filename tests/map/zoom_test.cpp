// Zoom, scrolling and the centre: the buttons and the level menu, the
// animated zoom, the smooth scroll, the scroll bars, the centre marker and
// scale box, and the saved corner box.
#include "tests/map/mapview_fixture.h"

#include "map/projection.h"
#include "map/zoom_control.h"
#include "shell/numtext.h"
#include "tests/support/painted_texts.h"
#include "tests/support/run_events.h"

#include <QPainter>

#include <algorithm>
#include <functional>

using namespace corvane;
using corvane::test::MapViewFixture;

namespace CORVANE_TU {

// The zoom's parts over plain function fields a test fills; an empty one
// does nothing or answers no.
struct ZoomCalls {
    std::function<void(int level)> setLevelCaption;
    std::function<void(int level)> setCheckedLevel;
    std::function<bool()> playerRunning;
    std::function<void(bool running)> lampsTimer;
    std::function<bool()> viewJumpPending;
    std::function<void()> repaint;
    std::function<void()> repaintWindow;
    std::function<void(int maximum)> setScrollMaximum;
    std::function<void(bool visible)> showScrollBars;
    std::function<void(bool on)> scrollButtonsChanged;
    std::function<void(bool on)> scaleExtraInfoChanged;
    std::function<void()> save_params;
    std::function<void()> resetOverlayBox;
};

// One object fills all four roles the control calls. Each override hands its arguments to the hook
// of the same name, so a test sets only the hooks it wants to watch.
class FakeZoomParts : public ZoomView, public ZoomLamps, public ZoomPlayer, public ZoomJump {
public:
    ZoomCalls hooks;
    // The control gets the address of this object four times, once per interface, so the fake must
    // stay where it is for as long as the control may call its parts.
    void attach(ZoomControl& zoom) { zoom.parts = ZoomParts{this, this, this, this}; }

    void setLevelCaption(int level) override { run(hooks.setLevelCaption, level); }
    void setCheckedLevel(int level) override { run(hooks.setCheckedLevel, level); }
    void repaint() override { run(hooks.repaint); }
    void repaintWindow() override { run(hooks.repaintWindow); }
    void setScrollMaximum(int maximum) override { run(hooks.setScrollMaximum, maximum); }
    void showScrollBars(bool visible) override { run(hooks.showScrollBars, visible); }
    void scrollButtonsChanged(bool on) override { run(hooks.scrollButtonsChanged, on); }
    void scaleExtraInfoChanged(bool on) override { run(hooks.scaleExtraInfoChanged, on); }
    void save_params() override { run(hooks.save_params); }
    void resetOverlayBox() override { run(hooks.resetOverlayBox); }
    void lampsTimer(bool running) override { run(hooks.lampsTimer, running); }
    // The hook is tested before it is called, so a query without a hook answers false: no player
    // runs and no jump is pending unless a test says so.
    bool playerRunning() override { return hooks.playerRunning && hooks.playerRunning(); }
    bool viewJumpPending() override { return hooks.viewJumpPending && hooks.viewJumpPending(); }

private:
    template <class F, class... A>
    static void run(const F& fn, const A&... args)
    {
        // Calling an empty std::function throws, so an unset hook is skipped here.
        if (fn)
            fn(args...);
    }
};

// Joins a ZoomControl to the renderer and settings of the base fixture and records what the
// control reports. The tests drive the control through its click handlers and then compare these
// records with the renderer's state.
class ZoomTest : public MapViewFixture {
protected:
    // The renderer is dereferenced in the initializer list, so the base fixture has to create it
    // in its constructor; SetUp would be too late.
    ZoomTest() : zoom(*renderer, settings)
    {
        fake.attach(zoom);
        fake.hooks.setCheckedLevel = [this](int level) { checked = level; };
        fake.hooks.setLevelCaption = [this](int level) { caption = level; };
        fake.hooks.repaint = [this] { ++frames; };
        fake.hooks.save_params = [this] { ++saves; };
        // This draws once before any test starts, so tests compare redrawCount() with a value they
        // took earlier and not with zero.
        renderer->refresh_screen();
    }

    // Members are destroyed in reverse order, so fake goes before zoom, and the control must not
    // call its parts during teardown.
    ZoomControl zoom;
    FakeZoomParts fake;
    // -1 is not a zoom level: a test that still finds it here or in caption knows that the hook
    // was not called.
    int checked = -1;
    int caption = -1;
    // Counts the calls of repaint(), which the animation makes once per frame; it adds up over a
    // whole test unless the test resets it.
    int frames = 0;
    int saves = 0;
};

TEST_F(ZoomTest, LevelMenuJumpsWithoutAnimationAndMovesTheCheckMark)
{
    settings.mapAnimation = true;
    // The level is set on the renderer directly, past the control, and the refresh brings the
    // picture in line with it before the redraws are counted.
    renderer->curZoom = 12;
    renderer->refresh_screen();
    const int redraws = renderer->redrawCount();
    zoom.N011Click(10);
    EXPECT_EQ(renderer->curZoom, 10);
    EXPECT_EQ(zoom.lastAnimationFrames(), 0) << "two levels at once: no animation";
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(checked, 10);
    EXPECT_EQ(caption, 10);
    EXPECT_EQ(zoom.checkedLevel(), 10);
    // The jump from 12 to 10 costs exactly one redraw; the level between them is not drawn.
    EXPECT_EQ(renderer->redrawCount(), redraws + 1);
    // The same level again does nothing.
    zoom.N011Click(10);
    EXPECT_EQ(renderer->redrawCount(), redraws + 1);
}

// The menu's jump lets the events run after the window's repaint and before
// the new level is applied, so the menu is gone from the picture first.
TEST_F(ZoomTest, TheLevelMenuLetsTheEventsRunBeforeTheLevelChanges)
{
    renderer->curZoom = 12;
    renderer->refresh_screen();
    test::PostedEvents events;
    // The event is posted in the repaint and its run count is read when the scroll maximum is set.
    // A 1 there proves that the event loop ran between the two calls; 0 would mean it ran later,
    // and -1 that the maximum was not set.
    fake.hooks.repaintWindow = [&] { events.post(); };
    int ranAtScrollMaximum = -1;
    fake.hooks.setScrollMaximum = [&](int) { ranAtScrollMaximum = events.ran; };
    zoom.N011Click(10);
    EXPECT_EQ(renderer->curZoom, 10);
    EXPECT_EQ(ranAtScrollMaximum, 1);
}

// At level 24 zooming in, and at level 1 zooming out, must leave the picture alone as well as the
// level, so the redraw count is compared too. One step back from each limit still works.
TEST_F(ZoomTest, ButtonsStopAtTheLimits)
{
    renderer->curZoom = 24;
    renderer->refresh_screen();
    int redraws = renderer->redrawCount();
    zoom.AdvGlowButton25Click();  // zoom in at 24
    EXPECT_EQ(renderer->curZoom, 24);
    EXPECT_EQ(renderer->redrawCount(), redraws);
    zoom.AdvGlowButton26Click();
    EXPECT_EQ(renderer->curZoom, 23);
    EXPECT_EQ(checked, 23);

    renderer->curZoom = 1;
    renderer->refresh_screen();
    // Taken again because the click to 23 and the refresh at level 1 have both raised the count.
    redraws = renderer->redrawCount();
    zoom.AdvGlowButton26Click();  // zoom out at 1
    EXPECT_EQ(renderer->curZoom, 1);
    EXPECT_EQ(renderer->redrawCount(), redraws);
    zoom.AdvGlowButton25Click();
    EXPECT_EQ(renderer->curZoom, 2);
}

TEST_F(ZoomTest, OneLevelWithAnimationShowsFiveFramesThenRedraws)
{
    settings.mapAnimation = true;
    QList<bool> lamps;
    // The list keeps the order of the calls, so comparing it with {false, true} shows one stop
    // followed by one restart.
    fake.hooks.lampsTimer = [&](bool running) { lamps << running; };
    const int redraws = renderer->redrawCount();
    // The start level comes from the fixture; the 4 expected below means that it is 3.
    zoom.AdvGlowButton25Click();
    EXPECT_EQ(zoom.lastAnimationFrames(), kZoomFrames);
    EXPECT_EQ(frames, kZoomFrames);
    EXPECT_EQ(lamps, QList<bool>({false, true})) << "the lamps timer stops for the frames";
    EXPECT_EQ(renderer->curZoom, 4);
    // Five frames are repainted but the map is redrawn only once, for the new level.
    EXPECT_EQ(renderer->redrawCount(), redraws + 1);
    // The last frame magnifies by 2: it covers half the extent.
    EXPECT_EQ(renderer->zoomSourceRect(1 / 2.0).size(), QSize(400, 300));

    // Not while the player runs.
    fake.hooks.playerRunning = [] { return true; };
    // Without this reset the five frames of the first click would still be counted. The level must
    // change from 4 to 3 all the same; only the animation is dropped.
    frames = 0;
    zoom.AdvGlowButton26Click();
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(renderer->curZoom, 3);
}

TEST_F(ZoomTest, TheScrollBarsFollowTheLevelAndMoveTheView)
{
    int maximum = 0;
    // The flag is checked inside the hook because it matters only while the maximum is being set;
    // a check after the click would not show it.
    fake.hooks.setScrollMaximum = [&](int m) {
        maximum = m;
        EXPECT_TRUE(zoom.scrollBarsBusy) << "set in code: the change handler is held off";
    };
    zoom.N011Click(5);
    EXPECT_EQ(maximum, tilesPerSide[5]);
    // The bars point at tile (3, 5): the centre becomes its north-west corner.
    zoom.sbHorChange(3, 5);
    WorldPixel p;
    calc_xy(renderer->curLon, renderer->curLat, 5, settings.baseMapType, p);
    // Tile (3, 5) starts at world pixel (768, 1280). The tolerance of one pixel allows for the way
    // through degrees and back.
    EXPECT_NEAR(double(p.x), 3 * 256.0, 1);
    EXPECT_NEAR(double(p.y), 5 * 256.0, 1);
    const double lon = renderer->curLon;
    // With the flag set the handler must return at once. Bars at (0, 0) would otherwise move the
    // centre to the map's corner, so an unchanged longitude shows that it did.
    zoom.scrollBarsBusy = true;
    zoom.sbHorChange(0, 0);
    EXPECT_EQ(renderer->curLon, lon);
}

TEST_F(ZoomTest, SmoothScrollOnlyWithinTwoPictureSizes)
{
    settings.mapAnimation = true;
    double lon = 0, lat = 0;
    // The origin is the world pixel of the picture's top left corner, so the centre lies at +400,
    // +300 and a point at +540 is 140 pixels away from it.
    const qint64 ox = renderer->screenOriginX();
    const qint64 oy = renderer->screenOriginY();
    // 140 pixels right of the centre: Round(140/7) = 20 frames.
    calc_LonLat(ox + 540, oy + 300, 3, settings.baseMapType, lon, lat);
    zoom.animate_screen(lon, lat);
    EXPECT_EQ(zoom.lastAnimationFrames(), 20);
    // Three picture widths away: nothing.
    renderer->curZoom = 8;
    renderer->refresh_screen();
    // The origin is read again because world pixels change with the level. 2400 pixels from the
    // left edge are 2000 from the centre, or 2.5 widths, which is beyond the limit of two.
    calc_LonLat(renderer->screenOriginX() + 3 * 800, renderer->screenOriginY() + 300, 8,
                settings.baseMapType, lon, lat);
    frames = 0;
    zoom.animate_screen(lon, lat);
    EXPECT_EQ(zoom.lastAnimationFrames(), 0);
    EXPECT_EQ(frames, 0);
    // Animation off: nothing either.
    settings.mapAnimation = false;
    // Only 100 pixels from the centre, near enough to scroll, so the setting alone must be what
    // stops it.
    calc_LonLat(renderer->screenOriginX() + 500, renderer->screenOriginY() + 300, 8,
                settings.baseMapType, lon, lat);
    zoom.animate_screen(lon, lat);
    EXPECT_EQ(zoom.lastAnimationFrames(), 0);
}

// Each step takes 25 off 255, so step 5 gives 255 - 125 = 130. Step 11 gives -20, which wraps to
// 236.
TEST_F(ZoomTest, CentreMarkerAlphaSteps)
{
    EXPECT_EQ(centreMarkerAlpha(0), 255);
    EXPECT_EQ(centreMarkerAlpha(5), 130);
    EXPECT_EQ(centreMarkerAlpha(10), 5);
    EXPECT_EQ(centreMarkerAlpha(11), 236) << "taken modulo 256";
}

TEST_F(ZoomTest, ScaleBoxDistancesAreCutToThreeDecimals)
{
    renderer->curZoom = 14;
    renderer->curLat = 55.75;
    renderer->curLon = 37.6;
    renderer->refresh_screen();
    const ZoomControl::ScaleTexts t = zoom.scaleTexts(renderer->viewSize());
    ASSERT_TRUE(t.horizontal.startsWith(QStringLiteral("Г:")));
    ASSERT_TRUE(t.horizontal.endsWith(QStringLiteral("км")));
    // Two characters are cut at each end, the "Г:" mark and the "км" unit. The asserts above must
    // hold first, or this would cut into the number.
    const QString number = t.horizontal.mid(2, t.horizontal.size() - 4);
    const double shown = number.toDouble();
    ASSERT_GT(shown, 0.0);
    // A whole number has no point and counts as zero decimals.
    const int decimals = number.contains('.') ? int(number.size() - number.indexOf('.') - 1) : 0;
    EXPECT_LE(decimals, 3);
    // The truth at zoom 14, 55.75 N: 79 pixels of about 5.5 m.
    const double metres = 79 * metersPerPixel[14] * std::cos(55.75 * M_PI / 180) / 1000;
    EXPECT_NEAR(shown, metres, 0.01);
    EXPECT_TRUE(t.average.startsWith(QStringLiteral("Ср:")));
    EXPECT_TRUE(t.vertical.startsWith(QStringLiteral("В:")));
    EXPECT_FALSE(t.latitude.isEmpty());
}

TEST_F(ZoomTest, CentreCrossAndScaleBoxAreDrawn)
{
    settings.scaleExtraInfo = false;
    // Step 0 stands for an alpha of 255, so the marker covers the black fully and its pixels can
    // be compared with exact colours.
    settings.centerAlpha = 0;
    settings.centerBorderColor = 0x0000FF;  // red (0x00BBGGRR)
    settings.centerFillColor = 0x00FF00;
    settings.centerWidth = 2;
    settings.centerStyle = 0;
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::black);
    zoom.refresh_center(picture);
    // The setting 0x0000FF has red in the low byte while the picture's pixels have it in the high
    // one, hence 0xFF0000 here. The mask drops the alpha byte. The centre is at (100, 50): 10
    // pixels to the left is still fill, 16 is border.
    EXPECT_EQ(picture.pixel(100 - 16, 50) & 0xFFFFFF, 0xFF0000u) << "border beyond the fill";
    EXPECT_EQ(picture.pixel(100 - 10, 50) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(picture.pixel(200 - 50, 100 - 40), qRgb(0, 0, 0)) << "no scale box";
    settings.scaleExtraInfo = true;
    zoom.refresh_center(picture);
    EXPECT_NE(picture.pixel(200 - 50, 100 - 11), qRgb(0, 0, 0)) << "the scale bar";
}

// The scale box's six lines (the centre's coordinates, the vertical, the
// horizontal and the average scale) as painted, with whatever font the
// machine gives for the box's: each line below the one above it, none over
// the scale bar, all inside the box, whatever the coordinate format and the
// length of the numbers.
TEST_F(ZoomTest, ScaleBoxLinesNeverOverlapAndStayInTheBox)
{
    settings.scaleExtraInfo = true;
    // The cases cover three coordinate formats, with negative coordinates for two of them. The
    // last one uses a low level near the equator, where a pixel spans far more ground and the
    // distances get longer.
    const struct {
        int coordFormat;
        int zoom;
        double lon, lat;
    } cases[] = {{1, 14, 37.6, 55.75}, {2, 14, -122.4194, -37.7749}, {3, 14, -122.4194, -37.7749}, {3, 3, 179.9, 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.coordFormat << ", zoom " << c.zoom);
        settings.coordFormat = quint8(c.coordFormat);
        renderer->curZoom = c.zoom;
        renderer->curLon = c.lon;
        renderer->curLat = c.lat;
        renderer->refresh_screen();
        const QSize size(640, 480);
        test::PaintedTexts painted(size);
        {
            // The inner block ends the painter before the recorded texts are read and before its
            // paint device goes away.
            QPainter p(&painted);
            zoom.refresh_center(p, size);
        }
        // The green lines over their black outlines.
        QList<test::PaintedTexts::Text> lines;
        // A text is painted in black for the outline and in green on top, so picking the green pen
        // leaves one entry per line.
        for (const auto& t : painted.texts())
            if (t.pen == QColor(0, 255, 0))
                lines << t;
        ASSERT_EQ(lines.size(), 6);
        // The order of painting need not be the order on the screen; after sorting by baseline,
        // neighbours in the list are neighbours in the box.
        std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.baseline.y() < b.baseline.y(); });
        ASSERT_FALSE(painted.rects().isEmpty());
        // The first rectangle painted is taken for the box, so drawing another one before it in
        // refresh_center would mislead the checks below.
        const QRectF box = painted.rects().first();
        // The scale bar: the lines inside the box (the centre cross is not).
        QRectF bar;
        // The bar's lines are joined into one rectangle. Growing each by half the pen's width also
        // gives a level line some height; otherwise the result could count as empty.
        for (const QLineF& l : painted.lines())
            if (box.contains(l.p1()) && box.contains(l.p2()))
                bar |= QRectF(l.p1(), l.p2()).normalized().adjusted(-2, -2, 2, 2);  // the 4 px outline pen
        // An empty rectangle intersects nothing, so without this assert the overlap check below
        // would pass without testing anything.
        ASSERT_FALSE(bar.isEmpty());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QRectF r = lines[i].box();
            const std::string what = lines[i].text.toStdString();
            if (i > 0) {
                // Touching is allowed: a line may start exactly where the one above it ends.
                EXPECT_GE(r.top(), lines[i - 1].box().bottom())
                    << what << " over " << lines[i - 1].text.toStdString() << ": a step of "
                    << lines[i].baseline.y() - lines[i - 1].baseline.y() << " px for a font " << r.height()
                    << " px high";
            }
            EXPECT_TRUE(box.contains(r)) << what << " at " << r.x() << "," << r.y() << " " << r.width() << "x"
                                         << r.height() << " outside the box " << box.x() << "," << box.y() << " "
                                         << box.width() << "x" << box.height();
            EXPECT_FALSE(r.intersects(bar)) << what << " over the scale bar";
        }
        EXPECT_TRUE(QRectF(QPointF(0, 0), size).contains(box));
    }
}

TEST_F(ZoomTest, CornerBoxPixelsComeBack)
{
    QImage& picture = renderer->image();
    // copy() makes a separate image, so filling the picture later does not change what is
    // compared.
    const QImage before = picture.copy(zoom.overlayBox());
    zoom.get_buf_panel();
    EXPECT_TRUE(zoom.panelBufferSaved());
    // The whole picture is overwritten, so the old pixels can come back only from the saved
    // buffer.
    picture.fill(Qt::magenta);
    zoom.put_buf_panel(false);
    EXPECT_EQ(picture.copy(zoom.overlayBox()), before.convertToFormat(picture.format()));
    EXPECT_TRUE(zoom.panelBufferSaved());
    // The argument decides what happens to the buffer after drawing: false keeps it for another
    // use, true drops it.
    zoom.put_buf_panel(true);
    EXPECT_FALSE(zoom.panelBufferSaved());
    picture.fill(Qt::magenta);
    zoom.put_buf_panel(true);
    EXPECT_EQ(picture.pixel(10, 10), QColor(Qt::magenta).rgb()) << "nothing saved: nothing drawn";
}

TEST_F(ZoomTest, MenuSwitchesToggleTheirSettingsAndSave)
{
    QList<bool> bars;
    fake.hooks.showScrollBars = [&](bool v) { bars << v; };
    settings.scrollButtons = true;
    // Any value other than the start position will do; it makes the reset by the click visible.
    zoom.overlayBoxLeft = 77;
    zoom.itScrollClick();
    EXPECT_FALSE(settings.scrollButtons);
    EXPECT_EQ(bars, QList<bool>({false}));
    EXPECT_EQ(zoom.overlayBoxLeft, kOverlayBoxLeftStart);
    zoom.itScrollClick();
    EXPECT_TRUE(settings.scrollButtons);
    settings.scaleExtraInfo = true;
    zoom.itDopInfoClick();
    EXPECT_FALSE(settings.scaleExtraInfo);
    // Two clicks on the scroll switch and one on the extra information, each saving once.
    EXPECT_EQ(saves, 3);
}

}  // namespace
