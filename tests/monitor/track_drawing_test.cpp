// The track layers drawn into pictures: leg styles, the drawn part and its
// length, culling, the rasterised dense track, parking marks, the car
// picture with its hint, labels and the end arrow.
#include "map/projection.h"
#include "monitor/point_order.h"
#include "monitor/track_drawing.h"
#include "shell/geo_math.h"
#include "shell/numtext.h"
#include "shell/settings.h"
#include "tests/monitor/track_fixture.h"
#include "tests/support/fake_track_layer_host.h"

#include <QImage>
#include <algorithm>
#include <functional>
#include <map>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

namespace corvane {
namespace CORVANE_TU {

using test::PointSpec;

constexpr int kW = 400;
constexpr int kH = 300;
constexpr int kZoom = 15;
constexpr int kBase = 1;
constexpr double kLat = 55.75;
constexpr double kLon = 37.62;

const QColor kOnline(255, 255, 0);
const QColor kOffline(0, 128, 0);
const QColor kGap(255, 0, 0);
const QColor kSpeeding(0, 0, 255);

qint32 tcolor(const QColor& c)
{
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

class TrackDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings.trackColorOnline = tcolor(kOnline);
        settings.trackColorOffline = tcolor(kOffline);
        settings.noSatColor = tcolor(kGap);
        settings.speedingColor = tcolor(kSpeeding);
        settings.trackWidth = 3;
        settings.noSatWidth = 3;
        settings.trackStyleOffline = 0;
        settings.trackArrows = false;
        settings.hideTrackNodes = true;
        host.attach(layer);
        host.hooks.zoom = [this] { return zoom; };
        host.hooks.baseMapType = [] { return kBase; };
        host.hooks.gaugeMaxSpeed = [] { return 200; };
        setZoom(kZoom);
    }

    // The view centred on (kLon, kLat) at zoom z.
    void setZoom(int z)
    {
        zoom = z;
        WorldPixel c;
        calc_xy(kLon, kLat, zoom, kBase, c);
        ox = c.x - kW / 2;
        oy = c.y - kH / 2;
    }

    QPoint screen(double lon, double lat) const
    {
        WorldPixel w;
        calc_xy(lon, lat, zoom, kBase, w);
        return QPoint(int(w.x - ox), int(w.y - oy));
    }

    QImage draw()
    {
        QImage img(kW, kH, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        layer.refresh_groute(p, ox, oy);
        layer.refresh_p(p, ox, oy);
        layer.refresh_car(p, ox, oy, true);
        return img;
    }

    void setPoints(const std::vector<PointSpec>& specs)
    {
        sel.trackPoints = test::makePoints(specs);
        sel.objectIndex = 0;
        sel.changed();
    }

    static QColor at(const QImage& img, QPoint p) { return img.pixelColor(p); }
    static QPoint mid(QPoint a, QPoint b) { return (a + b) / 2; }

    int countColour(const QImage& img, const QColor& c) const
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y) == c)
                    ++n;
        return n;
    }

    Settings settings;
    Selection sel;
    test::FakeTrackLayerHost host;
    TrackLayer layer{sel, settings};
    int zoom = kZoom;
    qint64 ox = 0;
    qint64 oy = 0;
};

TEST_F(TrackDrawing, LegsTakeTheirStyle)
{
    // Newest first, along a line of latitude; each leg takes the style of
    // its older end and of the time to the newer one.
    setPoints({{.sec = 3000, .lon = kLon - 0.004, .speed = 30},
               {.sec = 2940, .lon = kLon - 0.002, .speed = 30, .online = 0},  // offline
               {.sec = 2880, .lon = kLon, .speed = 49},                       // 90.75 km/h: speeding
               {.sec = 2820, .lon = kLon + 0.002, .speed = 30},
               {.sec = 2160, .lon = kLon + 0.004, .speed = 30}});  // 11 minutes: a gap
    const QImage img = draw();
    const QPoint p0 = screen(kLon - 0.004, kLat), p1 = screen(kLon - 0.002, kLat), p2 = screen(kLon, kLat),
                 p3 = screen(kLon + 0.002, kLat), p4 = screen(kLon + 0.004, kLat);
    EXPECT_EQ(at(img, mid(p0, p1)), kOffline);
    EXPECT_EQ(at(img, mid(p1, p2)), kSpeeding);
    EXPECT_EQ(at(img, mid(p2, p3)), kOnline);
    EXPECT_EQ(at(img, mid(p3, p4)), kGap);
}

