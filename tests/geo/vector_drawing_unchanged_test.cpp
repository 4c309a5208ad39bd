// The map's vector layers draw the same pixels as the drawing they had
// before it was made fast (tests/geo/*_reference.cpp): the stored
// primitives and the laid routes over a table of zooms, styles, labels,
// fills, pictures partly off the map and pans, each picture compared pixel
// for pixel, also on a second and third redraw that finds what the first
// one kept.
#include "geo/laid_routes.h"
#include "geo/primitive_drawing.h"
#include "geo/route_layer.h"
#include "map/projection.h"
#include "shell/settings.h"
#include "tests/geo/vector_drawing_reference.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace corvane {
namespace CORVANE_TU {

constexpr int kW = 400;
constexpr int kH = 300;

// A picture with a busy background, so that any change in the order or
// the arithmetic of blending shows.
QImage background(QImage::Format format)
{
    QImage img(kW, kH, format);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const quint32 h = quint32(x * 2654435761u) ^ quint32(y * 40503u + x * 7u);
            const int a = format == QImage::Format_RGB32 ? 255 : int(128 + (h >> 25));
            img.setPixel(x, y, qRgba((h & 0xFF) * a / 255, ((h >> 8) & 0xFF) * a / 255, ((h >> 16) & 0xFF) * a / 255, a));
        }
    return img;
}

// Empty when equal; else how many pixels differ and the first of them.
std::string difference(const QImage& got, const QImage& want)
{
    if (got.size() != want.size() || got.format() != want.format())
        return "size or format differ";
    int n = 0;
    QPoint first;
    for (int y = 0; y < got.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(got.constScanLine(y));
        const QRgb* b = reinterpret_cast<const QRgb*>(want.constScanLine(y));
        for (int x = 0; x < got.width(); ++x)
            if (a[x] != b[x] && n++ == 0)
                first = QPoint(x, y);
    }
    if (n == 0)
        return {};
    char text[160];
    std::snprintf(text, sizeof text, "%d pixels differ, the first at (%d, %d): %08x instead of %08x", n, first.x(),
                  first.y(), got.pixel(first), want.pixel(first));
    return text;
}

// ---------------------------------------------------------------- primitives

constexpr int kHome = 15;  // the zoom the fixture's vertices are placed at

struct Frame {
    qint64 left = 0;
    qint64 top = 0;
};

// The world pixel of the fixture's picture corner at `zoom`, moved by (dx, dy).
Frame frameAt(int zoom, int dx = 0, int dy = 0)
{
    WorldPixel o;
    calc_xy(30.0, 50.0, kHome, 1, o);
    const double scale = std::ldexp(1.0, zoom - kHome);
    // Keep the middle of the picture where it is.
    Frame f;
    f.left = qint64(std::llround((o.x + kW / 2) * scale)) - kW / 2 + dx;
    f.top = qint64(std::llround((o.y + kH / 2) * scale)) - kH / 2 + dy;
    return f;
}

LonLatPoint lonLatOf(double x, double y)
{
    WorldPixel o;
    calc_xy(30.0, 50.0, kHome, 1, o);
    LonLatPoint p;
    calc_LonLat(o.x + qint64(std::llround(x)), o.y + qint64(std::llround(y)), kHome, 1, p.lon, p.lat);
    return p;
}

