// The ruler and the area: the length and area texts, the box that follows
// the mouse, the points clicked with and without the map navigation, the
// switch between the two tools, the drawing as a layer and the deletion of
// points.
#include "tests/map/mapview_fixture.h"

#include <QRegularExpression>

#include <cmath>

#include "map/measure_tool.h"
#include "map/measuring.h"
#include "map/mouse_interaction.h"
#include "map/projection.h"
#include "map/zoom_control.h"
#include "shell/numtext.h"

using namespace corvane;
using corvane::test::MapViewFixture;

namespace CORVANE_TU {

// -- the texts --

struct LengthRow {
    // Names the row in the trace of a failing check.
    const char* what;
    // The ruler has been clicked at a and b and the mouse is hovering at the third point, so the
    // length runs over two legs: a to b, and b to the mouse.
    LonLatPoint a, b, mouse;
    // The expected first line is the sum of both legs, and the second line is the leg from b to
    // the mouse alone. Each is cut separately, so the shown leg need not be the difference of two
    // shown lengths.
    const char* first;
    const char* second;
};

// One degree of a great circle on the 6371 km sphere is 111.19492664 km.
const LengthRow kLengthRows[] = {
    // 222.38985.. and 111.19492..: rounding would give 222.39 and 111.195.
    {"two degrees along the equator", {0, 0}, {1, 0}, {2, 0}, "222.389км", "111.194км"},
    // 0.33358.. and 0.22238..: rounding would give 0.334.
    {"short legs", {0, 0}, {0.001, 0}, {0.003, 0}, "0.333км", "0.222км"},
    // Half a degree, then one degree along the meridian: 166.79239.. km.
    {"along the meridian", {10, 0}, {10, 0.5}, {10, 1.5}, "166.792км", "111.194км"},
    // The mouse back on B: the running length is |AB|, the leg 0.
    {"mouse on the last point", {0, 0}, {1, 0}, {1, 0}, "111.194км", "0км"},
};

// The last argument chooses the tool: false gives the texts of the ruler, true those of the area.
TEST(MeasureTexts, RulerBoxIsTheRunningLengthAndTheLastLegCutToThreeDecimals)
{
    for (const LengthRow& row : kLengthRows) {
        SCOPED_TRACE(row.what);
        const std::vector<LonLatPoint> points{row.a, row.b};
        const BoxTexts t = measureBoxTexts(points, row.mouse, false);
        EXPECT_EQ(t.first, QString::fromUtf8(row.first));
        EXPECT_EQ(t.second, QString::fromUtf8(row.second));
    }
}

// A length needs two points, so one point or none gives "0" without a fraction. The argument 1
// leaves out the first of the two legs: 222.389 becomes 111.194.
TEST(MeasureTexts, LengthOfOnePointIsZeroAndOfAPolylineItsLegsCut)
{
    const std::vector<LonLatPoint> one{{37.5, 55.7}};
    EXPECT_EQ(refresh_length(one), QStringLiteral("0"));
    EXPECT_EQ(refresh_length(std::vector<LonLatPoint>{}), QStringLiteral("0"));
    const std::vector<LonLatPoint> three{{0, 0}, {1, 0}, {2, 0}};
    EXPECT_EQ(refresh_length(three), QStringLiteral("222.389"));
    EXPECT_EQ(refresh_length(three, 1), QStringLiteral("111.194"));
}

// One rule for every route length shown: cut to three decimals, so a
// length typed from the box reads back as the same text.
TEST(MeasureTexts, ALengthIsCutToThreeDecimals)
{
    // 0.4469 has to become 0.446 and not 0.447. The row with 0.446 guards the opposite side: such
    // a decimal has no exact double, and the cut may not turn it into 0.445. Zeros at the end are
    // dropped, so 17.0009 reads "17".
    const struct {
        double km;
        const char* text;
    } rows[] = {{0.4469, "0.446"}, {0.446, "0.446"}, {2.5, "2.5"}, {0, "0"}, {17.0009, "17"}, {123.4567, "123.456"}};
    for (const auto& r : rows)
        EXPECT_EQ(lengthText(r.km), QString::fromUtf8(r.text)) << r.km;
    const std::vector<LonLatPoint> two{{37.6, 55.7}, {37.6071, 55.7013}};
    const QString shown = refresh_length(two);
    EXPECT_EQ(lengthText(shown.toDouble()), shown);
    // Here the 1 still takes in the leg between the two points, while the same argument left out a
    // leg in refresh_length above. The two numbers do not mean the same thing.
    EXPECT_EQ(shown, lengthText(polylineLengthKm(two, 1)));
}

// One clicked point and the mouse make a single leg, so for the ruler the whole length and the
// last leg agree. For the area they enclose nothing, and its first line is zero while the second
// still gives the distance.
TEST(MeasureTexts, TheBoxOfOnePointShowsTheDistanceInKilometresOnBothToolsSecondLine)
{
    const std::vector<LonLatPoint> one{{0, 0}};
    const BoxTexts ruler = measureBoxTexts(one, {1, 0}, false);
    EXPECT_EQ(ruler.first, QString::fromUtf8("111.194км"));
    EXPECT_EQ(ruler.second, QString::fromUtf8("111.194км"));
    const BoxTexts area = measureBoxTexts(one, {1, 0}, true);
    EXPECT_EQ(area.first, QString::fromUtf8("0кв.м. /0га"));
    EXPECT_EQ(area.second, QString::fromUtf8("111.194км")) << "a distance, not square kilometres";
}

// The second point of the pair adds up: 1.001 degrees are 111.306 km in total, and the last leg of
// 0.001 degrees is 0.111 km. The text of the first point has a space before the unit and the
// others have none, so the expected strings differ in that too.
TEST(MeasureTexts, LabelsOfTheRulerArePointLengthsAndLegs)
{
    const std::vector<LonLatPoint> three{{0, 0}, {1, 0}, {1.001, 0}};
    const BoxTexts l0 = rulerLabelTexts(three, 0);
    EXPECT_EQ(l0.first, QString::fromUtf8("0 км"));
    EXPECT_EQ(l0.second, QString::fromUtf8("0 км"));
    const BoxTexts l2 = rulerLabelTexts(three, 2);
    EXPECT_EQ(l2.first, QString::fromUtf8("111.306км"));
    EXPECT_EQ(l2.second, QString::fromUtf8("0.111км"));
}

// "<whole m²>кв.м. /<ha>га" read back as numbers.
bool readArea(const QString& text, double& m2, double& ha)
{
    // The pattern is built once and reused. It accepts whole square metres and at most two
    // decimals of hectares, so a text with a fraction of a metre or a third decimal is refused. On
    // a refusal m2 and ha keep their old values.
    static const QRegularExpression re(QString::fromUtf8("^(\\d+)кв\\.м\\. /(\\d+(\\.\\d{1,2})?)га$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    m2 = m.captured(1).toDouble();
    ha = m.captured(2).toDouble();
    return true;
}

// A square of 0.01 degrees has sides of 1111.95 m at the equator, which gives 1236431 square
// metres. At latitude 70 its width shrinks with the cosine, about 0.342, and the area falls to
// 422782. The same value is expected in the south.
TEST(MeasureTexts, AreaHoldsAtEveryLatitude)
{
    struct Row {
        double lat;
        double m2;
        double ha;
    } rows[] = {{0, 1236431, 123.64}, {70, 422782, 42.27}, {-70, 422782, 42.27}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.lat);
        // Three corners clicked, the mouse at the fourth, both turning ways.
        const std::vector<LonLatPoint> ccw{{0, r.lat}, {0.01, r.lat}, {0.01, r.lat + 0.01}};
        // The same three corners in the opposite direction. The sign of the computed area depends
        // on the direction, and the text must not.
        const std::vector<LonLatPoint> cw{{0, r.lat}, {0, r.lat + 0.01}, {0.01, r.lat + 0.01}};
        for (const auto* points : {&ccw, &cw}) {
            // The mouse goes to the corner that the list does not contain yet, which is a
            // different one for each direction.
            const LonLatPoint mouse = points == &ccw ? LonLatPoint{0, r.lat + 0.01} : LonLatPoint{0.01, r.lat};
            double m2 = 0, ha = 0;
            const QString text = measureBoxTexts(*points, mouse, true).first;
            ASSERT_TRUE(readArea(text, m2, ha)) << text.toStdString();
            EXPECT_NEAR(m2, r.m2, r.m2 * 0.005) << text.toStdString();
            EXPECT_NEAR(ha, r.ha, r.ha * 0.005) << text.toStdString();
            // The hectares are the square metres cut, not rounded.
            EXPECT_LE(ha, m2 / 10000);
            // Together with the check before, this leaves a gap of less than 0.01 below the exact
            // value, which is what cutting to two decimals allows: 42.2782 shows as 42.27.
            EXPECT_GT(ha, m2 / 10000 - 0.01);
        }
    }
    EXPECT_EQ(areaText(0), QString::fromUtf8("0кв.м. /0га"));
    // Both numbers are cut: 4719.99 gives 4719 and not 4720, and 0.471999 hectares give 0.47.
    EXPECT_EQ(areaText(4719.99), QString::fromUtf8("4719кв.м. /0.47га"));
}

// Between 179.995 and -179.995 the plain difference of longitudes is nearly 360 degrees, though
// the points are 0.01 degrees apart. The area has to match that of the same square placed at
// longitude 0.
TEST(MeasureTexts, AreaAcrossTheDateLineIsTakenTheShortWay)
{
    const std::vector<LonLatPoint> across{{179.995, 0}, {-179.995, 0}, {-179.995, 0.01}, {179.995, 0.01}};
    const std::vector<LonLatPoint> here{{0, 0}, {0.01, 0}, {0.01, 0.01}, {0, 0.01}};
    EXPECT_NEAR(sphericalAreaM2(across), sphericalAreaM2(here), 1.0);
}

// The widths depend on the fonts of the machine, so the test compares them with each other and
// expects no fixed number of pixels.
TEST(MeasureTexts, TheBoxWidthIsMeasuredInTheFontDrawn)
{
    const QFont font = measureFont();
    const int narrow = measureTextWidth(font, QStringLiteral("1км"), QStringLiteral("1км"));
    const int wide = measureTextWidth(font, QStringLiteral("1234567.891км"), QStringLiteral("1км"));
    EXPECT_GT(narrow, 0);
    EXPECT_GT(wide, narrow * 3);
    // The wider of the two lines decides.
    EXPECT_EQ(measureTextWidth(font, QStringLiteral("1км"), QStringLiteral("1234567.891км")), wide);
}

// -- the tool on the map --

bool isLineGreen(QRgb c) { return qGreen(c) > 200 && qRed(c) < 60 && qBlue(c) < 60; }

// Counts what the ruler and the area have drawn. It takes for granted that nothing else in the
// picture is this green, so the tests that use it must not write green tiles.
int greenPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += isLineGreen(image.pixel(x, y));
    return n;
}

// Puts mouse, zoom control and measuring tool together on the fixture's renderer. A click passes
// from the mouse to the tool, the tool changes its points and asks for a redraw, and the redraw
// draws them through the ruler layer.
class MeasureToolTest : public MapViewFixture {
protected:
    MeasureToolTest() : mouse(*renderer, settings), zoom(*renderer, settings), tool(*renderer, settings, mouse, zoom)
    {
        // Without the animation a move of the centre is complete when the call returns, so the
        // tests can read the new position at once.
        settings.mapAnimation = false;
        // The mouse reaches the tool through this pointer. Without it the clicks would add no
        // points.
        mouse.parts.measure = &tool;
        renderer->layers.add(tool.rulerLayer);
        // The first redraw gives the renderer its geometry and a picture, which the conversions
        // between screen and map and the drawing of the band rely on.
        renderer->refresh_screen();
    }