TEST_F(TrackDrawing, ListOutOfOrderDrawsAsTheOrderedList)
{
    // The same positions, stops and a parking given out of order and in
    // order: the same legs, the same length.
    std::vector<PointSpec> specs;
    for (int i = 0; i < 40; ++i)
        specs.push_back({.sec = 5000 - 37 * i - (i % 4 == 1 ? 20 : 0), .lat = kLat + (i % 3) * 0.0003,
                         .lon = kLon - 0.004 + i * 0.0002, .speed = 20 + i, .code = i % 9 == 4 ? 253 : 255,
                         .online = i % 6 ? 1 : 0});
    for (bool extended : {false, true}) {
        settings.extendedPositions = extended;
        std::vector<PointSpec> shuffled = specs;
        std::reverse(shuffled.begin() + 5, shuffled.begin() + 20);
        std::swap(shuffled[30], shuffled[31]);
        setPoints(shuffled);
        const QImage unordered = draw();
        const double unorderedLength = sel.trackLengthExact;
        order_points(sel.trackPoints);
        sel.changed();
        const QImage ordered = draw();
        EXPECT_TRUE(unordered == ordered) << "extended " << extended;
        EXPECT_EQ(unorderedLength, sel.trackLengthExact) << "extended " << extended;
        EXPECT_GT(sel.trackLengthExact, 0.3);
    }
}

TEST_F(TrackDrawing, GapThresholdIsInSeconds)
{
    // Nine minutes (540 s) are below the 600 s threshold; eleven are above.
    setPoints({{.sec = 2000, .lon = kLon - 0.002, .speed = 30},
               {.sec = 2000 - 540, .lon = kLon, .speed = 30},
               {.sec = 2000 - 540 - 660, .lon = kLon + 0.002, .speed = 30}});
    const QImage img = draw();
    EXPECT_EQ(at(img, mid(screen(kLon - 0.002, kLat), screen(kLon, kLat))), kOnline);
    EXPECT_EQ(at(img, mid(screen(kLon, kLat), screen(kLon + 0.002, kLat))), kGap);
}

TEST_F(TrackDrawing, SpeedAboveTheGaugeMaximumKeepsTheNormalColour)
{
    setPoints({{.sec = 100, .lon = kLon - 0.002, .speed = 30},
               {.sec = 90, .lon = kLon, .speed = 48},
               {.sec = 80, .lon = kLon + 0.002, .speed = 120}});  // 222 km/h > 200
    const QImage img = draw();
    EXPECT_EQ(at(img, mid(screen(kLon - 0.002, kLat), screen(kLon, kLat))), kOnline);
    EXPECT_EQ(at(img, mid(screen(kLon, kLat), screen(kLon + 0.002, kLat))), kOnline);
}

TEST_F(TrackDrawing, PlayerPositionLimitsTheDrawnPartAndTheLength)
{
    setPoints({{.sec = 100, .lon = kLon - 0.002, .speed = 30},
               {.sec = 90, .lon = kLon, .speed = 30},
               {.sec = 80, .lon = kLon + 0.002, .speed = 30}});
    std::pair<int, int> slider{3, 2};  // the player at the second point
    host.hooks.slider = [&slider] { return slider; };
    QImage img = draw();
    EXPECT_EQ(at(img, mid(screen(kLon - 0.002, kLat), screen(kLon, kLat))), QColor(Qt::white));
    EXPECT_EQ(at(img, mid(screen(kLon, kLat), screen(kLon + 0.002, kLat))), kOnline);
    const double leg = length_coords(kLon, kLat, kLon + 0.002, kLat);
    EXPECT_NEAR(sel.trackLengthExact, leg, 1e-12);
    EXPECT_EQ(sel.trackLengthKm, okr2(1, leg));

    slider = {3, 3};
    img = draw();
    EXPECT_NEAR(sel.trackLengthExact, 2 * leg, 1e-9);
    settings.wholeRoute = true;
    slider = {3, 1};
    img = draw();
    EXPECT_NEAR(sel.trackLengthExact, 2 * leg, 1e-9);

    // A slider wider than the track (records removed since) stays inside it.
    settings.wholeRoute = false;
    slider = {50, 1};
    img = draw();
    EXPECT_EQ(sel.trackLengthExact, 0.0);
}

TEST_F(TrackDrawing, TrackOutsideTheViewDrawsNothingButCountsItsLength)
{
    setPoints({{.sec = 100, .lat = kLat + 1, .speed = 30}, {.sec = 90, .lat = kLat + 1, .lon = kLon + 0.01, .speed = 30}});
    const QImage img = draw();
    EXPECT_EQ(countColour(img, QColor(Qt::white)), kW * kH);
    EXPECT_EQ(layer.lastVisibleLegs(), 0);
    EXPECT_GT(sel.trackLengthExact, 0.5);
}

TEST_F(TrackDrawing, DenseTrackIsRasterisedAlongTheSamePixels)
{
    // A zigzag of 60000 legs inside the view: too many for pens.
    std::vector<PointSpec> specs;
    for (int i = 0; i < 60001; ++i)
        specs.push_back({.sec = 200000 - i, .lat = kLat + ((i / 2) % 2 ? 0.0004 : -0.0004),
                         .lon = kLon - 0.004 + (i % 1000) * 0.000008, .speed = 30});
    setPoints(specs);
    settings.trackWidth = 0;
    const QImage img = draw();
    EXPECT_GT(layer.lastRasterisedLegs(), TrackLayer::kPenLegLimit);
    EXPECT_GT(countColour(img, kOnline), 500);

    // The same short track draws with pens.
    specs.resize(50);
    setPoints(specs);
    draw();
    EXPECT_EQ(layer.lastRasterisedLegs(), 0);
}