// A seeded table of primitives around the picture (some reach past its
// edges, some lie far off): every kind, fill, dash and label form.
std::vector<Primitive> primitiveTable(unsigned seed, int count)
{
    std::mt19937 rng(seed);
    auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const QString words[] = {QStringLiteral("Улица"), QStringLiteral("Кв"), QStringLiteral("Проспект Мира"),
                             QStringLiteral("A"), QStringLiteral("")};
    std::vector<Primitive> out;
    for (int i = 0; i < count; ++i) {
        Primitive p;
        p.object_type = quint8(1 + i % 3);
        p.m1 = quint8(10 + pick(5));
        p.m2 = quint8(14 + pick(4));
        p.contour = {quint8(pick(256)), quint8(pick(256)), quint8(pick(256)), quint8(pick(3) == 0 ? pick(200) : 0)};
        p.fill = pick(4) == 0 ? p.contour
                              : PrimitiveColour{quint8(pick(256)), quint8(pick(256)), quint8(pick(256)),
                                                quint8(pick(3) == 0 ? pick(200) : 0)};
        p.contour_width = quint16(pick(5) == 0 ? 0 : pick(40));
        p.contour_dash = quint8(pick(9));
        p.paint_hatch = quint8(p.object_type == 1 ? pick(220) : pick(82));
        p.font_size = quint16(pick(60));
        const QString& w = words[pick(5)];
        p.comment = w.isEmpty() ? w : QStringLiteral("%1 %2").arg(w).arg(i);
        // Mostly on or near the picture, a few far away.
        const bool far = pick(10) == 0;
        const double cx = far ? uni(-5000, 5000) : uni(-150, kW + 150);
        const double cy = far ? uni(-5000, 5000) : uni(-150, kH + 150);
        const int n = p.object_type == 1 ? 1 : 2 + pick(7);
        const double reach = uni(5, 260);
        for (int k = 0; k < n; ++k)
            p.vertices.push_back(lonLatOf(cx + uni(-reach, reach), cy + uni(-reach, reach)));
        out.push_back(std::move(p));
    }
    // Values out of range and vertices the projection cannot place.
    Primitive none;
    none.object_type = 2;
    out.push_back(none);
    Primitive pole = out[1];
    pole.vertices.push_back({30.0, 90.0});
    out.push_back(pole);
    Primitive nan = out[2];
    nan.vertices.front().lon = std::numeric_limits<double>::quiet_NaN();
    out.push_back(nan);
    Primitive odd = out[3];
    odd.object_type = 7;
    out.push_back(odd);
    return out;
}

struct PrimitiveCase {
    int zoom;
    int dx, dy;            // pan from the fixture's frame
    bool labelsEverywhere;
    QImage::Format format;
};

QImage drawPrimitives(const std::vector<Primitive>& list, const PrimitiveCase& k, bool old,
                      const QTransform& base = QTransform())
{
    const Frame f = frameAt(k.zoom, k.dx, k.dy);
    PrimitiveCanvas c;
    c.left = f.left;
    c.top = f.top;
    c.zoom = k.zoom;
    c.baseMapType = 1;
    c.clip = QRect(0, 0, kW, kH);
    c.labelsEverywhere = k.labelsEverywhere;
    QImage img = background(k.format);
    QPainter painter(&img);
    painter.setTransform(base);
    if (old)
        reference::old_refresh_primitive_list(painter, list, c);
    else
        refresh_primitive_list(painter, list, c);
    painter.end();
    return img;
}

TEST(VectorDrawingUnchanged, StoredPrimitivesOverATableOfZoomsPansAndPictures)
{
    // With dashed pens, and once more without (where the layer lays the
    // wide pens' strokes too).
    const std::vector<Primitive> dashed = primitiveTable(65, 160);
    std::vector<Primitive> undashed = dashed;
    for (Primitive& p : undashed)
        p.contour_dash = 0;
    const std::vector<Primitive>& solid = undashed;
    const PrimitiveCase cases[] = {
        {15, 0, 0, false, QImage::Format_RGB32},
        {15, 0, 0, false, QImage::Format_RGB32},  // again: what the first redraw kept
        {15, 37, -21, false, QImage::Format_RGB32},
        {15, 5, 3, true, QImage::Format_RGB32},
        {15, -133, 71, false, QImage::Format_ARGB32_Premultiplied},
        {16, 0, 0, false, QImage::Format_RGB32},
        {17, 211, -97, true, QImage::Format_RGB32},
        {14, 0, 0, false, QImage::Format_RGB32},
        {13, 9, 13, false, QImage::Format_ARGB32_Premultiplied},
        {12, 0, 0, true, QImage::Format_RGB32},
        {15, 0, 0, false, QImage::Format_ARGB32},
    };
    for (const std::vector<Primitive>* list : {&dashed, &solid})
        for (const PrimitiveCase& k : cases) {
            SCOPED_TRACE(testing::Message() << (list == &solid ? "solid" : "dashed") << " zoom " << k.zoom << " pan "
                                            << k.dx << "," << k.dy << " everywhere " << k.labelsEverywhere
                                            << " format " << int(k.format));
            const QImage want = drawPrimitives(*list, k, true);
            // Drawn, then recorded, then laid from what was recorded.
            for (int redraw = 1; redraw <= 3; ++redraw)
                EXPECT_EQ(difference(drawPrimitives(*list, k, false), want), "") << "redraw " << redraw;
        }
}

