// The laid routes without a database: the points text written and read,
// the layer's pens and start marks on an offscreen picture, the row look.
#include "geo/laid_routes.h"
#include "geo/route_layer.h"
#include "map/projection.h"
#include "shell/settings.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace corvane {
namespace CORVANE_TU {

TEST(RoutePointsText, CoordinatesAreWrittenIn23CharacterExponentForm)
{
    // Each text has a sign column (a space when not negative), one digit, the point, 14 decimals,
    // E, the exponent's sign and four exponent digits: 1 + 1 + 1 + 14 + 1 + 1 + 4 = 23. The last
    // case rounds up at the 14th decimal, so the carry has to move into the exponent.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {37.61789, " 3.76178900000000E+0001"},
        {0, " 0.00000000000000E+0000"},
        {-55.755, "-5.57550000000000E+0001"},
        {0.000123, " 1.23000000000000E-0004"},
        {180, " 1.80000000000000E+0002"},
        {9.999999999999999, " 1.00000000000000E+0001"},
    };
    for (const auto& c : cases) {
        const QString t = routeCoordText(c.value);
        EXPECT_EQ(t, QLatin1String(c.text)) << c.value;
        EXPECT_EQ(t.size(), 23) << c.value;
    }
}

TEST(RoutePointsText, ASavedRouteReadsBackToTheSamePoints)
{
    // Exact equality can be asked below because these values have few enough digits: 15
    // significant ones, as the text holds, bring back the same double.
    const std::vector<LonLatPoint> points{{37.61789, 55.755826}, {-0.000001, 0}, {179.999999, -89.5}};
    const QByteArray text = routePointsText(points);
    EXPECT_TRUE(text.startsWith("3\r\n 3.76178900000000E+0001\r\n 5.57558260000000E+0001\r\n"));
    EXPECT_TRUE(text.endsWith("\r\n"));
    // Splitting at LF gives the count, six coordinate lines and an empty tail; mid(1, 6) takes the
    // six.
    for (const QByteArray& line : text.split('\n').mid(1, 6))
        EXPECT_EQ(line.size(), 24);  // 23 characters and the CR
    const RoutePointsRead r = readRoutePoints(text);
    EXPECT_TRUE(r.fault.isEmpty());
    EXPECT_EQ(r.points, points);
}

TEST(RoutePointsText, TheReaderTakesAnyNumberAndStopsAtTheFirstFault)
{
    const struct {
        const char* text;
        size_t points;
        bool fault;
    } cases[] = {
        {"2\r\n37.6\r\n55\r\n-1e-3\r\n 4.5 \r\n", 2, false},
        {"2\n37.6\n55\n1\n2\n", 2, false},  // LF alone
        {"3\r\nabc\r\n", 0, true},
        {"x\r\n1\r\n2\r\n", 0, true},
        {"", 0, false},
        {"2\r\n1\r\n2\r\n3,5\r\n4\r\n", 1, true},  // a comma is no number
        {"3\r\n1\r\n2\r\n3\r\n", 1, true},          // cut short
        {"-1\r\n", 0, true},
        {"0\r\n", 0, false},
    };
    for (const auto& c : cases) {
        // The points column counts whole points read before the fault: in the comma case the pair
        // 1, 2 is kept and the reading ends at 3,5.
        const RoutePointsRead r = readRoutePoints(QByteArray(c.text));
        EXPECT_EQ(r.points.size(), c.points) << c.text;
        EXPECT_EQ(!r.fault.isEmpty(), c.fault) << c.text;
    }
    EXPECT_EQ(readRoutePoints("2\r\n37.6\r\n55\r\n-1e-3\r\n 4.5 \r\n").points[1], (LonLatPoint{-0.001, 4.5}));
}

TEST(RouteLayerLogic, AlphaAndRowTextColour)
{
    // The values fit 255 - 25 per step: 1 gives 230 and 10 gives 5. Step 11 would give -20, so it
    // stays at 5.
    EXPECT_EQ(routeAlphaOf(0), 255);
    EXPECT_EQ(routeAlphaOf(1), 230);
    EXPECT_EQ(routeAlphaOf(10), 5);
    EXPECT_EQ(routeAlphaOf(11), 5);
    // 0x00BBGGRR: (R, G, B) = (0, 0, 64) is dark, (255, 255, 192) light.
    EXPECT_EQ(routeTextColour(0x400000), QColor(Qt::white));
    // Here the mean of the inverted channels is (0 + 0 + 63) / 3 = 21, far below 128; the dark
    // colour above gives about 233.
    EXPECT_EQ(routeTextColour(0xC0FFFF), QColor(Qt::black));
    // The mean of (255 - R) ... exactly 128 is not above it.
    EXPECT_EQ(routeTextColour(0x7F7F7F), QColor(Qt::black));
}

TEST(RouteLayerLogic, NoRouteIsExactlyAnEmptyName)
{
    ArtLaidRoute r;
    EXPECT_TRUE(no_route(r));
    r.name = QStringLiteral("стоянка");
    r.length = 0;  // a named route of length 0 stays a route
    EXPECT_FALSE(no_route(r));
}