TEST_F(TrackDrawing, ZoomingBackShowsTheSamePixelsAsAFreshDrawing)
{
    // A dense track, rasterised once per zoom; zooming out and back shows
    // kept pictures, which must be those a layer drawing afresh makes.
    std::vector<PointSpec> specs;
    for (int i = 0; i < 60001; ++i)
        specs.push_back({.sec = 200000 - i, .lat = kLat + ((i / 2) % 2 ? 0.0004 : -0.0004) + (i % 7) * 0.00002,
                         .lon = kLon - 0.004 + (i % 1000) * 0.000008, .speed = i % 3 ? 30 : 90,
                         .online = i % 5 ? 1 : 0});
    setPoints(specs);
    settings.trackWidth = 0;
    settings.speedLimit = 100;
    std::map<int, QImage> first;
    for (int z : {16, 15, 14, 13, 14, 15, 16, 14, 16}) {
        setZoom(z);
        const QImage img = draw();
        ASSERT_GT(layer.lastRasterisedLegs(), 0) << "zoom " << z;
        Selection freshSel;
        freshSel.trackPoints = sel.trackPoints;
        freshSel.objectIndex = 0;
        freshSel.changed();
        TrackLayer fresh(freshSel, settings);
        fresh.host = layer.host;
        QImage expected(kW, kH, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::white);
        {
            QPainter p(&expected);
            fresh.refresh_groute(p, ox, oy);
            fresh.refresh_p(p, ox, oy);
            fresh.refresh_car(p, ox, oy, true);
        }
        ASSERT_TRUE(img == expected) << "zoom " << z;
        if (first.count(z))
            EXPECT_TRUE(img == first[z]) << "zoom " << z;
        first[z] = img;
    }
}

TEST_F(TrackDrawing, PicturesMadeAheadAreThoseOfAFreshDrawingAndNeverStale)
{
    // After a redraw the pictures of the neighbouring zooms are made on a
    // worker; a later zoom shows one only while it is of the same track and
    // styles, and it must be the picture a layer drawing afresh makes.
    const auto dense = [](double shift) {
        std::vector<PointSpec> specs;
        for (int i = 0; i < 60001; ++i)
            specs.push_back({.sec = 200000 - i,
                             .lat = kLat + shift + ((i / 2) % 2 ? 0.0004 : -0.0004) + (i % 7) * 0.00002,
                             .lon = kLon - 0.004 + (i % 1000) * 0.000008, .speed = i % 3 ? 30 : 90,
                             .online = i % 5 ? 1 : 0});
        return specs;
    };
    setPoints(dense(0));
    settings.trackWidth = 0;
    settings.speedLimit = 100;
    struct Step {
        const char* what;
        int zoom;
        bool waitFirst;  // the view settled before the change
        std::function<void()> change;
        int fromAhead;  // 1: must show a picture made ahead, 0: must not, -1: either
    };
    const Step steps[] = {
        {"first drawing", 15, false, nullptr, 0},
        {"zoom in, made ahead", 16, true, nullptr, 1},
        {"zoom out twice, the one below made ahead", 14, true, [this] { setZoom(15); draw(); }, 1},
        {"styles changed after the work ahead", 13, true, [this] { settings.speedLimit = 50; }, 0},
        {"colour changed after the work ahead", 12, true, [this] { settings.trackColorOnline = tcolor(kGap); }, 0},
        {"track changed after the work ahead", 13, true, [&] { setPoints(dense(0.0003)); }, 0},
        {"track changed while the worker runs", 14, false, [&] { setPoints(dense(-0.0002)); }, 0},
        // The cancelled work makes way at once: the redraw of the new track
        // starts the work ahead of its own neighbouring zooms.
        {"track changed just after the work started, made ahead of the new track", 15, false,
         [&] {
             draw();
             setPoints(dense(0.0001));
             draw();
             layer.waitForWorkAhead();
         },
         1},
        {"zoom without waiting", 15, false, nullptr, -1},
        // A redraw starts work ahead only while no worker runs: the zoom
        // above took its place while the stale work still ran, so the view
        // is repainted once it has settled, which starts that work.
        {"zoom in after the changes, made ahead", 16, true,
         [this] {
             draw();
             layer.waitForWorkAhead();
         },
         1},
    };
    for (const Step& step : steps) {
        if (step.waitFirst)
            layer.waitForWorkAhead();
        if (step.change)
            step.change();
        setZoom(step.zoom);
        const QImage img = draw();
        ASSERT_GT(layer.lastRasterisedLegs(), 0) << step.what;
        if (step.fromAhead >= 0)
            EXPECT_EQ(layer.lastDrawnFromWorkAhead(), step.fromAhead == 1) << step.what;
        Selection freshSel;
        freshSel.trackPoints = sel.trackPoints;
        freshSel.objectIndex = 0;
        freshSel.changed();
        TrackLayer fresh(freshSel, settings);
        fresh.host = layer.host;
        QImage expected(kW, kH, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::white);
        {
            QPainter p(&expected);
            fresh.refresh_groute(p, ox, oy);
            fresh.refresh_p(p, ox, oy);
            fresh.refresh_car(p, ox, oy, true);
        }
        EXPECT_TRUE(img == expected) << step.what;
    }
}