TEST(VectorDrawingUnchanged, StoredPrimitivesWhilePanningAlongOneAxisThenTheOther)
{
    // Redraws of views a few pixels apart, as panning gives them: along x
    // only (what was kept moves along x and stays along y, also for
    // drawings and labels across a binade or an edge along y), along y
    // only, then along both. Each redraw is compared with the old drawing.
    std::vector<Primitive> list = primitiveTable(211, 160);
    list.resize(160);  // without the odd values at the end (slow to draw, and drawn above)
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].comment.isEmpty() && i % 3 == 1)
            list[i].comment = QStringLiteral("Метка %1").arg(i);
    std::vector<Primitive> solid = list;
    for (Primitive& p : solid)
        p.contour_dash = 0;
    struct Step {
        int dx, dy;
    };
    std::vector<Step> walk;
    for (int k = 0; k < 8; ++k)
        walk.push_back({k * 9, 0});
    for (int k = 1; k < 8; ++k)
        walk.push_back({63, k * 7});
    for (int k = 1; k < 5; ++k)
        walk.push_back({63 - k * 13, 49 - k * 11});
    for (const std::vector<Primitive>* l : {&solid, &list})
        for (int zoom : {15, 16})
            for (const Step& s : walk) {
                SCOPED_TRACE(testing::Message() << (l == &solid ? "solid" : "dashed") << " zoom " << zoom << " pan "
                                                << s.dx << "," << s.dy);
                const PrimitiveCase k{zoom, s.dx, s.dy, false, QImage::Format_RGB32};
                EXPECT_EQ(difference(drawPrimitives(*l, k, false), drawPrimitives(*l, k, true)), "");
            }
}

TEST(VectorDrawingUnchanged, StoredPrimitivesAWideDashedPenAfterPensWhollyOffThePicture)
{
    // The painter's stroker keeps settings of the pens before a wide
    // dashed one, also of pens that draw nothing on the picture: a cased,
    // dashed line wholly above it, then a polygon with a wide dashed
    // outline on it.
    Primitive above;
    above.object_type = 2;
    above.m1 = 12;
    above.m2 = 15;
    above.contour = {102, 115, 120, 49};
    above.fill = {83, 96, 192, 0};
    above.contour_width = 9;
    above.contour_dash = 3;
    above.font_size = 18;
    above.comment = QStringLiteral("Кв 82");
    for (const QPointF& v : {QPointF(406, -65), QPointF(349, -110), QPointF(307, -83), QPointF(263, -67),
                             QPointF(318, -133), QPointF(412, -73)})
        above.vertices.push_back(lonLatOf(v.x(), v.y()));
    Primitive below;
    below.object_type = 3;
    below.m1 = 11;
    below.m2 = 15;
    below.contour = {110, 243, 248, 0};
    below.fill = below.contour;
    below.contour_width = 30;
    below.contour_dash = 4;
    below.paint_hatch = 7;
    below.font_size = 29;
    below.comment = QStringLiteral("Проспект Мира 89");
    below.vertices = {lonLatOf(79, 238), lonLatOf(29, 269)};
    const std::vector<Primitive> list{above, below};
    for (int pan : {0, 9, 63}) {
        SCOPED_TRACE(testing::Message() << "pan " << pan);
        const PrimitiveCase k{15, pan, 0, false, QImage::Format_RGB32};
        EXPECT_EQ(difference(drawPrimitives(list, k, false), drawPrimitives(list, k, true)), "");
    }
}

TEST(VectorDrawingUnchanged, StoredPrimitivesOneByOneOfEveryFillAndDash)
{
    // Each fill value and dash alone, so a fault shows on its own.
    std::vector<Primitive> list;
    for (int fill = 0; fill <= 80; ++fill) {
        Primitive p;
        p.object_type = 3;
        p.m1 = 1;
        p.m2 = 15;
        p.contour = {20, 40, 160, 0};
        p.fill = {240, 200, 40, quint8(fill % 3 == 0 ? 100 : 0)};
        p.contour_width = quint16(fill % 4);
        p.paint_hatch = quint8(fill);
        p.font_size = 12;
        p.comment = QStringLiteral("Квартал %1").arg(fill);
        const double x = (fill % 9) * 50 - 20, y = (fill / 9) * 36 - 10;
        for (const QPointF& v : {QPointF(0, 0), QPointF(45, 3), QPointF(40, 30), QPointF(-4, 28)})
            p.vertices.push_back(lonLatOf(x + v.x(), y + v.y()));
        list.push_back(p);
    }
    for (int dash = 0; dash <= 8; ++dash)
        for (int width = 0; width <= 24; width += 6) {
            Primitive p;
            p.object_type = 2;
            p.m1 = 1;
            p.m2 = 15;
            p.contour = {0, 0, 0, 0};
            p.fill = {255, 255, 0, 0};
            p.contour_width = quint16(width);
            p.contour_dash = quint8(dash);
            p.font_size = 40;
            p.comment = QStringLiteral("Дорога");
            const double y = dash * 33 + width, x = width * 7;
            for (const QPointF& v : {QPointF(0, 0), QPointF(180, 10), QPointF(170, 25), QPointF(-300, 30)})
                p.vertices.push_back(lonLatOf(x + v.x(), y + v.y()));
            list.push_back(p);
        }
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied})
        for (int zoom : {15, 14})
            for (int pan : {0, 3, 16}) {
                SCOPED_TRACE(testing::Message() << "zoom " << zoom << " pan " << pan << " format " << int(format));
                const PrimitiveCase k{zoom, pan, pan, false, format};
                const QImage want = drawPrimitives(list, k, true);
                for (int redraw = 1; redraw <= 3; ++redraw)
                    EXPECT_EQ(difference(drawPrimitives(list, k, false), want), "") << "redraw " << redraw;
            }
}

