// The mouse on the map: centring by a click (with and without the slide),
// moving the map by a drag, clamping at the poles and the date line, the
// picking rectangles, the readout and the navigation buttons.
#include "tests/map/mapview_fixture.h"
#include "tests/map/test_layer.h"

#include <QMouseEvent>

#include <functional>

#include "map/mouse_interaction.h"
#include "map/projection.h"
#include "map/windows/map_view.h"
#include "shell/numtext.h"

using namespace corvane;
using corvane::test::FnLayer;
using corvane::test::MapViewFixture;
using corvane::test::solidTile;

namespace CORVANE_TU {

// What the test sets of the mouse's parts; an unset call does nothing and
// answers false (figure mode 0).
struct MouseCalls {
    // Filled in by a test and called by FakeMouseParts. Members hold plain functions, so a test
    // can swap one midway, as the nested move test does with hoverHints.
    std::function<void()> repaint;
    std::function<void()> controlsChanged;
    std::function<void()> stop_player;
    std::function<bool(int, int)> hoverHints;
    std::function<void(PickTool, const QString&, const QString&, const QString&, const QString&)>
        setPickEdits;
    std::function<void(MouseButton, int, int)> routePoint;
    std::function<void(int, int)> measurePoint;
};

// One object stands in for the three interfaces that MapMouse talks to. It keeps a reference to
// the MouseCalls and looks a function up when it is called, so hooks assigned after construction
// still take effect. Calls without a hook do nothing or answer false, apart from editorVertex,
// which counts, and figureMode, which returns a field.
class FakeMouseParts : public MouseView, public MouseMeasure, public MouseObjectTools {
    // The edits of one tool report it with the corners.
    struct Edits : PickEdits {
        Edits(MouseCalls& calls, PickTool tool) : calls(calls), tool(tool) {}
        void setPickEdits(const QString& lat1, const QString& lon1, const QString& lat2,
                          const QString& lon2) override
        {
            // Calling an empty std::function throws std::bad_function_call, hence the test before
            // the call here and in the other forwarding methods.
            if (calls.setPickEdits)
                calls.setPickEdits(tool, lat1, lon1, lat2, lon2);
        }
        // A reference, so the MouseCalls must outlive the edits that point to it.
        MouseCalls& calls;
        PickTool tool;
    };

public:
    // The edits take the constructor's argument and not calls_, because calls_ is declared last
    // and is therefore bound after them.
    explicit FakeMouseParts(MouseCalls& calls)
        : glueEdits(calls, kGluePick), loadEdits(calls, kLoadPick), deleteEdits(calls, kDeletePick),
          calls_(calls)
    {
    }
    Edits glueEdits;
    Edits loadEdits;
    Edits deleteEdits;
    void setStatusCoords(const QString&) override {}
    void enablePointItems(bool) override {}
    void enableHalvornAck(bool) override {}
    void repaint() override { run(calls_.repaint); }
    void processEvents() override {}
    void controlsChanged() override { run(calls_.controlsChanged); }
    void stop_player() override { run(calls_.stop_player); }
    // The && stops at an unset hook, which then reads as "no hint took the move".
    bool hoverHints(int x, int y) override { return calls_.hoverHints && calls_.hoverHints(x, y); }
    void figureRubberBand(int, int) override {}
    void routeRubberBand(int, int) override {}
    void measureRubberBand(int, int) override {}
    bool wikiLink(int, int) override { return false; }
    void editorSelect(int, int) override {}
    bool editorPoint(int, int) override { return false; }
    void editorVertex(int, int) override { ++vertices; }
    void halvornNear(int, int) override {}
    bool allObjectsPick(int, int) override { return false; }
    void routePoint(MouseButton b, int x, int y) override
    {
        if (calls_.routePoint)
            calls_.routePoint(b, x, y);
    }
    void measurePoint(int x, int y) override
    {
        if (calls_.measurePoint)
            calls_.measurePoint(x, y);
    }
    int figureMode() override { return figure; }