TEST_F(TrackDrawing, PicturesOfALongTrackMadeAheadAreThoseOfAFreshDrawing)
{
    // A track long enough to be read in pieces: the worker ahead reads and
    // draws them one at a time, a redraw all at once; the pictures must be
    // the same, with dashed and wide pens, and with node marks and leg
    // arrows in the view.
    struct Case {
        const char* what;
        int width;
        int style;  // pen style code of the online and offline legs
        bool marks;
    };
    const Case cases[] = {
        {"solid one-pixel pens", 0, 0, false},
        {"dashed pens two pixels wide", 2, 2, false},
        {"node marks and leg arrows asked for (too many to show)", 0, 0, true},
    };
    std::vector<PointSpec> specs;
    for (int i = 0; i < 120001; ++i)
        specs.push_back({.sec = 400000 - i, .lat = kLat + ((i / 2) % 2 ? 0.0004 : -0.0004) + (i % 7) * 0.00002,
                         .lon = kLon - 0.006 + (i % 1500) * 0.000008, .speed = i % 3 ? 30 : 90,
                         .online = i % 5 ? 1 : 0});
    settings.speedLimit = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.trackWidth = c.width;
        settings.trackStyleOnline = quint8(c.style);
        settings.trackStyleOffline = quint8(c.style);
        settings.hideTrackNodes = !c.marks;
        settings.trackArrows = c.marks;
        setPoints(specs);
        setZoom(15);
        draw();
        ASSERT_GT(layer.lastRasterisedLegs(), 0);
        layer.waitForWorkAhead();
        setZoom(16);
        const QImage img = draw();
        EXPECT_TRUE(layer.lastDrawnFromWorkAhead());
        Selection freshSel;
        freshSel.trackPoints = sel.trackPoints;
        freshSel.objectIndex = 0;
        freshSel.changed();
        TrackLayer fresh(freshSel, settings);
        fresh.host = layer.host;
        QImage expected(kW, kH, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::white);
        {
            QPainter p(&expected);
            fresh.refresh_groute(p, ox, oy);
            fresh.refresh_p(p, ox, oy);
            fresh.refresh_car(p, ox, oy, true);
        }
        EXPECT_FALSE(fresh.lastDrawnFromWorkAhead());
        EXPECT_TRUE(img == expected);
    }
}

TEST_F(TrackDrawing, WithThePrerenderOnTheWorkAheadStartsFromTheDrawingOverTheSurroundings)
{
    // The pre-render's hand-over draws the legs again over the view's
    // surroundings; with it on, the view's own redraw leaves the work ahead
    // to that drawing, so that it does not run while the picture of the
    // surroundings is being made.
    struct Case {
        const char* what;
        bool prerender;
        bool surroundings;  // the hand-over's drawing follows the view's
        bool fromAhead;     // the next zoom shows a picture made ahead
    };
    const Case cases[] = {
        {"pre-render off: the view's redraw starts it", false, false, true},
        {"pre-render on, no hand-over yet", true, false, false},
        {"pre-render on, after the hand-over", true, true, true},
    };
    std::vector<PointSpec> specs;
    for (int i = 0; i < 60001; ++i)
        specs.push_back({.sec = 200000 - i, .lat = kLat + ((i / 2) % 2 ? 0.0004 : -0.0004) + (i % 7) * 0.00002,
                         .lon = kLon - 0.004 + (i % 1000) * 0.000008, .speed = i % 3 ? 30 : 90,
                         .online = i % 5 ? 1 : 0});
    settings.trackWidth = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.mapRasterCache = c.prerender;
        setPoints(specs);
        setZoom(15);
        draw();
        ASSERT_GT(layer.lastRasterisedLegs(), 0);
        if (c.surroundings) {
            // The surroundings: three views each way around this one.
            QImage big(3 * kW, 3 * kH, QImage::Format_RGB32);
            big.fill(Qt::white);
            QPainter p(&big);
            layer.refresh_groute(p, ox - kW, oy - kH, true);
        }
        layer.waitForWorkAhead();
        setZoom(16);
        const QImage img = draw();
        EXPECT_EQ(layer.lastDrawnFromWorkAhead(), c.fromAhead);
        Selection freshSel;
        freshSel.trackPoints = sel.trackPoints;
        freshSel.objectIndex = 0;
        freshSel.changed();
        TrackLayer fresh(freshSel, settings);
        fresh.host = layer.host;
        QImage expected(kW, kH, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::white);
        {
            QPainter p(&expected);
            fresh.refresh_groute(p, ox, oy);
            fresh.refresh_p(p, ox, oy);
            fresh.refresh_car(p, ox, oy, true);
        }
        EXPECT_TRUE(img == expected);
    }
}