    void hover(int x, int y) { mouse.ImageMouseMove(HeldButtons{}, x, y); }
    // The mouse is moved first, because the point that is added is the one last hovered. A press
    // and release alone would use an older position.
    void click(int x, int y)
    {
        hover(x, y);
        mouse.ImageMouseDown(MouseButton::Left, x, y);
        mouse.ImageMouseUp(MouseButton::Left, x, y);
    }
    // Gives the screen position of a point for the current centre and zoom. The result is out of
    // date once the map is centred elsewhere, so the tests ask again after such a change.
    QPoint screenOf(double lon, double lat) const
    {
        WorldPixel p;
        calc_xy(lon, lat, renderer->curZoom, settings.baseMapType, p);
        return QPoint(int(p.x - renderer->screenOriginX()), int(p.y - renderer->screenOriginY()));
    }

    // The tool is built from the mouse and the zoom control. Members are created in the order of
    // their declaration, so it has to come last.
    MapMouse mouse;
    ZoomControl zoom;
    MeasureTool tool;
};

TEST_F(MeasureToolTest, ClicksWithNavigationOffAddTheHoveredPointsAndLeaveTheMapWhereItIs)
{
    // With the navigation off a click does not centre the map, so the second click is still meant
    // for the same view as the first.
    mouse.btNavigationClick(0, false);
    tool.btRulerClick(true);
    EXPECT_TRUE(mouse.ruler);
    const double lon = renderer->curLon;
    const double lat = renderer->curLat;
    const int redraws = renderer->redrawCount();
    click(100, 100);
    click(300, 200);
    EXPECT_EQ(renderer->redrawCount(), redraws + 2) << "each point redraws the map";
    EXPECT_EQ(renderer->curLon, lon);
    EXPECT_EQ(renderer->curLat, lat);
    ASSERT_EQ(tool.rulerPoints.size(), 2u);
    // The hovered point, cut to six decimals.
    double hl = 0, ht = 0;
    calc_LonLat(renderer->screenOriginX() + 300, renderer->screenOriginY() + 200, 3, settings.baseMapType,
                hl, ht);
    EXPECT_DOUBLE_EQ(tool.rulerPoints[1].lon, okr(hl));
    EXPECT_DOUBLE_EQ(tool.rulerPoints[1].lat, okr(ht));
}

// Navigation has not been switched off here, so one click does both jobs.
TEST_F(MeasureToolTest, AClickWithNavigationOnAddsThePointAndCentresOnIt)
{
    tool.btAreaClick(true);
    EXPECT_TRUE(mouse.area);
    const QPoint at(500, 400);
    double lon = 0, lat = 0;
    // The expected position is worked out before the click. Afterwards the map is centred
    // elsewhere and the same screen pixel means another place.
    calc_LonLat(renderer->screenOriginX() + at.x(), renderer->screenOriginY() + at.y(), 3,
                settings.baseMapType, lon, lat);
    click(at.x(), at.y());
    ASSERT_EQ(tool.rulerPoints.size(), 1u);
    // The tolerance is far finer than the six decimals to which stored points are cut, so the
    // centre has to come from the uncut position under the mouse.
    EXPECT_NEAR(renderer->curLon, lon, 1e-9);
    EXPECT_NEAR(renderer->curLat, lat, 1e-9);
}

// The button is released one pixel from where it was pressed, but the mouse went 40 pixels away in
// between. The move has to be remembered, as comparing press and release alone would take this for
// a click.
TEST_F(MeasureToolTest, AReleaseAfterADragAddsNoPoint)
{
    mouse.btNavigationClick(0, false);
    tool.btRulerClick(true);
    hover(100, 100);
    mouse.ImageMouseDown(MouseButton::Left, 100, 100);
    HeldButtons held;
    held.left = true;
    mouse.ImageMouseMove(held, 140, 100);
    mouse.ImageMouseUp(MouseButton::Left, 101, 100);
    EXPECT_TRUE(tool.rulerPoints.empty());
    // A right click adds none either.
    mouse.ImageMouseDown(MouseButton::Right, 100, 100);
    mouse.ImageMouseUp(MouseButton::Right, 100, 100);
    EXPECT_TRUE(tool.rulerPoints.empty());
}

// The band and the box are drawn straight into the renderer's picture, and what was under them is
// saved so that it can be put back on the next move. The test checks both the drawing and a
// picture that is equal again in every pixel.
TEST_F(MeasureToolTest, TheRubberBandAndBoxFollowTheMouseAndThePictureComesBack)
{
    mouse.btNavigationClick(0, false);
    tool.btRulerClick(true);
    click(100, 100);
    // A deep copy, because the tool goes on drawing into the renderer's own image.
    const QImage before = renderer->image().copy();
    hover(400, 300);
    EXPECT_TRUE(mouse.rulerBoxBackground.shown);
    // The middle between the clicked point (100, 100) and the mouse at (400, 300).
    EXPECT_TRUE(isLineGreen(renderer->image().pixel(250, 200))) << "the band runs from the point to the mouse";
    EXPECT_NE(renderer->image(), before);
    EXPECT_TRUE(tool.lastBox().first.endsWith(QString::fromUtf8("км")));
    // Both tools off: the next move puts everything back and draws nothing.
    mouse.ruler = false;
    hover(420, 310);
    // Asks the band explicitly to put back any pixels it still holds, so that the comparison does
    // not depend on when it does so.
    mouse.rubberBand.restore_line_pixels(renderer->image());
    EXPECT_EQ(renderer->image(), before);
}

// Saved pixels belong to the picture they were taken from. If they survived a redraw, the next
// move would paint pieces of the old map into the new one.
TEST_F(MeasureToolTest, ARedrawForgetsWhatTheBandAndTheBoxSavedOfTheOldPicture)
{
    mouse.btNavigationClick(0, false);
    tool.btRulerClick(true);
    click(100, 100);
    click(500, 100);
    hover(300, 500);  // band from (500, 100), box at (300, 500)
    // The area button centres the map on the last point: a new picture.
    tool.btAreaClick(true);
    const QImage clean = renderer->image().copy();
    EXPECT_TRUE(mouse.rubberBand.empty());
    EXPECT_FALSE(mouse.rulerBoxBackground.shown);
    // The next move puts back nothing of the old picture.
    const QPoint last = screenOf(tool.rulerPoints[1].lon, tool.rulerPoints[1].lat);
    hover(last.x() + 150, last.y() - 50);
    // The first two points lie on the old band from (500, 100) to (300, 500), the other two where
    // the old box was. The new band and box are further up, so these pixels must be those of the
    // fresh picture.
    for (const QPoint& p : {QPoint(325, 450), QPoint(350, 400), QPoint(310, 510), QPoint(330, 530)})
        EXPECT_EQ(renderer->image().pixel(p), clean.pixel(p)) << p.x() << "," << p.y();
}

// For an area the mouse is a corner between the last and the first point, so two bands are needed
// to close the outline. The middle of each one is checked.
TEST_F(MeasureToolTest, SwitchingToTheAreaKeepsThePointsAndItsBandClosesToTheFirst)
{
    mouse.btNavigationClick(0, false);
    tool.btRulerClick(true);
    click(100, 100);
    click(500, 100);
    tool.btAreaClick(true);
    EXPECT_FALSE(mouse.ruler);
    EXPECT_TRUE(mouse.area);
    ASSERT_EQ(tool.rulerPoints.size(), 2u);
    // The map is centred on the last point now.
    const QPoint first = screenOf(tool.rulerPoints[0].lon, tool.rulerPoints[0].lat);
    const QPoint last = screenOf(tool.rulerPoints[1].lon, tool.rulerPoints[1].lat);
    // Chosen below and to the left of the last point, so that the two bands run in clearly
    // different directions and one cannot pass for the other.
    const QPoint m(last.x() - 200, last.y() + 200);
    hover(m.x(), m.y());
    EXPECT_TRUE(isLineGreen(renderer->image().pixel((first + m) / 2))) << "band to the first point";
    EXPECT_TRUE(isLineGreen(renderer->image().pixel((last + m) / 2))) << "band to the last point";
    EXPECT_TRUE(tool.lastBox().first.contains(QString::fromUtf8("кв.м. /")));
}

// The tool buttons decide what is shown, while the points belong to both tools and outlive
// switching them off. Each stage is told apart by the number of green pixels.
TEST_F(MeasureToolTest, BothButtonsUpDrawNothingAndThePointsComeBack)
{
    mouse.btNavigationClick(0, false);
    tool.btRulerClick(true);
    click(100, 100);
    click(500, 300);
    click(300, 500);
    // Switching off and on again centres the map on the last point. The counts that follow are
    // thus taken in the same view and can be compared.
    tool.btRulerClick(false);
    tool.btRulerClick(true);  // centred on the last point
    const int drawn = greenPixels(renderer->image());
    EXPECT_GT(drawn, 300) << "the dotted polyline and its labels";
    tool.btRulerClick(false);
    EXPECT_EQ(greenPixels(renderer->image()), 0);
    EXPECT_EQ(tool.rulerPoints.size(), 3u);
    tool.btAreaClick(true);
    const int area = greenPixels(renderer->image());
    EXPECT_GT(area, 0) << "the area draws the polyline";
    EXPECT_LT(area, drawn) << "but no labels";
    tool.btRulerClick(true);
    // The same view and the same points must give exactly the same number of green pixels as
    // before.
    EXPECT_EQ(greenPixels(renderer->image()), drawn);
}

// The layer is drawn into a separate image and not into the renderer's picture. The flag is set
// directly, so no button and no redraw is involved, and the green can only come from the prerender
// pass.
TEST_F(MeasureToolTest, TheRulerIsALayerOfThePrerenderToo)
{
    tool.rulerPoints = {{0, 0}, {10, 10}};
    mouse.ruler = true;
    QImage canvas(400, 400, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    {
        // The painter ends with this block, before the pixels of the canvas are read.
        QPainter p(&canvas);
        renderer->layers.draw(LayerPass::Prerender, p, renderer->screenOriginX(), renderer->screenOriginY(),
                              canvas.size(), QPoint(), LayerSwitches::fromSettings(settings));
    }
    EXPECT_GT(greenPixels(canvas), 0);
}

TEST_F(MeasureToolTest, PressingAButtonCentresOnTheLastPointOnlyWhenThereIsOne)
{
    const int redraws = renderer->redrawCount();
    tool.btRulerClick(true);
    EXPECT_EQ(renderer->redrawCount(), redraws) << "no points: nothing redrawn";
    tool.btRulerClick(false);
    // The points are set directly, so that the centre can be compared exactly with the last of
    // them.
    tool.rulerPoints = {{1, 2}, {3, 4}};
    tool.btAreaClick(true);
    EXPECT_EQ(renderer->curLon, 3);
    EXPECT_EQ(renderer->curLat, 4);
    // True for the area as well: it tells whether either of the two tools is on. With both off it
    // turns false.
    EXPECT_TRUE(tool.menuIsRuler());
    tool.btAreaClick(false);
    EXPECT_FALSE(tool.menuIsRuler());
}

// Three deletions in a row cover the three cases: a point remains and the map goes to it, none
// remains and the map stays but is redrawn to clear the drawing, and none was there to begin with.
TEST_F(MeasureToolTest, DeletingPointsSlidesToTheNewLastAndTheLastPointLeavesTheMapWhereItIs)
{
    tool.btRulerClick(true);
    tool.rulerPoints = {{1, 2}, {3, 4}};
    // A centre away from both points, so that the move to the remaining one can be seen.
    renderer->curLon = 5;
    renderer->curLat = 6;
    // Pretends that a box is on the picture. Deleting a point has to forget it, because the
    // picture it was drawn on is replaced.
    mouse.rulerBoxBackground.shown = true;
    tool.itDeleteRulerClick();
    ASSERT_EQ(tool.rulerPoints.size(), 1u);
    EXPECT_EQ(renderer->curLon, 1);
    EXPECT_EQ(renderer->curLat, 2);
    EXPECT_FALSE(mouse.rulerBoxBackground.shown);
    renderer->curLon = 7;
    renderer->curLat = 8;
    const int redraws = renderer->redrawCount();
    tool.itDeleteRulerClick();
    EXPECT_TRUE(tool.rulerPoints.empty());
    EXPECT_EQ(renderer->curLon, 7);
    EXPECT_EQ(renderer->curLat, 8);
    EXPECT_EQ(renderer->redrawCount(), redraws + 1);
    tool.itDeleteRulerClick();  // nothing left: nothing happens
    EXPECT_EQ(renderer->redrawCount(), redraws + 1);
    tool.rulerPoints = {{1, 2}, {3, 4}};
    tool.itDeleteAllRulerClick();
    EXPECT_TRUE(tool.rulerPoints.empty());
}

// One place for the square of 0.01 degrees: the latitude of its south edge, the zoom, a view large
// enough to show it whole, and its expected area.
struct AreaCase {
    double lat;
    int zoom;
    QSize view;
    double m2;
};

class MeasureAreaOnTheMap : public MeasureToolTest, public ::testing::WithParamInterface<AreaCase> {};

// The whole way from clicks to the text in the box. The corners become screen pixels, the mouse
// turns them back into coordinates, and the area must survive that rounding within half a percent.
TEST_P(MeasureAreaOnTheMap, ThreeClickedCornersAndTheMouseAtTheFourth)
{
    const AreaCase c = GetParam();
    renderer->setViewSize(c.view);
    renderer->curZoom = c.zoom;
    // The centre of the square is put in the middle of the view, which keeps its four corners
    // inside the picture.
    renderer->curLon = 0.005;
    renderer->curLat = c.lat + 0.005;
    renderer->refresh_screen();
    // With the navigation on, each click would centre the map on its corner and could push the
    // others out of the view.
    mouse.btNavigationClick(0, false);
    tool.btAreaClick(true);
    for (const LonLatPoint corner : {LonLatPoint{0, c.lat}, LonLatPoint{0.01, c.lat}, LonLatPoint{0.01, c.lat + 0.01}}) {
        const QPoint at = screenOf(corner.lon, corner.lat);
        click(at.x(), at.y());
    }
    ASSERT_EQ(tool.rulerPoints.size(), 3u);
    const QPoint fourth = screenOf(0, c.lat + 0.01);
    hover(fourth.x(), fourth.y());
    double m2 = 0, ha = 0;
    ASSERT_TRUE(readArea(tool.lastBox().first, m2, ha)) << tool.lastBox().first.toStdString();
    EXPECT_NEAR(m2, c.m2, c.m2 * 0.005) << tool.lastBox().first.toStdString();
}

// At zoom 17 the square is about 466 pixels wide and high. At latitude 70 and zoom 16 it is about
// 233 pixels wide but 681 high, as the projection stretches the map northwards, hence the narrow
// and tall view.
INSTANTIATE_TEST_SUITE_P(Latitudes, MeasureAreaOnTheMap,
                         ::testing::Values(AreaCase{0, 17, QSize(1100, 1100), 1236431},
                                           AreaCase{70, 16, QSize(700, 1500), 422782}));

}  // namespace
