// The object tools the mouse drives: the editor's hit test and sizes as
// tables, and on the map the editor's selection, point and vertex, the laid
// route, the all-vehicles pick, the Wikimapia link and the security-program
// events.
#include "tests/map/mapview_fixture.h"

#include <functional>

#include "map/map_hints.h"
#include "map/mouse_interaction.h"
#include "map/object_hit_tests.h"
#include "map/object_tools.h"
#include "map/projection.h"
#include "map/rubber_band.h"
#include "shell/geo_math.h"
#include "shell/numtext.h"

using namespace corvane;
using corvane::test::MapViewFixture;

namespace CORVANE_TU {

// -- the rules as tables --

TEST(ObjectToolRules, SizesAreStoredAtTheScaleOfTheirLevelAndHeldAt65535)
{
    // The size is doubled once for each level by which m2 exceeds the zoom: 2 at m2 17 and zoom 15
    // gives 2 * 4 = 8. The result must be held at 65535 before it goes into 16 bits, since 40000 *
    // 4 = 160000 would otherwise keep only its low part. A size of 0 stays 0 however many levels
    // lie between.
    struct Row {
        quint16 size;
        int m2;
        int zoom;
        quint16 stored;
    } rows[] = {
        {2, 17, 15, 8},         // two levels below: doubled twice
        {2, 15, 15, 2},         // at its level
        {2, 12, 15, 2},         // above its level: as it is
        {8, 16, 15, 16},
        {40000, 17, 15, 65535}, // would wrap to 28928
        {1, 24, 1, 65535},      // 2^23 would wrap to 0
        {0, 24, 1, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(sizeAtLevel(r.size, r.m2, r.zoom), r.stored) << r.size << " m2 " << r.m2 << " zoom " << r.zoom;
}

// This is the inverse of the scaling above: the stored width is halved once per level by which m2
// exceeds the zoom, so 64 at m2 13 and zoom 10 becomes 64 / 8 = 8. An m2 below the zoom does not
// widen the line. Rounding comes first, then the least value of 3 applies.
TEST(ObjectToolRules, LineToleranceIsTheWidthAtTheZoomAndAtLeastThree)
{
    struct Row {
        quint16 width;
        int m2;
        int zoom;
        int tolerance;
    } rows[] = {
        {1, 10, 10, 3}, {8, 11, 10, 4}, {8, 10, 10, 8}, {8, 9, 10, 8},
        {5, 11, 10, 3},  // 2.5 is below the least
        {7, 11, 10, 4},  // 3.5 rounds to the even neighbour
        {9, 11, 10, 4},  // 4.5 as well
        {64, 13, 10, 8},
    };
    for (const Row& r : rows)
        EXPECT_EQ(lineTolerance(r.width, r.m2, r.zoom), r.tolerance) << r.width << " m2 " << r.m2;
}

TEST(ObjectToolRules, WithinIsTheRoundedDistance)
{
    // The distance is rounded to a whole number and must then be strictly less than the limit, so
    // 7 is within 8 and 8 is not. Rounding therefore shrinks the circle: 7.81 is below 8 before
    // rounding but not after.
    const WorldPixel o{1000, 1000};
    EXPECT_TRUE(withinPixels(o, {1007, 1000}, 8));
    EXPECT_FALSE(withinPixels(o, {1008, 1000}, 8));
    EXPECT_TRUE(withinPixels(o, {1005, 1005}, 8));   // 7.07
    EXPECT_FALSE(withinPixels(o, {1006, 1005}, 8));  // 7.81 rounds to 8
}

TEST(ObjectToolRules, TheNthDrawnEntryCountsOnlyDrawnOnes)
{
    // The third value is the drawn flag. Only the two entries with 1 are counted here: 0 is
    // skipped and so is 255, which is why asking for n = 2 finds nothing. The result is an index
    // into the whole list, so drawn entry 1 is list entry 2.
    const std::vector<AllObjectsPosition> p{{1, 1, 1}, {2, 2, 0}, {3, 3, 1}, {4, 4, 255}};
    EXPECT_EQ(nthDrawnEntry(p, 0), 0);
    EXPECT_EQ(nthDrawnEntry(p, 1), 2);
    EXPECT_EQ(nthDrawnEntry(p, 2), std::nullopt);
    EXPECT_EQ(nthDrawnEntry(p, -1), std::nullopt);
}

TEST(ObjectToolRules, VehicleCandidatesAreTheMarkersWithinEightPixels)
{
    // Picture origin (1000, 2000); a marker stands 8 pixels above its target.
    const std::vector<VehicleTarget> targets{{100, 108, {}}, {104, 110, {}}, {100, 120, {}}, {93, 108, {}}};
    // With the origin added and 8 taken from y, the markers stand at (1100, 2100), (1104, 2102),
    // (1100, 2112) and (1093, 2100). The indices found keep the order of the targets. From (1102,
    // 2101) the first two are 2.24 pixels away, while the fourth is 9.06 away and drops out.
    struct Row {
        const char* what;
        WorldPixel m;
        std::vector<int> found;
    } rows[] = {
        {"on the first marker", {1100, 2100}, {0, 1, 3}},
        {"between the first two", {1102, 2101}, {0, 1}},
        {"on the third", {1100, 2112}, {2}},
        {"8 pixels right of the second", {1112, 2102}, {}},
        {"7 pixels right of the second", {1111, 2102}, {1}},
        {"far away", {5000, 5000}, {}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(vehicleCandidates(targets, 1000, 2000, r.m), r.found) << r.what;
}

TEST(ObjectToolRules, TheLastWikimapiaPolygonContainingTheMouseIsFound)
{
    const auto square = [](double x, double y, double side) {
        WikiPolygon w;
        w.vertices = {QPointF(x, y), QPointF(x + side, y), QPointF(x + side, y + side), QPointF(x, y + side)};
        return w;
    };
    // The second square lies inside the first, so (30, 30) is in both and the higher index wins.
    // The fourth has fractional corners that round to (0, 150) and (10, 160); unrounded, its top
    // would lie at 150.4 and the point (5, 150) would miss it.
    const std::vector<WikiPolygon> polygons{square(0, 0, 100), square(20, 20, 30), square(200, 0, 10),
                                            square(-0.4, 150.4, 10)};
    struct Row {
        const char* what;
        WorldPixel m;
        int found;
    } rows[] = {
        {"inside both nested: the later", {30, 30}, 1},
        {"inside the outer only", {80, 80}, 0},
        {"on the outer's top row: outside", {50, 100}, -1},
        {"vertices rounded to whole pixels", {5, 150}, 3},
        {"nowhere", {150, 50}, -1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(wikiPolygonAt(polygons, r.m), r.found) << r.what;
    // An empty list gives the same -1 as a miss, so callers need one check only.
    EXPECT_EQ(wikiPolygonAt({}, WorldPixel{0, 0}), -1);
}

// The editor's hit test over a picture 800 x 600 at zoom 10 whose top-left
// corner is the world pixel (130000, 90000).
class EditorHitTest : public ::testing::Test {
protected:
    EditorHitTest()
    {
        view.originX = 130000;
        view.originY = 90000;
        view.width = 800;
        view.height = 600;
        view.zoom = 10;
        view.baseMapType = 19;
    }

    // The point of picture pixel (x, y); its pixel is (x, y) again.
    LonLatPoint at(int x, int y)
    {
        // The conversion to degrees and back must return the very same pixel, because the table
        // below tells hits from misses by a single pixel. The checks are EXPECT and not ASSERT,
        // since a fatal assertion cannot be used in a function that returns a value.
        LonLatPoint p;
        calc_LonLat(view.originX + x, view.originY + y, view.zoom, view.baseMapType, p.lon, p.lat);
        const WorldPixel back = view.worldOf(p);
        EXPECT_EQ(back.x, view.originX + x);
        EXPECT_EQ(back.y, view.originY + y);
        return p;
    }

    Primitive point(int x, int y)
    {
        Primitive f;
        f.object_type = 1;
        f.vertices = {at(x, y)};
        return f;
    }
    Primitive line(std::initializer_list<QPoint> ps, quint16 width = 1, quint8 m2 = 10)
    {
        // The default m2 equals the zoom of the view, so the width counts unscaled, and the
        // default width of 1 is raised to the least tolerance of 3. Passing m2 = 11 halves the
        // width for this view.
        Primitive f;
        f.object_type = 2;
        f.contour_width = width;
        f.m2 = m2;
        for (const QPoint& p : ps)
            f.vertices.push_back(at(p.x(), p.y()));
        return f;
    }
    Primitive square(int x, int y, int side)
    {
        Primitive f;
        f.object_type = 3;
        // The corners run round the square in order and the last is not joined to the first by a
        // repeated vertex; the hit test has to close the outline itself.
        f.vertices = {at(x, y), at(x + side, y), at(x + side, y + side), at(x, y + side)};
        return f;
    }

    HitView view;
};

TEST_F(EditorHitTest, WhichPrimitiveAClickSelects)
{
    // The click is in picture pixels, like the coordinates given to the helpers, and hit is the
    // index in figures or -1.
    struct Row {
        const char* what;
        std::vector<Primitive> figures;
        QPoint click;
        int hit;
    };
    // Lines are hit strictly inside their tolerance: width 8 at m2 11 counts as 4, so 3 pixels off
    // hits and 4 misses. Points are tested on each axis separately: (307, 293) is 9.9 pixels from
    // (300, 300) but only 7 on either axis, so it hits. A figure takes part only if at least one
    // vertex lies strictly inside the view, which is why a line passing right under the click can
    // still miss. Where several figures are hit, the last in the list wins.
    const std::vector<Row> rows = {
        {"two overlapping polygons: the later", {square(100, 100, 200), square(150, 150, 200)}, {200, 200}, 1},
        {"the earlier where only it lies", {square(100, 100, 200), square(150, 150, 200)}, {120, 120}, 0},
        {"a 1-pixel line 2 pixels off its axis", {line({{400, 100}, {400, 500}})}, {402, 300}, 0},
        {"a 1-pixel line 3 pixels off its axis", {line({{400, 100}, {400, 500}})}, {403, 300}, -1},
        {"width 8 stored one level up counts as 4: 3 off", {line({{400, 100}, {400, 500}}, 8, 11)}, {397, 300}, 0},
        {"width 8 stored one level up counts as 4: 4 off", {line({{400, 100}, {400, 500}}, 8, 11)}, {396, 300}, -1},
        {"width 8 at its level: 7 off", {line({{400, 100}, {400, 500}}, 8, 10)}, {407, 300}, 0},
        {"a point 7 pixels off both ways", {point(300, 300)}, {307, 293}, 0},
        {"a point 8 pixels off one way", {point(300, 300)}, {308, 300}, -1},
        {"a point 8 pixels off the other way", {point(300, 300)}, {300, 292}, -1},
        {"a point 8 pixels to its left", {point(300, 300)}, {292, 300}, -1},
        {"a point 8 pixels below it", {point(300, 300)}, {300, 308}, -1},
        {"a line crossing the view with no vertex inside", {line({{-100, 300}, {900, 300}})}, {400, 300}, -1},
        {"a vertex on the view's edge is not inside", {line({{0, 300}, {-900, 300}})}, {1, 300}, -1},
        {"a polygon with one vertex inside",
         {[&] {
             Primitive f;
             f.object_type = 3;
             f.vertices = {at(-300, -300), at(100, 100), at(-300, 500)};
             return f;
         }()},
         {50, 100},
         0},
        {"a point under a line, the line later", {point(400, 300), line({{400, 100}, {400, 500}})}, {401, 300}, 1},
        {"nothing", {}, {10, 10}, -1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(editorHit(r.figures, view, r.click.x(), r.click.y()), r.hit) << r.what;
}

// -- the tools on the map --

struct Dialogs : ObjectToolDialogs {
    // A test sets only the answers it needs. A question whose function is left empty counts as
    // cancelled.
    std::function<bool(int&, QString&)> symbol;
    std::function<bool(QString&)> comment;
    std::function<bool(const QStringList&, int&)> choose;
    QStringList links;
    int symbolAsked = 0;
    int commentAsked = 0;
    int chooseAsked = 0;
    int figuresChangedCount = 0;
    void figuresChanged() override { ++figuresChangedCount; }
    std::vector<int> figuresSelected;
    void figureSelected(int index) override { figuresSelected.push_back(index); }
    // The text the comment dialog was opened with, kept before the answer function can change it.
    QString commentShown;

    bool choosePointSymbol(int& index, QString& text) override
    {
        // The question is counted before it is answered, so cancelled ones count too. The test of
        // the function object must come first, because calling an empty std::function throws.
        ++symbolAsked;
        return symbol && symbol(index, text);
    }
    bool editComment(QString& text) override
    {
        ++commentAsked;
        commentShown = text;
        return comment && comment(text);
    }
    bool chooseObject(const QStringList& items, int& index) override
    {
        ++chooseAsked;
        return choose && choose(items, index);
    }
    void openLink(const QString& link) override { links << link; }
};

struct View : MouseView {
    // Counts the calls that enable the item and ignores those that disable it, so a test sees an
    // unwanted enabling as a growing number.
    int halvornEnabled = 0;
    void setStatusCoords(const QString&) override {}
    void enablePointItems(bool) override {}
    void enableHalvornAck(bool enabled) override { halvornEnabled += enabled ? 1 : 0; }
    void repaint() override {}
    void processEvents() override {}
    void controlsChanged() override {}
    void stop_player() override {}
    bool hoverHints(int, int) override { return false; }
};

struct Vehicles : HintRecords<HintVehicle> {
    std::vector<HintVehicle> list;
    int size() const override { return int(list.size()); }
    bool get(int i, HintVehicle& out) const override
    {
        // An index out of range is refused and leaves out untouched.
        if (i < 0 || i >= size())
            return false;
        out = list[size_t(i)];
        return true;
    }
};

// Joins the mouse, the hints and the tools over one renderer and one set of settings. Mouse events
// reach the tools through mouse.parts.objects, and the tools ask their questions through dialogs,
// whose answers and counters the tests set and read. Navigation is on unless a test turns it off,
// and then a release that no tool ends centres the map on the click.
class ObjectToolsTest : public MapViewFixture {
protected:
    ObjectToolsTest()
        : mouse(*renderer, settings), hints(*renderer, settings, session, mouse.hintBackground),
          tools(*renderer, settings, mouse, hints)
    {
        // The tests read the centre and the redraw count straight after a click, so no move may
        // still be in progress then.
        settings.mapAnimation = false;
        renderer->curZoom = 10;
        // The redraw has to follow the change of zoom, since lonLatOf and worldOf combine the
        // current zoom with the screen origin.
        renderer->refresh_screen();
        mouse.parts.view = &view;
        mouse.parts.objects = &tools;
        tools.dialogs = &dialogs;
    }

    void hover(int x, int y) { mouse.ImageMouseMove(HeldButtons{}, x, y); }
    void click(int x, int y, MouseButton b = MouseButton::Left)
    {
        // The move comes first because the tools work from the last hovered point and not from the
        // position of the press or release, as the route test shows.
        hover(x, y);
        mouse.ImageMouseDown(b, x, y);
        mouse.ImageMouseUp(b, x, y);
    }
    LonLatPoint lonLatOf(int x, int y) const
    {
        // The result depends on the screen origin at the time of the call. A point meant for a
        // click that centres the map must be taken before that click.
        LonLatPoint p;
        calc_LonLat(renderer->screenOriginX() + x, renderer->screenOriginY() + y, renderer->curZoom,
                    settings.baseMapType, p.lon, p.lat);
        return p;
    }
    WorldPixel worldOf(const LonLatPoint& p) const
    {
        WorldPixel w;
        calc_xy(p.lon, p.lat, renderer->curZoom, settings.baseMapType, w);
        return w;
    }

    // The order of these members matters: they are built as declared, hints takes a part of mouse,
    // and tools takes both.
    MapMouse mouse;
    MapHints hints;
    ObjectTools tools;
    Dialogs dialogs;
    View view;
};

TEST_F(ObjectToolsTest, ANewPointIsStoredAtTheScaleOfItsLevel)
{
    renderer->curZoom = 15;
    renderer->refresh_screen();
    settings.editorPanelOpen = true;
    tools.editor.figureMode = 3;
    DrawStyle& s = tools.editor.drawStyle;
    s.m1 = 12;
    s.m2 = 17;
    s.contour_width = 2;
    s.font_size = 9;
    s.contour_dash = 1;
    s.contour = {10, 20, 30, 40};
    s.fill = {50, 60, 70, 80};
    // The chosen index ends up in both paint_hatch and code of the new figure, and the text
    // becomes the starting comment.
    dialogs.symbol = [](int& index, QString& text) {
        index = 4;
        text = QStringLiteral("Заправка");
        return true;
    };
    // Appending instead of assigning shows that the dialog receives the symbol's text and that its
    // edited result is what gets stored.
    dialogs.comment = [](QString& text) {
        text += QStringLiteral(" у дороги");
        return true;
    };
    // With navigation off the click does not move the map, so lonLatOf(200, 150) still names the
    // clicked point when it is called after the click.
    mouse.btNavigationClick(0, false);
    click(200, 150);
    ASSERT_EQ(tools.editor.figures.size(), 1u);
    EXPECT_EQ(dialogs.commentShown, QStringLiteral("Заправка")) << "the comment starts as the symbol's text";
    const Primitive& f = tools.editor.figures[0];
    // The style is two levels below the zoom, so both sizes are doubled twice: 2 becomes 8 and the
    // font size 9 becomes 36. The colours, m1, m2 and the dash are copied unchanged.
    EXPECT_EQ(f.contour_width, 8);
    EXPECT_EQ(f.font_size, 36);
    EXPECT_EQ(f.object_type, 1);
    EXPECT_EQ(f.paint_hatch, 4);
    EXPECT_EQ(f.code, 4);
    EXPECT_EQ(f.comment, QStringLiteral("Заправка у дороги"));
    EXPECT_EQ(f.contour, s.contour);
    EXPECT_EQ(f.fill, s.fill);
    EXPECT_EQ(f.m1, 12);
    EXPECT_EQ(f.m2, 17);
    EXPECT_EQ(f.contour_dash, 1);
    ASSERT_EQ(f.vertices.size(), 1u);
    const LonLatPoint expected = lonLatOf(200, 150);
    EXPECT_DOUBLE_EQ(f.vertices[0].lon, expected.lon);
    EXPECT_DOUBLE_EQ(f.vertices[0].lat, expected.lat);
}

TEST_F(ObjectToolsTest, CancellingTheSymbolLetsTheReleaseGoOnAndCancellingTheCommentAddsNothing)
{
    settings.editorPanelOpen = true;
    tools.editor.figureMode = 3;
    // Navigation on: a release that goes on centres the map on the click.
    const double lon = renderer->curLon;
    // No symbol answer is set yet, so this click cancels the first dialog. The comment is then
    // never asked for, and the release is treated as an ordinary one.
    click(200, 150);
    EXPECT_EQ(dialogs.symbolAsked, 1);
    EXPECT_EQ(dialogs.commentAsked, 0);
    EXPECT_TRUE(tools.editor.figures.empty());
    EXPECT_NE(renderer->curLon, lon) << "the release went on to centre the map";

    const double centred = renderer->curLon;
    // The symbol is now accepted while the comment answer is still empty, so the second dialog is
    // the one cancelled. From that point the tool owns the release, and the map must stay where
    // the first click put it.
    dialogs.symbol = [](int& index, QString&) {
        index = 1;
        return true;
    };
    click(600, 400);
    EXPECT_EQ(dialogs.commentAsked, 1);
    EXPECT_TRUE(tools.editor.figures.empty());
    EXPECT_EQ(renderer->curLon, centred) << "the release ended with the cancelled comment";
}

TEST_F(ObjectToolsTest, ASelectingClickPicksTheLastPrimitiveHit)
{
    settings.editorPanelOpen = true;
    tools.editor.figureMode = 1;
    Primitive a;
    a.object_type = 3;
    a.vertices = {lonLatOf(100, 100), lonLatOf(300, 100), lonLatOf(300, 300), lonLatOf(100, 300)};
    Primitive b = a;
    b.vertices = {lonLatOf(150, 150), lonLatOf(350, 150), lonLatOf(350, 350), lonLatOf(150, 350)};
    tools.editor.figures = {a, b};
    mouse.btNavigationClick(0, false);
    // Taken after navigation is switched off, so that only redraws caused by the click are
    // counted.
    const int redraws = renderer->redrawCount();
    // This point lies in both squares, so the later one, index 1, is chosen. The point (500, 500)
    // lies in neither, and a miss clears the selection instead of keeping the old one.
    click(200, 200);
    EXPECT_EQ(tools.editor.selectedFigure, 1);
    EXPECT_EQ(renderer->redrawCount(), redraws + 1);
    click(500, 500);
    EXPECT_EQ(tools.editor.selectedFigure, -1);
    // The object list is told each choice.
    EXPECT_EQ(dialogs.figuresSelected, (std::vector<int>{1, -1}));
}

TEST_F(ObjectToolsTest, AVertexIsAddedAndTheFigureBandRunsFromItToTheMouse)
{
    settings.editorPanelOpen = true;
    tools.editor.figureMode = 4;
    tools.editor.editorFigureColor = 0x0000FF;  // red
    mouse.btNavigationClick(0, false);
    click(100, 100);
    ASSERT_EQ(tools.editor.figurePoints.size(), 1u);
    // A deep copy is needed, because the band is painted into the renderer's own picture and would
    // otherwise have to be told apart from it.
    const QImage before = renderer->image().copy();
    // The band runs level from (100, 100) to (300, 100), so its middle pixel is (200, 100). After
    // the next move it runs straight down, and its middle is (100, 200).
    hover(300, 100);
    EXPECT_EQ(renderer->image().pixel(200, 100), pixelFromBgr(0x0000FF));
    // Any buttons: a drag draws it too.
    HeldButtons held;
    held.right = true;
    mouse.ImageMouseMove(held, 100, 300);
    EXPECT_EQ(renderer->image().pixel(100, 200), pixelFromBgr(0x0000FF));
    EXPECT_EQ(renderer->image().pixel(200, 100), before.pixel(200, 100)) << "the previous band is put back";
}

TEST_F(ObjectToolsTest, TheAreaCloseOfAPolygonFigureRunsToTheFirstVertexToo)
{
    settings.editorPanelOpen = true;
    tools.editor.figureMode = 5;
    tools.editor.figurePoints = {lonLatOf(100, 100), lonLatOf(500, 100)};
    // With the mouse at (300, 300) one side comes from each vertex: the middle towards (100, 100)
    // is (200, 200), and towards (500, 100) it is (400, 200). No click is needed, as the vertices
    // are set directly.
    hover(300, 300);
    EXPECT_EQ(renderer->image().pixel(200, 200), pixelFromBgr(tools.editor.editorFigureColor));
    EXPECT_EQ(renderer->image().pixel(400, 200), pixelFromBgr(tools.editor.editorFigureColor));
}

TEST_F(ObjectToolsTest, ARightClickWhileDrawingARouteAddsTheLastHoveredPointAndItsLength)
{
    mouse.routeDrawing = true;
    tools.route.chLength = true;
    click(100, 100, MouseButton::Right);
    ASSERT_EQ(tools.route.newRoutePoints.size(), 1u);
    // A single point has no length yet, so the field shows 0 and is not left empty.
    EXPECT_EQ(tools.route.edLLength, QStringLiteral("0"));
    // The drag's release adds the point where the drag began.
    hover(300, 100);
    mouse.ImageMouseDown(MouseButton::Right, 300, 100);
    mouse.ImageMouseUp(MouseButton::Right, 340, 120);
    ASSERT_EQ(tools.route.newRoutePoints.size(), 2u);
    const LonLatPoint hovered = lonLatOf(300, 100);
    // Route points are stored after okr, so the hovered position has to pass through okr as well
    // before it can be compared.
    EXPECT_DOUBLE_EQ(tools.route.newRoutePoints[1].lon, okr(hovered.lon));
    EXPECT_DOUBLE_EQ(tools.route.newRoutePoints[1].lat, okr(hovered.lat));
    const LonLatPoint& a = tools.route.newRoutePoints[0];
    const LonLatPoint& b = tools.route.newRoutePoints[1];
    // The expected length is worked out from the stored, already rounded points and then put
    // through the same rounding and text conversion as the field.
    EXPECT_EQ(tools.route.edLLength, NumText(okr2(3, length_coords(a.lon, a.lat, b.lon, b.lat))));
    // The band from the last point follows the mouse in the route's colour.
    tools.route.newRouteColor = 0xFF0000;  // blue
    // The band starts at the stored point, whose rounding could shift it from the hovered pixel,
    // so its place in the picture is worked out again from its degrees. The mouse goes 200 pixels
    // below it and the check is made halfway.
    const QPoint last(int(worldOf(b).x - renderer->screenOriginX()), int(worldOf(b).y - renderer->screenOriginY()));
    hover(last.x(), last.y() + 200);
    EXPECT_EQ(renderer->image().pixel(last.x(), last.y() + 100), pixelFromBgr(0xFF0000));
}

TEST_F(ObjectToolsTest, AClickInsideTwoNestedWikimapiaPolygonsOpensTheLatersLink)
{
    settings.wikimapiaVectorLayer = true;
    const qint64 ox = renderer->screenOriginX();
    const qint64 oy = renderer->screenOriginY();
    const auto square = [&](int x, int y, int side, const char* link) {
        WikiPolygon w;
        // The vertices are world pixels, so the screen origin is added to each picture position.
        // They match the view only as long as the map does not move, which holds here because a
        // click that opens a link does not centre it.
        w.vertices = {QPointF(ox + x, oy + y), QPointF(ox + x + side, oy + y),
                      QPointF(ox + x + side, oy + y + side), QPointF(ox + x, oy + y + side)};
        w.link = QString::fromLatin1(link);
        return w;
    };
    tools.wikiPolygons = {square(100, 100, 300, "http://outer"), square(150, 150, 100, "http://inner"),
                          square(500, 100, 50, "http://elsewhere")};
    const double lon = renderer->curLon;
    click(200, 200);
    EXPECT_EQ(dialogs.links, QStringList{QStringLiteral("http://inner")});
    EXPECT_EQ(renderer->curLon, lon) << "the release ends with the link";
    // The inner square ends at 250 and the outer one at 400, so only the outer contains (380,
    // 380).
    click(380, 380);
    EXPECT_EQ(dialogs.links.last(), QStringLiteral("http://outer"));
    settings.wikimapiaVectorLayer = false;
    click(200, 200);
    EXPECT_EQ(dialogs.links.size(), 2) << "only while chWiki3 is ticked";
}

TEST_F(ObjectToolsTest, ARightClickSevenPixelsFromASecurityEventEnablesItsAcknowledgementEightDoNot)
{
    // Longitudes of whole pixels at zoom 10 are exact in single precision.
    const LonLatPoint at = lonLatOf(400, 300);
    const LonLatPoint seven = lonLatOf(407, 300);
    const LonLatPoint eight = lonLatOf(400, 308);
    // An event holds its latitude first and its longitude second, both in single precision.
    tools.halvornEvents = {{float(seven.lat), float(seven.lon)}};
    click(400, 300, MouseButton::Right);
    EXPECT_EQ(view.halvornEnabled, 1);
    tools.halvornEvents = {{float(at.lat), float(eight.lon)}, {float(eight.lat), float(at.lon + 1)}};
    // This replaces the longitude given above, so the first event stands at (408, 300), exactly 8
    // pixels to the right of the click. The second lies a whole degree further east. The counter
    // staying at 1 shows that neither enabled the item again.
    tools.halvornEvents[0].lon = float(lonLatOf(408, 300).lon);
    click(400, 300, MouseButton::Right);
    EXPECT_EQ(view.halvornEnabled, 1);
    // A left click never enables it.
    tools.halvornEvents = {{float(seven.lat), float(seven.lon)}};
    click(400, 300, MouseButton::Left);
    EXPECT_EQ(view.halvornEnabled, 1);
}

// Sets up two drawn objects with an undrawn entry between them. The hint records hold just the
// drawn ones, so record 1 belongs to position entry 2, and a choice has to be mapped through the
// drawn flags.
class AllVehiclesPickTest : public ObjectToolsTest {
protected:
    AllVehiclesPickTest()
    {
        settings.allObjectsMode = true;
        hints.sources.vehicles.records = &vehicles;
        // Three entries; the middle one is not drawn.
        const LonLatPoint a = lonLatOf(300, 300);
        const LonLatPoint hidden = lonLatOf(600, 100);
        const LonLatPoint c = lonLatOf(304, 302);
        tools.allObjectsPositions = {{a.lon, a.lat, 1}, {hidden.lon, hidden.lat, 0}, {c.lon, c.lat, 1}};
        for (const LonLatPoint& p : {a, c}) {
            HintVehicle v;
            v.fix.lon = p.lon;
            v.fix.lat = p.lat;
            // The list is still empty for the first point only, which gives the two records
            // different names.
            v.name = vehicles.list.empty() ? QStringLiteral("Первый") : QStringLiteral("Второй");
            vehicles.list.push_back(v);
        }
        // This must come after the records are filled and attached, since the refresh is what lets
        // the hints take them up for the current origin.
        hints.refresh_hints(renderer->image().size(), renderer->screenOriginX(), renderer->screenOriginY());
    }

    Vehicles vehicles;
};

TEST_F(AllVehiclesPickTest, AReleaseNearTwoObjectsListsBothAndTheChoiceCentresOnTheDrawnEntry)
{
    // Picks the second line of the list. Used directly as a position index it would lead to the
    // undrawn entry at (600, 100).
    dialogs.choose = [](const QStringList&, int& index) {
        index = 1;
        return true;
    };
    // Markers stand 8 pixels above their targets.
    click(302, 293);
    ASSERT_EQ(dialogs.chooseAsked, 1);
    ASSERT_EQ(tools.lastChoice().size(), 2);
    EXPECT_TRUE(tools.lastChoice()[0].contains(QStringLiteral("Первый"))) << tools.lastChoice()[0].toStdString();
    EXPECT_TRUE(tools.lastChoice()[1].contains(QStringLiteral("Второй"))) << tools.lastChoice()[1].toStdString();
    EXPECT_EQ(renderer->curLon, tools.allObjectsPositions[2].lon) << "the second drawn entry, not the second entry";
    EXPECT_EQ(renderer->curLat, tools.allObjectsPositions[2].lat);
}

TEST_F(AllVehiclesPickTest, CancellingTheChoiceEndsTheReleaseWithTheMapUnchanged)
{
    const double lon = renderer->curLon;
    const double lat = renderer->curLat;
    const int redraws = renderer->redrawCount();
    // No choose answer is set, so the list is shown and cancelled. Navigation is on, yet the
    // release must not fall through to centring the map.
    click(302, 293);
    EXPECT_EQ(dialogs.chooseAsked, 1);
    EXPECT_EQ(renderer->curLon, lon);
    EXPECT_EQ(renderer->curLat, lat);
    EXPECT_EQ(renderer->redrawCount(), redraws);
}

// The first click is 4 pixels from the marker at (300, 292). The one at (304, 294) is 8.25 away,
// which rounds to 8 and is out of reach, so there is a single candidate and no question.
TEST_F(AllVehiclesPickTest, OneObjectIsTakenWithoutAskingAndNoneLetsTheReleaseGoOn)
{
    // 10 pixels left of the first: only it is near.
    click(296, 292);
    EXPECT_EQ(dialogs.chooseAsked, 0);
    EXPECT_EQ(renderer->curLon, tools.allObjectsPositions[0].lon);
    // Far from both: the click centres the map as usual.
    const LonLatPoint there = lonLatOf(700, 500);
    click(700, 500);
    EXPECT_EQ(dialogs.chooseAsked, 0);
    // The centre now comes from converting a pixel to degrees, so a small tolerance is allowed; a
    // picked object's longitude is compared exactly.
    EXPECT_NEAR(renderer->curLon, there.lon, 1e-9);
}

}  // namespace