TEST_F(TrackDrawing, ANeighbouringZoomWhoseRasterIsTooLargeIsNotMadeAhead)
{
    // A dense track whose raster at zoom 17 is between the size made ahead
    // and the largest kept (some 2600 x 2700 pixels): drawn when zoomed to, not
    // ahead; the one of zoom 15 is made ahead. Both are the pictures a
    // fresh drawing makes.
    std::vector<PointSpec> specs;
    for (int i = 0; i < 30001; ++i)
        specs.push_back({.sec = 100000 - i, .lat = kLat + 0.016 * std::sin(i * 0.37),
                         .lon = kLon + 0.027 * std::sin(i * 0.23), .speed = 30, .online = 1});
    setPoints(specs);
    settings.trackWidth = 0;
    struct Step {
        int zoom;
        bool fromAhead;
    };
    for (const Step step : {Step{17, false}, Step{15, true}}) {
        SCOPED_TRACE(step.zoom);
        setZoom(16);
        draw();
        ASSERT_GT(layer.lastRasterisedLegs(), 0);
        layer.waitForWorkAhead();
        setZoom(step.zoom);
        const QImage img = draw();
        ASSERT_GT(layer.lastRasterisedLegs(), 0);
        EXPECT_EQ(layer.lastDrawnFromWorkAhead(), step.fromAhead);
        Selection freshSel;
        freshSel.trackPoints = sel.trackPoints;
        freshSel.objectIndex = 0;
        freshSel.changed();
        TrackLayer fresh(freshSel, settings);
        fresh.host = layer.host;
        QImage expected(kW, kH, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::white);
        {
            QPainter p(&expected);
            fresh.refresh_groute(p, ox, oy);
            fresh.refresh_p(p, ox, oy);
            fresh.refresh_car(p, ox, oy, true);
        }
        EXPECT_TRUE(img == expected);
    }
}

TEST_F(TrackDrawing, StylesChangedWhileTheWorkerRunsDoNotReachItsPictures)
{
    // The worker ahead reads the leg styles and flags the redraw that
    // started it had; a redraw meanwhile with other styles makes its own
    // lists. Back at the first styles, the picture made ahead (when the
    // worker was still at work during that redraw; else it may have made
    // way for the newer ones) must be a fresh layer's.
    std::vector<PointSpec> specs;
    for (int i = 0; i < 60001; ++i)
        specs.push_back({.sec = 200000 - i, .lat = kLat + ((i / 2) % 2 ? 0.0004 : -0.0004) + (i % 7) * 0.00002,
                         .lon = kLon - 0.004 + (i % 1000) * 0.000008, .speed = i % 3 ? 30 : 90,
                         .online = i % 5 ? 1 : 0});
    setPoints(specs);
    settings.trackWidth = 0;
    settings.speedLimit = 100;
    setZoom(15);
    draw();  // the work ahead of zooms 16 and 14 starts
    settings.speedLimit = 20;  // every moving leg speeding
    draw();
    layer.waitForWorkAhead();
    settings.speedLimit = 100;
    setZoom(16);
    const QImage img = draw();
    Selection freshSel;
    freshSel.trackPoints = sel.trackPoints;
    freshSel.objectIndex = 0;
    freshSel.changed();
    TrackLayer fresh(freshSel, settings);
    fresh.host = layer.host;
    QImage expected(kW, kH, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::white);
    {
        QPainter p(&expected);
        fresh.refresh_groute(p, ox, oy);
        fresh.refresh_p(p, ox, oy);
        fresh.refresh_car(p, ox, oy, true);
    }
    EXPECT_TRUE(img == expected) << (layer.lastDrawnFromWorkAhead() ? "made ahead" : "drawn anew");
}