// A tree of routes and an offscreen picture around a point.
class RouteLayerRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings.baseMapType = 0;
        settings.routeWidth = 1;
        settings.routeAlpha = 0;
        settings.newRouteWidth = 1;
        settings.newRouteColor = 0x00FF00;
        WorldPixel w;
        calc_xy(37.6, 55.75, zoom, settings.baseMapType, w);
        // The point sits at (100, 100) of the picture.
        originX = w.x - 100;
        originY = w.y - 100;
    }
    void add(const QString& group, const ArtLaidRoute& r)
    {
        BookmarkRow row;
        row.id = r.id;
        row.group = group;
        row.name = r.name;
        row.checked = r.checked;
        const int n = routes.tree.addRow(row);
        // One row can add several nodes, since a group path makes its groups, so the route list is
        // resized to the whole tree before the node's number is used as its index.
        routes.routes.resize(size_t(routes.tree.size()));
        if (n >= 0)
            routes.routes[size_t(n)] = r;
    }
    QImage render()
    {
        QImage img(200, 200, QImage::Format_ARGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        layer.refresh_lines(p, originX, originY, img.rect());
        return img;
    }
    // Counts pixels that aren't the white render() fills in. QRect's right and bottom are
    // inclusive, so QRect(97, 97, 7, 7) covers 97 to 103.
    static int coloured(const QImage& img, QRect in = QRect(0, 0, 200, 200))
    {
        int n = 0;
        for (int y = in.top(); y <= in.bottom(); ++y)
            for (int x = in.left(); x <= in.right(); ++x)
                if (img.pixel(x, y) != qRgb(255, 255, 255))
                    ++n;
        return n;
    }

    // Members are initialised in the order declared: draft has to come before routes, and routes,
    // settings and zoom before layer, whose initialiser takes them.
    Settings settings;
    LaidRouteDraft draft;
    LaidRoutes routes{draft};
    int zoom = 12;
    RouteLayer layer{routes, settings, zoom};
    qint64 originX = 0;
    qint64 originY = 0;
};

TEST_F(RouteLayerRender, NoPointsDrawNothingOnePointOnlyItsStartMark)
{
    ArtLaidRoute r;
    r.id = 1;
    r.name = QStringLiteral("пусто");
    r.checked = true;
    r.color = 0x0000FF;
    add(QStringLiteral("g"), r);
    EXPECT_EQ(coloured(render()), 0);

    routes.routes[size_t(routes.nodeOf(1))].points = {{37.6, 55.75}};
    const QImage one = render();
    EXPECT_GT(coloured(one, QRect(97, 97, 7, 7)), 0);
    // Equal counts mean that nothing was drawn outside 95 to 104 on either axis.
    EXPECT_EQ(coloured(one), coloured(one, QRect(95, 95, 10, 10)));
}

TEST_F(RouteLayerRender, OnlyCheckedRoutesDrawInTheirColour)
{
    ArtLaidRoute r;
    r.id = 1;
    r.name = QStringLiteral("r");
    r.color = 0x0000FF;  // red
    // Both points share a latitude, so the line is level and its middle can be found from the
    // middle longitude alone.
    r.points = {{37.6, 55.75}, {37.61, 55.75}};
    add(QStringLiteral("g"), r);
    settings.routeWidth = 4;
    EXPECT_EQ(coloured(render()), 0);
    routes.checkAll(BookmarkTree::CheckAll::All);
    const QImage img = render();
    EXPECT_GT(coloured(img), 20);
    // The middle of the line is red.
    WorldPixel w;
    calc_xy(37.605, 55.75, zoom, 0, w);
    const QRgb mid = img.pixel(int(w.x - originX), int(w.y - originY));
    // Colours are 0x00BBGGRR, so 0x0000FF is red; read the other way round it would draw blue and
    // fail here.
    EXPECT_GT(qRed(mid), 200);
    EXPECT_LT(qGreen(mid), 80);
}

TEST_F(RouteLayerRender, TheRouteBeingLaidDrawsOnlyWhileItsBoxIsTickedWithTwoCircles)
{
    draft.newRoutePoints = {{37.6, 55.75}};
    draft.chLength = false;
    EXPECT_EQ(coloured(render()), 0);
    draft.chLength = true;
    const QImage laid = render();
    // Two circles (i = 1, 2): nothing at the i = 0 ring's corner (100, 100)
    // that a laid route's third circle would cover at (100..103).
    ArtLaidRoute r;
    r.id = 1;
    r.name = QStringLiteral("r");
    r.checked = true;
    r.color = 0x00FF00;
    r.points = {{37.6, 55.75}};
    add(QStringLiteral("g"), r);
    // The box is unticked so that only the saved route is drawn; both are green with width 1,
    // which leaves the circles to make the difference in count.
    draft.chLength = false;
    const QImage three = render();
    EXPECT_GT(coloured(three, QRect(95, 95, 10, 10)), coloured(laid, QRect(95, 95, 10, 10)));
}

}  // namespace
}  // namespace corvane
