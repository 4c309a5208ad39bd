// The schedule graph's layout: line length and picture width at scale 80,
// an object at an inner stop, on and off its route past the end, group
// separators, the zoom bounds, the last-position text; the window paints
// the bands it shows and the info strip.
#include "monitor/schedule_graph.h"
#include "monitor/windows/tfmgraph.h"
#include "shell/geo_math.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// Longitude on the equator of a point km kilometres east of 0.
double lonAt(double km)
{
    // Dividing by length_coords' own length for one degree gives degrees that the same function
    // measures back as km. The relation is linear only along the equator, so whatever is placed
    // with it needs latitude 0.
    return km / length_coords(0, 0, 1, 0);
}

sched stop(const QString& name, double km)
{
    sched s;
    s.name = name;
    s.lon = lonAt(km);
    s.lat = 0;
    return s;
}

// Names the stops A, B, C by their index, so a stop can be told by its letter. It fills stops,
// which the layout draws, and leaves points empty.
mas_sched run(qint32 obj, qint32 group, const QVector<double>& stopsKm)
{
    mas_sched r;
    r.id_obj = obj;
    r.group_id = group;
    r.group_name = QStringLiteral("Группа %1").arg(group);
    r.name_schedule = QStringLiteral("Маршрут");
    for (int i = 0; i < stopsKm.size(); ++i)
        r.stops << stop(QString(QChar(u'A' + i)), stopsKm[i]);
    return r;
}

// Answers the layout's object lookups from a map that the test fills. An id that was not placed
// gives nullopt, which stands for a run whose object is unknown.
struct Objects : GraphObjects {
    QMap<qint32, GraphObject> at;
    void place(qint32 id, double km)
    {
        GraphObject o;
        o.id = id;
        o.name = QStringLiteral("Газель");
        o.plate = QStringLiteral("А001АА");
        o.lon = lonAt(km);
        o.lat = 0;
        at[id] = o;
    }
    std::optional<GraphObject> objectOf(qint32 id) override
    {
        // The check has to come first: operator[] on a missing key would insert a default object
        // and return it as if it had been found.
        if (!at.contains(id))
            return std::nullopt;
        return at[id];
    }
};

// At scale 80 a kilometre takes 80 pixels: B at 10 km lands on x 800, and 25 km make 2000, with
// the line ending 4 pixels further. The 800 passed in is the image width, which the picture
// outgrows here.
TEST(ScheduleGraph, TwentyFiveKilometresAtScale80EndAt2004InA2100PixelPicture)
{
    Objects objects;
    const GraphLayout l = graphLayout({run(1, 1, {0, 10, 25})}, 80, 800, objects);
    ASSERT_EQ(l.bands.size(), 1);
    EXPECT_EQ(l.bands[0].lineEnd, 2004);
    EXPECT_EQ(l.width, 2100);
    // One band is 106 pixels high, and the picture adds 50 more once, not per band.
    EXPECT_EQ(l.height, 106 + 50);
    EXPECT_EQ(l.bands[0].stops[0].x, 1);
    EXPECT_EQ(l.bands[0].stops[1].x, 800);
    EXPECT_TRUE(l.bands[0].stops[1].upper);
    EXPECT_FALSE(l.bands[0].stops[2].upper);
    // A wider image keeps its width.
    EXPECT_EQ(graphLayout({run(1, 1, {0, 10})}, 80, 1200, objects).width, 1200);
}