TEST_F(TrackDrawing, PixelsMadeAheadAreCalcXysWhereOnlyCalcXyGivesThem)
{
    // The worker ahead has the fractions of the points and, for the points
    // whose pixel at its zooms only calc_xy gives (on a rounding boundary,
    // beyond 86 degrees, every point at zoom 24), their positions. Its
    // pixels and pictures must be calc_xy's and a fresh layer's.
    const auto boundaryPoint = [](int zoom, qint64 x, qint64 y) {
        // A corner of a pixel at zoom + 1 lies on a half pixel of `zoom`.
        double lon = 0, lat = 0;
        calc_LonLat(2 * x + 1, 2 * y + 1, zoom + 1, kBase, lon, lat);
        return std::pair(lon, lat);
    };
    struct Case {
        const char* what;
        int first;    // the zoom drawn first
        int settled;  // the zoom drawn after the work ahead
        int other;    // the other zoom made ahead
        std::function<std::pair<double, double>(int i)> place;
    };
    const Case cases[] = {
        {"the whole world at zoom 3, points on half pixels of zooms 2 and 4 and beyond 86 degrees", 3, 2, 4,
         [&](int i) -> std::pair<double, double> {
             if (i % 97 == 37)
                 return boundaryPoint(i % 2 ? 2 : 4, (i * 7) % 1000, 40 + (i * 13) % 900);
             if (i % 997 == 500)
                 return {-170.0 + (i % 340), i % 2 ? 87.0 : -87.0};
             return {-179 + (i % 600) * 0.6, -85 + (i / 600) * 1.7};
         }},
        {"a few streets at zoom 23, points on half pixels of zoom 22; zoom 24 made ahead", 23, 24, 22,
         [&](int i) -> std::pair<double, double> {
             WorldPixel c;
             calc_xy(kLon, kLat, 22, kBase, c);
             return boundaryPoint(22, c.x - 500 + i % 1000, c.y - 30 + i / 1000);
         }},
    };
    settings.trackWidth = 0;
    constexpr int kPoints = 60001;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<PointSpec> specs;
        int slow = 0;
        for (int i = 0; i < kPoints; ++i) {
            const auto [lon, lat] = k.place(i);
            specs.push_back({.sec = 200000 - i, .lat = lat, .lon = lon, .speed = 30});
            WorldPixel w;
            const QuickFraction f = quick_world_fraction(lon, lat, kBase);
            slow += quick_fraction_pixel(f, k.settled, w) && quick_fraction_pixel(f, k.other, w) ? 0 : 1;
        }
        ASSERT_GT(slow, 100) << "points only calc_xy places";
        setPoints(specs);
        setZoom(k.first);
        draw();
        ASSERT_GT(layer.lastRasterisedLegs(), 0);
        layer.waitForWorkAhead();
        setZoom(k.settled);
        const QImage img = draw();
        EXPECT_TRUE(layer.lastDrawnFromWorkAhead());
        for (int z : {k.settled, k.other}) {
            const std::vector<PixelPt>& px = layer.pixelsAt(z, kBase);
            ASSERT_EQ(px.size(), specs.size());
            for (size_t i = 0; i < specs.size(); ++i) {
                WorldPixel w;
                calc_xy(specs[i].lon, specs[i].lat, z, kBase, w);
                ASSERT_TRUE(px[i].x == clampToInt32(w.x) && px[i].y == clampToInt32(w.y))
                    << "zoom " << z << ", point " << i;
            }
        }
        Selection freshSel;
        freshSel.trackPoints = sel.trackPoints;
        freshSel.objectIndex = 0;
        freshSel.changed();
        TrackLayer fresh(freshSel, settings);
        fresh.host = layer.host;
        QImage expected(kW, kH, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::white);
        {
            QPainter p(&expected);
            fresh.refresh_groute(p, ox, oy);
        }
        QImage legsOnly(kW, kH, QImage::Format_ARGB32_Premultiplied);
        legsOnly.fill(Qt::white);
        {
            QPainter p(&legsOnly);
            layer.refresh_groute(p, ox, oy);
        }
        EXPECT_TRUE(legsOnly == expected);
        EXPECT_GT(countColour(img, kOnline), 100);
    }
}

TEST_F(TrackDrawing, OneSpotTrackMergesIntoNoLine)
{
    setPoints({{.sec = 100, .speed = 0}, {.sec = 90, .speed = 0}, {.sec = 80, .speed = 0}});
    const QImage img = draw();
    EXPECT_EQ(countColour(img, kOnline), 0);
    EXPECT_EQ(layer.lastVisibleLegs(), 2);
}

TEST_F(TrackDrawing, EndArrowOnlyWithAMovingPointBehind)
{
    settings.trackArrows = true;
    settings.trackArrowColor = tcolor(QColor(0, 255, 0));
    setZoom(14);  // no leg arrows below 15
    setPoints({{.sec = 100, .speed = 30}, {.sec = 90, .lon = kLon + 0.002, .speed = 30}});
    QImage img = draw();
    EXPECT_GT(countColour(img, QColor(0, 255, 0)), 50);

    setPoints({{.sec = 100, .speed = 30}, {.sec = 90, .lon = kLon + 0.002, .speed = 0}});
    img = draw();
    EXPECT_EQ(countColour(img, QColor(0, 255, 0)), 0);
}

TEST_F(TrackDrawing, LabelsOnlyForCheckedPositionsWithFixedInfo)
{
    setPoints({{.sec = 100, .speed = 30}, {.sec = 90, .lon = kLon + 0.002, .speed = 30}});
    const QColor box = QColor::fromRgba(0xFFFFFFE1);
    host.hooks.isChecked = [](int row) { return row == 1; };
    QImage img = draw();
    EXPECT_EQ(countColour(img, box), 0);
    settings.fixedInfo = true;
    img = draw();
    EXPECT_GT(countColour(img, box), 100);
    host.hooks.isChecked = [](int) { return false; };
    img = draw();
    EXPECT_EQ(countColour(img, box), 0);
}