TEST(VectorDrawingUnchanged, StoredPrimitivesOnAMovedOrScaledPainter)
{
    // The pre-render and printing may hand over a painter that is moved or
    // scaled already.
    const std::vector<Primitive> list = primitiveTable(7, 40);
    const PrimitiveCase k{15, 0, 0, false, QImage::Format_RGB32};
    for (const QTransform& t : {QTransform::fromTranslate(-57, 33), QTransform::fromTranslate(0.5, 0.25),
                                QTransform::fromScale(0.5, 0.5)}) {
        SCOPED_TRACE(testing::Message() << "transform " << t.m11() << " " << t.m12() << " " << t.dx() << " "
                                        << t.dy());
        EXPECT_EQ(difference(drawPrimitives(list, k, false, t), drawPrimitives(list, k, true, t)), "");
    }
}

TEST(VectorDrawingUnchanged, LineLabelsOfSegmentsAroundTheLabelsWidthAndDiagonal)
{
    // Segments from a little shorter than the label's width to a little
    // longer than its diagonal, at many angles: whether a segment gets a
    // label, its text, place and angle are as before.
    const QString texts[] = {QStringLiteral("Улица 12"), QStringLiteral("A"), QStringLiteral("Проспект Мира"),
                             QStringLiteral("il")};
    int labelled = 0, bare = 0;
    for (const QString& text : texts)
        for (double f : {8.0, 12.0, 12.4, 30.0}) {
            const QSize box = labelBox(text, int(std::nearbyint(f)));
            const double from = std::min(box.width(), box.height()) - 3;
            const double to = std::hypot(box.width(), box.height()) + 4;
            for (int k = 0; k < 48; ++k) {
                const double a = k * 7.5 * 3.14159265358979323846 / 180 + 0.01;
                for (double len = std::max(1.0, from); len <= to; len += 0.5) {
                    const QPointF p1(500, 400), p2(500 + len * std::cos(a), 400 + len * std::sin(a));
                    const std::optional<SegmentLabel> got = segmentLabel(p1, p2, text, f);
                    const std::optional<SegmentLabel> want = reference::old_segment_label(p1, p2, text, f);
                    ASSERT_EQ(got.has_value(), want.has_value()) << text.toStdString() << " " << f << " " << k << " " << len;
                    if (!got) {
                        ++bare;
                        continue;
                    }
                    ++labelled;
                    EXPECT_EQ(got->text, want->text);
                    EXPECT_EQ(got->anchor, want->anchor);
                    EXPECT_EQ(got->degrees, want->degrees);
                }
            }
        }
    // Both answers came up many times.
    EXPECT_GT(labelled, 500);
    EXPECT_GT(bare, 500);
}

// -------------------------------------------------------------------- routes

class RoutesUnchanged : public ::testing::Test {
protected:
    void SetUp() override { settings.baseMapType = 1; }