TEST(ScheduleGraph, ObjectsOnTheirRouteAtAStopAndPastTheEnd)
{
    struct Case {
        const char* name;
        double km;
        bool onRoute;
        int segment;
    };
    // A segment is numbered by its start stop, so 0 is A to B and 1 is B to C. An object exactly
    // at B belongs to the segment that ends there. Past the end the last segment is kept, and the
    // route's tolerance lies somewhere between 0.15 and 0.3 km.
    const Case cases[] = {
        {"at the inner stop", 10, true, 0},
        {"between B and C", 14, true, 1},
        {"0.15 km past the end", 25.15, true, 1},
        {"0.3 km past the end", 25.3, false, 1},
    };
    for (const Case& c : cases) {
        Objects objects;
        objects.place(1, c.km);
        const GraphLayout l = graphLayout({run(1, 1, {0, 10, 25})}, 80, 800, objects);
        const GraphBandLayout& b = l.bands[0];
        EXPECT_TRUE(b.hasObject) << c.name;
        EXPECT_EQ(b.onRoute, c.onRoute) << c.name;
        EXPECT_EQ(b.segment, c.segment) << c.name;
        // B is drawn at x 800, so the marker is expected at 801.
        if (c.km == 10) {
            EXPECT_EQ(b.objectX, b.stops[1].x + 1) << c.name;
        }
        EXPECT_TRUE(b.caption.contains(QStringLiteral("Группа 1: Маршрут // "))) << b.caption.toStdString();
        EXPECT_TRUE(b.caption.contains(QStringLiteral("\"Газель\""))) << b.caption.toStdString();
    }
    // Without the object, or with one stop, no marker and no caption.
    Objects none;
    EXPECT_FALSE(graphLayout({run(1, 1, {0, 10})}, 80, 800, none).bands[0].hasObject);
    Objects one;
    one.place(1, 0);
    // The object stands right on the single stop, yet one stop makes no segment to place it on.
    EXPECT_FALSE(graphLayout({run(1, 1, {0})}, 80, 800, one).bands[0].hasObject);
}

// The groups are 1, 1, 2. Band 0 is followed by its own group and stays thin, band 1 is the last
// of group 1, and band 2 ends its group because the list ends.
TEST(ScheduleGraph, ThickSeparatorsEndEachGroupAndZoomStaysInBounds)
{
    Objects objects;
    const GraphLayout l = graphLayout({run(1, 1, {0, 5}), run(2, 1, {0, 5}), run(3, 2, {0, 5})}, 80, 800, objects);
    ASSERT_EQ(l.bands.size(), 3);
    EXPECT_FALSE(l.bands[0].thickSeparator);
    EXPECT_TRUE(l.bands[1].thickSeparator);
    EXPECT_TRUE(l.bands[2].thickSeparator);
    // Three bands of 106 pixels each.
    EXPECT_EQ(l.bands[2].bottom, 318);
    EXPECT_EQ(zoomedScale(80, 10), 90);
    // Steps that would leave the range 10 to 1000 stop at its bounds.
    EXPECT_EQ(zoomedScale(10, -10), 10);
    EXPECT_EQ(zoomedScale(1000, 10), 1000);
    EXPECT_EQ(bandAt(105), 0);
    EXPECT_EQ(bandAt(106), 1);
}

// The first text has a place name, no course (angle -1) and starter 0, which reads as ignition on.
// The second has a course, NOP in place of a name, so the coordinates appear, and starter 1, which
// reads as off.
TEST(ScheduleGraph, TheLastPositionText)
{
    GraphPosition p;
    p.shownTime = 45356.5;  // 2024-03-05 12:00
    p.fix.system = 2;
    p.fix.contr = QStringLiteral("Склад [CAM]");
    p.fix.height = 150;
    p.fix.speed = 10;
    p.fix.satellite = 9;
    p.fix.angle = -1;
    p.fix.starter = 0;
    p.fix.online = 1;
    // The stored speed counts nautical miles: 10 × 1.852 = 18.52, shown as 19 km/h. With false the
    // same 10 is shown unconverted. The [CAM] mark is dropped from the place name.
    const QString text = get_gps(p, true, 1);
    EXPECT_EQ(text, QString::fromUtf8("05.03.2024 12:00:00 (GPS+ГЛОНАСС) Склад Высота=150мСкорость=19 км/чСпутники=9"
                                      "Зажигание=вкл.(Online)"));
    p.fix.angle = 90;
    p.fix.contr = QStringLiteral("NOP");
    p.fix.lat = 55.5;
    p.fix.lon = 37.25;
    p.fix.starter = 1;
    p.fix.online = 0;
    const QString second = get_gps(p, false, 1);
    EXPECT_TRUE(second.contains(QString::fromUtf8("Курс=90° "))) << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("N55.5"))) << second.toStdString();
    EXPECT_TRUE(second.contains(QString::fromUtf8("Скорость=10 миль/ч"))) << second.toStdString();
    EXPECT_TRUE(second.endsWith(QString::fromUtf8("Зажигание=выкл.(Offline)"))) << second.toStdString();
}