TEST_F(TrackDrawing, CheckedRowsLabelTheirOwnPositionsAsTheCheckTestDoes)
{
    // The checked rows given as a list find their copies (by a search in a
    // list in its own order, by a table in one ordered afterwards); the
    // labels must be those the per-row check test gives. Positions 25
    // pixels apart, so a label on a neighbouring copy shows.
    struct Case {
        const char* what;
        std::function<bool(int)> position;
        int swapped;  // record whose moment is swapped with the next one's, -1: none
    };
    const Case cases[] = {
        {"positions only", [](int) { return true; }, -1},
        {"other records between them", [](int i) { return i % 3 != 1; }, -1},
        {"two positions out of order beside the checked ones", [](int i) { return i % 3 != 1; }, 30002},
    };
    constexpr int kRecords = 60000;
    const std::vector<int> rows = {0, 29991, 29997, 30000, 30001, 30003, 30004, 30006};
    const QColor box = QColor::fromRgba(0xFFFFFFE1);
    settings.fixedInfo = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PointSpec> specs;
        for (int i = 0; i < kRecords; ++i)
            specs.push_back({.sec = 200000 - i, .lat = kLat, .lon = kLon + (i - 30000) * 0.0005,
                             .code = c.position(i) ? 255 : 10});
        if (c.swapped >= 0)
            std::swap(specs[size_t(c.swapped)].sec, specs[size_t(c.swapped) + 1].sec);
        setPoints(specs);
        host.hooks.isChecked = nullptr;
        host.hooks.checkedRows = [&rows] { return rows; };
        const QImage fromList = draw();
        host.hooks.checkedRows = nullptr;
        host.hooks.isChecked = [&rows](int row) { return std::find(rows.begin(), rows.end(), row) != rows.end(); };
        const QImage fromTest = draw();
        EXPECT_GT(countColour(fromList, box), 200);
        EXPECT_TRUE(fromList == fromTest);
    }
    host.hooks.isChecked = nullptr;
}

TEST_F(TrackDrawing, ParkingMarksUpToThePlayersPoint)
{
    setPoints({{.sec = 100, .speed = 30}, {.sec = 90, .lon = kLon + 0.002, .speed = 30}});
    crd_st early, late;
    early.lon = kLon;
    early.lat = kLat + 0.001;
    early.time_end = test::at(80);
    early.duration = 10 / 86400.0;
    late = early;
    late.lat = kLat - 0.001;
    late.time_end = test::at(110);  // starts at 100 s
    sel.pointMarks = {early, late};
    QImage before(kW, kH, QImage::Format_ARGB32_Premultiplied);
    before.fill(Qt::white);

    const auto markDrawn = [&](const QImage& img, const crd_st& m) {
        const QPoint c = screen(m.lon, m.lat);
        return img.copy(c.x() - 12, c.y() - 12, 24, 24) != before.copy(c.x() - 12, c.y() - 12, 24, 24);
    };
    QImage img = draw();
    EXPECT_TRUE(markDrawn(img, early));
    EXPECT_TRUE(markDrawn(img, late));

    std::pair<int, int> slider{2, 1};  // the player at the older point (90 s)
    host.hooks.slider = [&slider] { return slider; };
    img = draw();
    EXPECT_TRUE(markDrawn(img, early));
    EXPECT_FALSE(markDrawn(img, late));
}

TEST_F(TrackDrawing, CarAtTheLastPositionBeforeThePeriodWithItsHint)
{
    setPoints({{.sec = 100, .lat = 255, .lon = 255, .code = 122}});
    sel.lastBefore = test::makePoints({{.sec = 50, .speed = 10, .height = 120, .contr = QStringLiteral("Склад")}});
    std::vector<CarHint> hints;
    host.hooks.addHint = [&hints](const CarHint& h) { hints.push_back(h); };
    host.hooks.textContext = [] {
        PointTextContext c;
        c.infoTime = false;
        return c;
    };
    const QImage img = draw();
    EXPECT_EQ(sel.trackLengthExact, 0.0);
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0].x, kW / 2);
    EXPECT_EQ(hints[0].y, kH / 2);
    EXPECT_TRUE(hints[0].named);
    EXPECT_EQ(hints[0].text, QStringLiteral("Склад (0м) Скорость=10 миль/ч  Высота=120м"));
    EXPECT_NE(img.pixelColor(kW / 2, kH / 2), QColor(Qt::white));

    // With a position in the selection no car is drawn.
    setPoints({{.sec = 100, .lat = kLat + 1}});
    hints.clear();
    draw();
    EXPECT_TRUE(hints.empty());
}

TEST_F(TrackDrawing, CarFallsBackToTheObjectsLastKnownPosition)
{
    setPoints({});
    std::vector<CarHint> hints;
    host.hooks.addHint = [&hints](const CarHint& h) { hints.push_back(h); };
    TrackObjectInfo info;
    info.carPictureSet = 2;
    TrackPoint last;
    last.lat = kLat;
    last.lon = kLon;
    last.message = 255;
    last.satellite = 2;  // too few: nothing drawn
    info.last = last;
    host.hooks.objectInfo = [&info](int) { return std::optional<TrackObjectInfo>(info); };
    draw();
    EXPECT_TRUE(hints.empty());
    info.last->satellite = 5;
    draw();
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0].x, kW / 2);
}