    // The editor's tool (1 select, 3 point, 4 line, 5 polygon) and the
    // vertices it was given.
    int figure = 0;
    int vertices = 0;

private:
    static void run(const std::function<void()>& f)
    {
        if (f)
            f();
    }
    MouseCalls& calls_;
};

class MapMouseTest : public MapViewFixture {
protected:
    // Wires the mouse to the fake before any event is sent. The fake serves as view, measure and
    // object tools at once.
    MapMouseTest() : mouse(*renderer, settings)
    {
        // With the slide off a click centres the map in one step; the slide test switches it on
        // for itself.
        settings.mapAnimation = false;
        mouse.parts.view = &fake;
        mouse.parts.measure = &fake;
        mouse.parts.objects = &fake;
        // The order is that of the PickTool values, glue 0, load 1 and delete 2, which also index
        // selectBox, corner1 and corner2.
        mouse.parts.pickEdits = {&fake.glueEdits, &fake.loadEdits, &fake.deleteEdits};
        hooks.repaint = [this] { ++repaints; };
        renderer->refresh_screen();
    }

    // The map centre as a world pixel at the current zoom. Comparing whole pixels lets a test
    // state a movement exactly, which degrees would not.
    WorldPixel centrePixel() const
    {
        WorldPixel p;
        calc_xy(renderer->curLon, renderer->curLat, renderer->curZoom, settings.baseMapType, p);
        return p;
    }

    // Press and release on the same pixel with no move between, which is what separates a click
    // from a drag.
    void click(int x, int y, MouseButton b = MouseButton::Left)
    {
        mouse.ImageMouseDown(b, x, y);
        mouse.ImageMouseUp(b, x, y);
    }

    // A drag in one single move: the offset jumps straight from the press point to the end point,
    // and the release comes at that same end point.
    void drag(int x0, int y0, int x1, int y1)
    {
        mouse.ImageMouseDown(MouseButton::Left, x0, y0);
        HeldButtons held;
        held.left = true;
        mouse.ImageMouseMove(held, x1, y1);
        mouse.ImageMouseUp(MouseButton::Left, x1, y1);
    }