    // A route of `n` points from picture pixel (x, y) at zoom 12 on the
    // fixture's frame, steps of up to `step` pixels, turning now and then
    // and now and then standing still.
    std::vector<LonLatPoint> walk(std::mt19937& rng, int n, double x, double y, double step)
    {
        auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
        const Frame f = frameAt(12);
        std::vector<LonLatPoint> pts;
        double sx = uni(-step, step), sy = uni(-step, step);
        for (int k = 0; k < n; ++k) {
            LonLatPoint p;
            calc_LonLat(qint64(std::llround((double(f.left) + x) * 64)), qint64(std::llround((double(f.top) + y) * 64)),
                        18, 1, p.lon, p.lat);
            pts.push_back(p);
            if (uni(0, 1) < 0.1) {
                sx = uni(-step, step);
                sy = uni(-step, step);
            }
            if (uni(0, 1) < 0.2)
                continue;  // the same point again
            x += sx;
            y += sy;
        }
        return pts;
    }
    void add(const QString& group, ArtLaidRoute r)
    {
        BookmarkRow row;
        row.id = r.id;
        row.group = group;
        row.name = r.name;
        row.checked = r.checked;
        const int n = routes.tree.addRow(row);
        routes.routes.resize(size_t(routes.tree.size()));
        if (n >= 0)
            routes.routes[size_t(n)] = std::move(r);
    }
    void fill(unsigned seed, int count, int points)
    {
        std::mt19937 rng(seed);
        auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
        for (int i = 0; i < count; ++i) {
            ArtLaidRoute r;
            r.id = i + 1;
            r.name = i % 17 == 5 ? QString() : QStringLiteral("Маршрут %1").arg(i);
            r.checked = i % 7 != 3;
            r.color = qint32(rng() & 0xFFFFFF);
            const bool far = i % 11 == 0;
            r.points = walk(rng, points, far ? uni(-4000, 4000) : uni(-100, kW + 100),
                            far ? uni(-4000, 4000) : uni(-100, kH + 100), i % 3 == 0 ? 0.4 : 3.0);
            add(QStringLiteral("Группа %1").arg(i % 4), std::move(r));
        }
        std::mt19937 draftRng(seed + 1);
        draft.newRoutePoints = walk(draftRng, 40, kW / 2, kH / 2, 6);
        draft.chLength = true;
    }
    // `area`: the canvas given to the layer (empty: the whole picture);
    // `shift`: a painter moved by that much first; `clip`: a painter
    // clipped to that rectangle.
    QImage draw(int zoom, int dx, int dy, QImage::Format format, bool old, QRect area = QRect(),
                QPoint shift = QPoint(), QRect clip = QRect())
    {
        QImage img = background(format);
        const Frame f = frameAt(zoom, dx, dy);
        if (area.isEmpty())
            area = img.rect();
        QPainter p(&img);
        p.translate(shift);
        if (!clip.isEmpty())
            p.setClipRect(clip);
        if (old) {
            reference::old_refresh_lines(p, routes, settings, zoom, f.left, f.top, area);
        } else {
            this->zoom = zoom;
            layer.setThreads(threads, 0);
            layer.refresh_lines(p, f.left, f.top, area);
        }
        p.end();
        return img;
    }
    std::string compare(int zoom, int dx, int dy, QImage::Format format = QImage::Format_RGB32)
    {
        return difference(draw(zoom, dx, dy, format, false), draw(zoom, dx, dy, format, true));
    }

    Settings settings;
    LaidRouteDraft draft;
    LaidRoutes routes{draft};
    int zoom = 12;
    RouteLayer layer{routes, settings, zoom};
    int threads = 1;  // the bands' threads (1: one painter)
};

TEST_F(RoutesUnchanged, OverATableOfPensZoomsAndPans)
{
    fill(12, 60, 300);
    const struct {
        int width, style, alpha;
    } pens[] = {{2, 0, 0}, {1, 0, 0}, {0, 0, 3}, {3, 1, 0}, {5, 2, 10}, {2, 4, 4}, {8, 0, 0}};
    const struct {
        int zoom, dx, dy;
        QImage::Format format;
    } views[] = {{12, 0, 0, QImage::Format_RGB32},   {12, 0, 0, QImage::Format_RGB32},
                 {12, 41, -17, QImage::Format_RGB32}, {12, -230, 150, QImage::Format_RGB32},
                 {11, 0, 0, QImage::Format_RGB32},   {9, 3, 3, QImage::Format_RGB32},
                 {13, 0, 0, QImage::Format_RGB32},   {15, 500, -300, QImage::Format_RGB32},
                 {12, 7, 7, QImage::Format_ARGB32_Premultiplied}, {12, 0, 0, QImage::Format_ARGB32}};
    for (int t : {1, 4})
    for (const auto& pen : pens) {
        threads = t;
        settings.routeWidth = pen.width;
        settings.routeStyle = quint8(pen.style);
        settings.routeAlpha = quint8(pen.alpha);
        settings.newRouteWidth = pen.width + 1;
        settings.newRouteStyle = quint8(pen.style);
        for (const auto& v : views) {
            SCOPED_TRACE(testing::Message() << "threads " << t << " pen " << pen.width << "/" << pen.style << "/" << pen.alpha << " zoom "
                                            << v.zoom << " pan " << v.dx << "," << v.dy);
            EXPECT_EQ(compare(v.zoom, v.dx, v.dy, v.format), "");
        }
    }
}