TEST_F(TrackDrawing, PixelsOfEveryZoomMatchTheProjection)
{
    std::vector<PointSpec> specs;
    for (int i = 0; i < 400; ++i)
        specs.push_back({.sec = 10000 - i, .lat = -70 + i * 0.35, .lon = -179 + i * 0.89});
    setPoints(specs);
    for (int base : {1, 6}) {
        for (int z = 1; z <= 24; ++z) {
            const std::vector<PixelPt>& px = layer.pixelsAt(z, base);
            ASSERT_EQ(px.size(), specs.size());
            for (size_t i = 0; i < specs.size(); ++i) {
                WorldPixel w;
                calc_xy(specs[i].lon, specs[i].lat, z, base, w);
                ASSERT_LE(std::llabs(px[i].x - w.x), 1) << "zoom " << z << " point " << i;
                ASSERT_LE(std::llabs(px[i].y - w.y), 1) << "zoom " << z << " point " << i;
            }
        }
    }
}

TEST_F(TrackDrawing, CopiesOfALongListAreItsPositionsNewestFirst)
{
    // A list long enough to be read in pieces: its working copies are its
    // positions, newest first, and a checked row labels its own position
    // (none for a row that is no position).
    struct Case {
        const char* what;
        std::function<bool(int)> position;  // is record i a position
        int swapped;                         // record whose moment is swapped with the next one's, -1: none
    };
    const Case cases[] = {
        {"positions only", [](int) { return true; }, -1},
        {"other records at the start, in a long block and at the end",
         [](int i) { return i >= 100 && (i < 10000 || i >= 20000) && i < 59950; }, -1},
        {"one record out of order", [](int i) { return i % 7 != 3; }, 30000},
    };
    constexpr int kRecords = 60000;
    const QColor box = QColor::fromRgba(0xFFFFFFE1);
    settings.fixedInfo = true;
    for (const Case& c : cases) {
        std::vector<PointSpec> specs;
        for (int i = 0; i < kRecords; ++i)
            specs.push_back({.sec = 200000 - i, .lat = kLat, .lon = kLon - 0.008 + i * (0.016 / kRecords),
                             .code = c.position(i) ? 255 : 10});
        if (c.swapped >= 0)
            std::swap(specs[size_t(c.swapped)].sec, specs[size_t(c.swapped) + 1].sec);
        setPoints(specs);
        std::vector<int> expected;
        for (int i = 0; i < kRecords; ++i)
            if (c.position(i))
                expected.push_back(i);
        std::stable_sort(expected.begin(), expected.end(),
                         [&](int a, int b) { return specs[size_t(a)].sec > specs[size_t(b)].sec; });
        ASSERT_EQ(layer.copyCount(), int(expected.size())) << c.what;
        const std::vector<PixelPt>& px = layer.pixelsAt(kZoom, kBase);
        for (size_t k = 0; k < expected.size(); ++k) {
            WorldPixel w;
            calc_xy(specs[size_t(expected[k])].lon, kLat, kZoom, kBase, w);
            ASSERT_TRUE(px[k].x == w.x && px[k].y == w.y) << c.what << ", copy " << k;
        }
        for (int row : {5000, 15000, 50000}) {
            host.hooks.checkedRows = [row] { return std::vector<int>{row}; };
            const QImage img = draw();
            const QPoint at = screen(specs[size_t(row)].lon, kLat);
            int boxPixels = 0;
            for (int y = at.y(); y < at.y() + 45; ++y)
                for (int x = at.x(); x < at.x() + 60 && x < kW; ++x)
                    boxPixels += img.pixelColor(x, y) == box ? 1 : 0;
            if (c.position(row))
                EXPECT_GT(boxPixels, 50) << c.what << ", row " << row;
            else
                EXPECT_EQ(boxPixels, 0) << c.what << ", row " << row;
        }
        host.hooks.checkedRows = nullptr;
    }
}

TEST(TrackColour, AlphaStepsAndByteOrder)
{
    const QColor c = trackColour(0x00FF8040, 2);
    EXPECT_EQ(c.red(), 0x40);
    EXPECT_EQ(c.green(), 0x80);
    EXPECT_EQ(c.blue(), 0xFF);
    EXPECT_EQ(c.alpha(), 205);
}

TEST(ArrowHead, CornersAsTheDrawingRoundsThem)
{
    // Travel towards +x: the head opens back towards -x.
    const auto c = arrowHead(QPoint(100, 100), 0.0, 12, 3.14159265358979323846 / 16);
    EXPECT_EQ(c[0], QPoint(100, 100));
    EXPECT_EQ(c[1], QPoint(88, 102));
    EXPECT_EQ(c[2], QPoint(88, 98));
}

}  // namespace
}  // namespace corvane