// Feeds the window from plain fields. The test changes before between two refreshes to turn the
// marker round.
struct Host : GraphHost {
    QVector<mas_sched> list;
    Objects objects;
    std::optional<std::pair<double, double>> before;
    const QVector<mas_sched>& runs() override { return list; }
    std::optional<GraphObject> objectOf(qint32 id) override { return objects.objectOf(id); }
    std::optional<GraphPosition> positionOf(qint32) override { return GraphPosition(); }
    std::optional<std::pair<double, double>> previousPosition(qint32) override { return before; }
    QColor routeColour() override { return QColor(255, 255, 0); }
    bool speedInKmh() override { return true; }
    int coordFormat() override { return 1; }
};

TEST(ScheduleGraphWindow, PaintsTheBandsInViewAndTheObjectsDirection)
{
    // Declared ahead of the window, which keeps a pointer to it, so that it is destroyed after the
    // window.
    Host host;
    host.list = {run(1, 1, {0, 5, 9}), run(2, 2, {0, 4})};
    host.objects.place(1, 6);
    host.objects.place(2, 40);  // off its route
    TfmGraph graph;
    graph.resize(800, 572);
    graph.setHost(&host);
    graph.show();
    QCoreApplication::processEvents();
    // The pixels checked below reach down to the second band, whose bottom is at 212, so a shorter
    // view could not show them.
    ASSERT_GE(graph.viewSize().height(), 300);
    // The marker points right when the object is nearer its segment's start
    // stop (B, 5 km) than the position before it was.
    host.before = std::pair{lonAt(5.5), 0.0};
    graph.refresh_scr();
    EXPECT_EQ(graph.lbZoom->text(), "8");
    ASSERT_EQ(graph.layout().bands.size(), 2);
    // The object is at 6 km, 1 km from B. It was 0.5 km away before, so it has moved off from B.
    // From 8 km, tried next, it was 3 km away and has come nearer.
    EXPECT_FALSE(graph.pointsRight(0));
    host.before = std::pair{lonAt(8), 0.0};
    graph.refresh_scr();
    EXPECT_TRUE(graph.pointsRight(0));
    const QImage& v = graph.view();
    ASSERT_FALSE(v.isNull());
    // The thick separator below band 1 (a group ends there) and the route line.
    EXPECT_EQ(v.pixelColor(300, 106 - 4), QColor(188, 170, 6));
    EXPECT_EQ(v.pixelColor(200, 106 - 47), QColor(255, 255, 0));
    // Band 2: off its route, the red warning.
    bool red = false;
    // Searches an area inside band 2 for one pure red pixel, because where the letters fall
    // depends on the font.
    for (int y = 212 - 70; y < 212 - 55 && !red; ++y)
        for (int x = 4; x < 200 && !red; ++x)
            red = v.pixelColor(x, y) == QColor(255, 0, 0);
    EXPECT_TRUE(red);

    graph.AdvGlowButton48->click();
    EXPECT_EQ(graph.graphScale, 90);
    // y 120 lies below 106, so the pointer is over the second band.
    graph.imageMouseMove(10, 120, false);
    bool green = false;
    const QImage& s = graph.strip();
    // A range of greens is accepted, since smoothed letter edges need not have the exact pen
    // colour.
    for (int y = 0; y < s.height() && !green; ++y)
        for (int x = 0; x < 200 && !green; ++x)
            green = s.pixelColor(x, y).green() > 200 && s.pixelColor(x, y).red() < 60;
    EXPECT_TRUE(green);
}

}  // namespace
}  // namespace corvane