    // The order of these members matters: destruction runs backwards, so mouse goes before the
    // fake it points to, and the fake before the hooks it refers to.
    MouseCalls hooks;
    FakeMouseParts fake{hooks};
    MapMouse mouse;
    int repaints = 0;
};

TEST_F(MapMouseTest, AClickAtThePressPixelCentresTheMapThere)
{
    const WorldPixel before = centrePixel();
    // Taken before the click, since centring moves the origin. The picture is 800 x 600 with its
    // centre at (400, 300), so a click at (600, 150) should move the centre by 200 pixels right
    // and 150 up.
    const qint64 ox = renderer->screenOriginX();
    const qint64 oy = renderer->screenOriginY();
    const int redraws = renderer->redrawCount();
    click(600, 150);
    const WorldPixel after = centrePixel();
    EXPECT_EQ(after.x, ox + 600);
    EXPECT_EQ(after.y, oy + 150);
    EXPECT_NE(after, before);
    EXPECT_EQ(renderer->redrawCount(), redraws + 1);
    EXPECT_EQ(mouse.lastSlideFrames(), 0) << "no slide while mapAnimation is off";
    // The release point is stored for the popup menu.
    double lon = 0, lat = 0;
    // Worked out from the old origin: the stored position is the place that was under the mouse at
    // the release, not what lies there once the map has moved.
    calc_LonLat(ox + 600, oy + 150, 3, settings.baseMapType, lon, lat);
    EXPECT_DOUBLE_EQ(mouse.clickLon, lon);
    EXPECT_DOUBLE_EQ(mouse.clickLat, lat);
}

TEST_F(MapMouseTest, WithNavigationDownAClickForTheEditorsFigureDoesNotCentreTheMap)
{
    // A line or polygon being drawn takes its vertices where the map is: a
    // click that also centred the map put the next vertex elsewhere.
    settings.editorPanelOpen = true;
    for (int figure : {4, 5}) {
        fake.figure = figure;
        fake.vertices = 0;
        const WorldPixel before = centrePixel();
        // Two clicks far apart, so that a centring by either one would show in the centre pixel,
        // while the vertex count proves that both reached the editor.
        click(600, 150);
        click(200, 400);
        EXPECT_EQ(fake.vertices, 2) << figure;
        EXPECT_EQ(centrePixel(), before) << "figure " << figure;
    }
    // With no tool of the editor down the click navigates as before.
    fake.figure = 0;
    const WorldPixel before = centrePixel();
    click(600, 150);
    EXPECT_NE(centrePixel(), before);
}

TEST_F(MapMouseTest, AReleaseOnePixelAwayMovesTheMapByOnePixel)
{
    // Stays the reference for both drags, so the second expectation holds the sum of the two.
    // Dragging right by 1 lowers the centre's x by 1; dragging up by 1 raises its y by 1, as world
    // y grows southwards.
    const WorldPixel before = centrePixel();
    drag(400, 300, 401, 300);
    EXPECT_EQ(centrePixel(), (WorldPixel{before.x - 1, before.y}));
    drag(400, 300, 400, 299);
    EXPECT_EQ(centrePixel(), (WorldPixel{before.x - 1, before.y + 1}));
    // The release takes the offset into the map position and must zero it, or the next picture
    // would be shifted a second time.
    EXPECT_EQ(mouse.dragOffsetX, 0);
    EXPECT_EQ(mouse.dragOffsetY, 0);
}

TEST_F(MapMouseTest, DraggingPastThePoleAndTheDateLineClamps)
{
    renderer->curLat = 80;
    // Setting curLat or curLon alone leaves the screen origin where it was; the refresh brings the
    // two into step before the drag starts.
    renderer->refresh_screen();
    drag(400, 0, 400, 599);  // pulls the map down: the centre goes north
    // The latitude at which the square Web Mercator world ends. The drag is nearly the full
    // picture height, so that the centre would overshoot it without the clamp.
    EXPECT_DOUBLE_EQ(renderer->curLat, 85.051128);
    renderer->curLat = -80;
    renderer->refresh_screen();
    drag(400, 599, 400, 0);
    EXPECT_DOUBLE_EQ(renderer->curLat, -85.051128);
    renderer->curLat = 0;
    renderer->curLon = 170;
    renderer->refresh_screen();
    drag(799, 300, 0, 300);  // pulls the map left: the centre goes east
    // The centre stops at the date line and does not wrap round to -180.
    EXPECT_DOUBLE_EQ(renderer->curLon, 180.0);
}

TEST_F(MapMouseTest, WhileDraggingOnlyTheOffScreenPictureMoves)
{
    // Tiles of two colours give the picture some structure, so that a shift by a wrong amount can
    // show up in the pixel comparison.
    writeTile("o3", 3, 3, 3, solidTile(Qt::red));
    writeTile("o3", 4, 3, 3, solidTile(Qt::blue));
    renderer->refresh_screen();
    // The off-screen picture is larger than the view; visibleInBig is the point in it where the
    // view's top left corner lies when nothing is dragged.
    const QImage big = renderer->bigBitmap();
    const QPoint v = renderer->geometry().visibleInBig();
    const int redraws = renderer->redrawCount();
    int stopped = 0;
    hooks.stop_player = [&] { ++stopped; };
    mouse.ImageMouseDown(MouseButton::Left, 300, 300);
    HeldButtons held;
    held.left = true;
    mouse.ImageMouseMove(held, 340, 290);
    EXPECT_EQ(mouse.dragOffsetX, 40);
    EXPECT_EQ(mouse.dragOffsetY, -10);
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(renderer->redrawCount(), redraws) << "no redraw while dragging";
    // A screen pixel shows what lay one offset back: with the offset (40, -10), screen point (100,
    // 100) must equal the big picture at v + (60, 110).
    for (const QPoint p : {QPoint(100, 100), QPoint(500, 400), QPoint(700, 50)})
        EXPECT_EQ(renderer->image().pixel(p), big.pixel(v + p - QPoint(40, -10)));
    mouse.ImageMouseUp(MouseButton::Left, 340, 290);
    EXPECT_EQ(renderer->redrawCount(), redraws + 1);
}

TEST_F(MapMouseTest, ADragFrameRedrawsTheAllVehiclesAtTheShiftedOriginThenTheCentre)
{
    QStringList calls;
    FnLayer all(LayerSlot::AllObjects, [&](const LayerCanvas& c) {
        calls << QStringLiteral("all %1 %2").arg(c.originX).arg(c.originY);
    });
    FnLayer centre(LayerSlot::Center, [&](const LayerCanvas& c) {
        calls << QStringLiteral("centre %1x%2").arg(c.area.width()).arg(c.area.height());
    });
    // Never expected in a frame: this layer is there to prove that a drag frame leaves the track
    // out.
    FnLayer track(LayerSlot::Groute, [&](const LayerCanvas&) { calls << "track"; });
    renderer->layers.add(all);
    renderer->layers.add(centre);
    renderer->layers.add(track);
    // Read once for both rounds, which works because the loop ends by dragging the map back.
    const qint64 ox = renderer->screenOriginX();
    const qint64 oy = renderer->screenOriginY();
    HeldButtons held;
    held.left = true;
    for (bool allObjects : {false, true}) {
        settings.allObjectsMode = allObjects;
        calls.clear();
        mouse.ImageMouseDown(MouseButton::Left, 300, 300);
        mouse.ImageMouseMove(held, 340, 290);
        // Copied before the release, because the release redraws the whole map and would add
        // further layer calls to the list.
        const QStringList frame = calls;
        mouse.ImageMouseUp(MouseButton::Left, 340, 290);
        // Dragging by (40, -10) moves the origin the opposite way, to (ox - 40, oy + 10). The
        // layer gets the shifted origin and so draws its objects where the moved picture shows
        // them.
        if (allObjects)
            EXPECT_EQ(frame, QStringList({QStringLiteral("all %1 %2").arg(ox - 40).arg(oy + 10),
                                          "centre 800x600"}));
        else
            EXPECT_EQ(frame, QStringList({"centre 800x600"}));
        mouse.ImageMouseDown(MouseButton::Left, 340, 290);  // back where it was
        mouse.ImageMouseMove(held, 300, 300);
        mouse.ImageMouseUp(MouseButton::Left, 300, 300);
    }
}

TEST_F(MapMouseTest, ClickSlideFramesByTheDocumentedStep)
{
    settings.mapAnimation = true;
    const qint64 ox = renderer->screenOriginX();
    click(500, 300);  // t = Round(800/114) = 7; 100 px -> Round(100/7) = 14 frames
    EXPECT_EQ(mouse.lastSlideFrames(), 14);
    // Fourteen steps of 7 pixels make 98, not 100, so this checks that the slide still ends
    // exactly on the clicked pixel.
    EXPECT_EQ(centrePixel().x, ox + 500);
    renderer->refresh_screen();
    click(400, 300);  // exactly at the centre: no slide
    EXPECT_EQ(mouse.lastSlideFrames(), 0);
    // 57/114 is exactly 0.5, and Round takes a half to the even neighbour, 0; rounding halves up
    // would give 1 and start a slide. As the step is also the divisor for the frame count, zero
    // has to be handled before the division.
    renderer->setViewSize(QSize(57, 40));  // Round(57/114) = 0: no slide
    renderer->refresh_screen();
    // The new view size changes the origin, so the earlier ox no longer serves.
    const qint64 nx = renderer->screenOriginX();
    click(50, 20);
    EXPECT_EQ(mouse.lastSlideFrames(), 0);
    EXPECT_EQ(centrePixel().x, nx + 50) << "the map is centred directly";
}

TEST_F(MapMouseTest, RightClickNeverCentresButAddsARoutePoint)
{
    int measure = 0;
    QList<MouseButton> route;
    hooks.measurePoint = [&](int, int) { ++measure; };
    hooks.routePoint = [&](MouseButton b, int, int) { route << b; };
    // The ruler is on throughout, so the zero count shows that a right click adds no measuring
    // point even while measuring.
    mouse.ruler = true;
    const WorldPixel before = centrePixel();
    click(600, 100, MouseButton::Right);
    EXPECT_EQ(centrePixel(), before);
    EXPECT_EQ(measure, 0);
    EXPECT_TRUE(route.isEmpty());
    // The same click is repeated with just this flag changed, which pins the route point to
    // routeDrawing.
    mouse.routeDrawing = true;
    click(600, 100, MouseButton::Right);
    EXPECT_EQ(route, QList<MouseButton>({MouseButton::Right}));
    EXPECT_EQ(centrePixel(), before);
}

TEST_F(MapMouseTest, PickingStoresTheSameCornersWhateverTheDirection)
{
    QStringList edits;
    hooks.setPickEdits = [&](PickTool tool, const QString& lat1, const QString& lon1,
                                   const QString& lat2, const QString& lon2) {
        // Assigned, not appended: the list holds the latest report, with latitude before longitude
        // in each corner.
        edits = {QString::number(tool), lat1, lon1, lat2, lon2};
    };
    mouse.setSelectBox(kLoadPick, true);
    // Ticking a box turns navigation off, otherwise the drag below would move the map instead of
    // drawing the rectangle.
    EXPECT_EQ(mouse.navigation, (std::array<bool, 3>{false, false, false}));
    // South-east to north-west.
    drag(500, 400, 200, 100);
    EXPECT_FALSE(mouse.selectBox[kLoadPick]) << "the release clears the box";
    const LonLat a1 = mouse.corner1[kLoadPick];
    const LonLat a2 = mouse.corner2[kLoadPick];
    EXPECT_LT(a1.lon, a2.lon);
    EXPECT_GT(a1.lat, a2.lat) << "corner 1 is the north-west one";
    EXPECT_EQ(edits, QStringList({"1", NumText(a1.lat), NumText(a1.lon), NumText(a2.lat),
                                  NumText(a2.lon)}));
    // North-west to south-east gives the same corners (the view has not moved).
    mouse.setSelectBox(kLoadPick, true);
    drag(200, 100, 500, 400);
    // Exact comparison of doubles is meant: the same pixels over an unmoved map go through the
    // same arithmetic.
    EXPECT_EQ(mouse.corner1[kLoadPick].lon, a1.lon);
    EXPECT_EQ(mouse.corner1[kLoadPick].lat, a1.lat);
    EXPECT_EQ(mouse.corner2[kLoadPick].lon, a2.lon);
    EXPECT_EQ(mouse.corner2[kLoadPick].lat, a2.lat);
    // Corners are kept per tool, so picking for loading must leave those of the glue tool unset.
    EXPECT_FALSE(mouse.corner1[kGluePick].isSet());
}

TEST_F(MapMouseTest, PickingBandIsDrawnOverSavedPixels)
{
    mouse.setSelectBox(kGluePick, true);
    const QImage before = renderer->image();
    mouse.ImageMouseDown(MouseButton::Left, 100, 100);
    HeldButtons held;
    held.left = true;
    mouse.ImageMouseMove(held, 150, 130);
    // The band runs from (100, 100) to (150, 130): this point is on its left edge, the next on its
    // bottom edge. The mask drops the alpha byte.
    EXPECT_EQ(renderer->image().pixel(100, 110) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(renderer->image().pixel(125, 130) & 0xFFFFFF, 0x00FF00u);
    // The band shrinks to (120, 120). The old corner (150, 130) must show the map again, and (120,
    // 110) now lies on the new right edge.
    mouse.ImageMouseMove(held, 120, 120);
    // The first band is gone where the second does not cover it.
    EXPECT_EQ(renderer->image().pixel(150, 130), before.pixel(150, 130));
    EXPECT_EQ(renderer->image().pixel(120, 110) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(MapMouseTest, ReadoutFollowsTheMouseAndShowsHyphensOutsideTheWorld)
{
    HeldButtons none;
    mouse.ImageMouseMove(none, 400, 300);
    EXPECT_NE(mouse.statusCoordText, QString::fromLatin1(kOutsideWorldText));

    // Zoom 2: the 512-pixel world lies inside the 800 x 600 picture.
    renderer->curZoom = 2;
    renderer->refresh_screen();
    // If the map is centred on the world, its left edge is at 400 - 256 = 144 and its top at 300 -
    // 256 = 44, so (2, 2) lies outside on both axes.
    mouse.ImageMouseMove(none, 2, 2);
    EXPECT_EQ(mouse.statusCoordText, QString::fromLatin1(kOutsideWorldText));
    EXPECT_LT(mouse.cursorLon, -180.0) << "the raw position is kept";
    EXPECT_GT(mouse.cursorLat, 85.051128);

    // Only the middle button held: a hover move.
    HeldButtons middle;
    middle.middle = true;
    mouse.ImageMouseMove(middle, 400, 300);
    EXPECT_NE(mouse.statusCoordText, QString::fromLatin1(kOutsideWorldText));
}

TEST_F(MapMouseTest, NestedMoveReturnsAndHintsCanEndTheMove)
{
    int hovers = 0;
    HeldButtons none;
    // The hook moves the mouse again from within the move. The inner call must return at once on
    // mouseMoveBusy; if it reached the hints it would call this hook again without end, so one
    // hover is the proof.
    hooks.hoverHints = [&](int, int) {
        ++hovers;
        mouse.ImageMouseMove(none, 1, 1);  // a move arriving inside the handler
        return true;                       // the hint ended the move
    };
    const int before = repaints;
    mouse.ImageMouseMove(none, 10, 10);
    EXPECT_EQ(hovers, 1);
    EXPECT_EQ(repaints, before) << "no repaint after a hint ended the move";
    EXPECT_FALSE(mouse.mouseMoveBusy);
    // The flag has to be cleared on the way out of an exception too, or later moves would all be
    // taken for nested ones and dropped.
    hooks.hoverHints = [](int, int) -> bool { throw std::runtime_error("hint failed"); };
    EXPECT_THROW(mouse.ImageMouseMove(none, 10, 10), std::runtime_error);
    EXPECT_FALSE(mouse.mouseMoveBusy) << "a failed move still clears the flag";
}

TEST_F(MapMouseTest, NavigationButtonsKeepOneState)
{
    int changes = 0;
    hooks.controlsChanged = [&] { ++changes; };
    // Set directly, not through setSelectBox, so that clearing it can be put down to the
    // navigation click alone.
    mouse.selectBox[kGluePick] = true;
    // Whichever of the three buttons is clicked, its state goes to all of them: here button 2
    // switches all off, below button 1 switches all on.
    mouse.btNavigationClick(2, false);
    EXPECT_EQ(mouse.navigation, (std::array<bool, 3>{false, false, false}));
    EXPECT_FALSE(mouse.selectBox[kGluePick]);
    mouse.btNavigationClick(1, true);
    EXPECT_EQ(mouse.navigation, (std::array<bool, 3>{true, true, true}));
    // Without navigation a left click neither centres nor drags.
    mouse.btNavigationClick(0, false);
    const WorldPixel before = centrePixel();
    click(700, 500);
    drag(100, 100, 200, 200);
    EXPECT_EQ(centrePixel(), before);
    // Ticking a picking box clears the other boxes.
    mouse.setSelectBox(kGluePick, true);
    mouse.setSelectBox(kDeletePick, true);
    EXPECT_EQ(mouse.selectBox, (std::array<bool, 3>{false, false, true}));
    // Three navigation clicks and two ticked boxes, each reporting at least once. It is a lower
    // bound, so extra reports do not fail the test.
    EXPECT_GE(changes, 5);
}

TEST_F(MapMouseTest, TheViewPassesItsEventsAndOpensTheMenuAfterTheRelease)
{
    MapView view(*renderer);
    view.resize(800, 600);
    view.setMouse(&mouse);
    EXPECT_TRUE(view.hasMouseTracking());
    // Keeps Qt from raising its own context menu event, which some platforms send on the press;
    // the view emits contextMenuRequested itself.
    EXPECT_EQ(view.contextMenuPolicy(), Qt::PreventContextMenu);
    QStringList order;
    hooks.routePoint = [&](MouseButton, int, int) { order << "release"; };
    // With a route being drawn, the right release reaches routePoint, which puts a mark in the
    // same list as the menu signal and makes their order visible.
    mouse.routeDrawing = true;
    QObject::connect(&view, &MapView::contextMenuRequested, [&](const QPoint&) { order << "menu"; });
    int clicks = 0;
    QObject::connect(&view, &MapView::clicked, [&] { ++clicks; });
    const QPointF at(120, 80);
    QMouseEvent press(QEvent::MouseButtonPress, at, view.mapToGlobal(at), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    // In Qt the held buttons of a release no longer include the one released, hence NoButton here
    // and the button itself in the press.
    QMouseEvent release(QEvent::MouseButtonRelease, at, view.mapToGlobal(at), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers before it returns, so the expectations can follow without an event loop.
    QCoreApplication::sendEvent(&view, &press);
    EXPECT_TRUE(order.isEmpty()) << "nothing opens on the press";
    QCoreApplication::sendEvent(&view, &release);
    EXPECT_EQ(order, QStringList({"release", "menu"}));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(mouse.pressX, 120);

    QMouseEvent lp(QEvent::MouseButtonPress, at, view.mapToGlobal(at), Qt::LeftButton,
                   Qt::LeftButton, Qt::NoModifier);
    QMouseEvent lr(QEvent::MouseButtonRelease, at, view.mapToGlobal(at), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &lp);
    QCoreApplication::sendEvent(&view, &lr);
    EXPECT_EQ(clicks, 1) << "a left click reaches ImageClick after the release";
}

TEST_F(MapMouseTest, GlueRectangleIsDrawnBetweenItsCorners)
{
    QImage canvasImage(800, 600, QImage::Format_RGB32);
    canvasImage.fill(Qt::black);
    {
        QPainter p(&canvasImage);
        mouse.refresh_select(p, renderer->screenOriginX(), renderer->screenOriginY());
    }
    EXPECT_EQ(canvasImage.pixel(400, 300), qRgb(0, 0, 0)) << "no corner set: nothing drawn";
    mouse.setSelectBox(kGluePick, true);
    // The box is ticked, so the drag sets the corners and leaves the map in place; the rectangle
    // therefore lies at (300, 200) to (500, 400) on the canvas as well.
    drag(300, 200, 500, 400);
    canvasImage.fill(Qt::black);
    {
        QPainter p(&canvasImage);
        mouse.refresh_select(p, renderer->screenOriginX(), renderer->screenOriginY());
    }
    const QColor inside = canvasImage.pixelColor(400, 300);
    EXPECT_GT(inside.green(), inside.red()) << "translucent green fill";
    // Some red in the fill tells it from the pure green of the outline.
    EXPECT_GT(inside.red(), 0);
    EXPECT_EQ(canvasImage.pixel(300, 300), qRgb(0, 255, 0)) << "green outline";
    EXPECT_EQ(canvasImage.pixel(200, 300), qRgb(0, 0, 0));
}

}  // namespace