TEST_F(RoutesUnchanged, ChangesBetweenRedrawsShow)
{
    fill(99, 30, 200);
    settings.routeWidth = 2;
    threads = 3;
    ASSERT_EQ(compare(12, 0, 0), "");
    // Points moved in place, the count kept.
    for (ArtLaidRoute& r : routes.routes)
        for (LonLatPoint& p : r.points)
            p.lon += 0.0007;
    EXPECT_EQ(compare(12, 0, 0), "");
    // One point of one route.
    for (ArtLaidRoute& r : routes.routes)
        if (r.points.size() > 10) {
            r.points[5].lat += 0.003;
            break;
        }
    EXPECT_EQ(compare(12, 0, 0), "");
    // Points given anew, a colour, a check and the route being laid.
    std::mt19937 rng(5);
    routes.routes[1].points = walk(rng, 120, 30, 40, 4);
    routes.routes[2].color = 0x00FF00;
    routes.checkClicked(3, !routes.isChecked(3));
    draft.newRoutePoints.push_back(draft.newRoutePoints.front());
    EXPECT_EQ(compare(12, 0, 0), "");
    // Another base map's projection, then back.
    settings.baseMapType = 6;
    EXPECT_EQ(compare(12, 0, 0), "");
    settings.baseMapType = 1;
    EXPECT_EQ(compare(12, 0, 0), "");
    // Routes dropped.
    routes.routes.resize(routes.routes.size() / 2);
    EXPECT_EQ(compare(12, 0, 0), "");
}

TEST_F(RoutesUnchanged, RedrawsOfOneViewAfterPenCanvasAndPainterChanges)
{
    // One view drawn again and again while what its kept strokes were made
    // for changes in turn: each step compared with the old drawing.
    fill(41, 40, 250);
    threads = 3;
    struct Step {
        const char* what;
        int width, alpha;
        qint32 colour;  // one route's colour (its points stay)
        QRect area;
        QPoint shift;
        QRect clip;
    };
    const QRect whole;
    const Step steps[] = {
        {"first", 2, 0, 0x123456, whole, {}, {}},
        {"again", 2, 0, 0x123456, whole, {}, {}},
        {"third time", 2, 0, 0x123456, whole, {}, {}},
        {"another colour", 2, 0, 0x00FF00, whole, {}, {}},
        {"another transparency", 2, 6, 0x00FF00, whole, {}, {}},
        {"a wider pen", 3, 6, 0x00FF00, whole, {}, {}},
        {"back to 2 pixels", 2, 0, 0x00FF00, whole, {}, {}},
        {"a smaller canvas", 2, 0, 0x00FF00, QRect(60, 40, 200, 150), {}, {}},
        {"the whole picture", 2, 0, 0x00FF00, whole, {}, {}},
        {"a moved painter", 2, 0, 0x00FF00, whole, QPoint(-23, 17), {}},
        {"a clipped painter", 2, 0, 0x00FF00, whole, {}, QRect(30, 30, 250, 200)},
        {"plain again", 2, 0, 0x00FF00, whole, {}, {}},
    };
    int one = 0;
    while (!routes.isRoute(one) || !routes.isChecked(one))
        ++one;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        settings.routeWidth = s.width;
        settings.routeAlpha = quint8(s.alpha);
        routes.routes[size_t(one)].color = s.colour;
        EXPECT_EQ(difference(draw(12, 0, 0, QImage::Format_RGB32, false, s.area, s.shift, s.clip),
                             draw(12, 0, 0, QImage::Format_RGB32, true, s.area, s.shift, s.clip)),
                  "");
    }
}

TEST_F(RoutesUnchanged, LongRoutesOfManyPointsOnOnePixel)
{
    // The bench's kind: long routes whose points at a low zoom mostly share
    // their pixel.
    fill(3, 12, 5000);
    settings.routeWidth = 2;
    threads = 4;
    for (int zoom : {12, 10, 8, 14}) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom);
        EXPECT_EQ(compare(zoom, 0, 0), "");
    }
}

}  // namespace
}  // namespace corvane
