// Redrawing 10,000 stored primitives (5,000 labelled, cased lines and 5,000
// hatched, labelled polygons spread over a city) on a 1600 x 1000 map
// picture, as the stored layer does, in a view that is really new: each
// sample runs on a fresh thread (the layer's stores, which are per thread,
// start empty), draws the view the user had (zoom 15, untimed), and then
// times the redraw of the next one. Four moves: a pan of 300 px, a pan of a
// whole screen, a zoom in (15 -> 16) and a zoom out (15 -> 14, four times
// the primitives). Each is measured against the same primitives drawn in
// that view with plain QPainter calls from scratch, on a fresh thread of
// its own that drew the first view plainly before: every line with its
// outer pen and its inner (casing) pen, every polygon with its brush and
// outline, anti-aliased, each segment's and polygon's label drawn where the
// layer puts it as text in black and in white (QPainter::drawText). The
// plain side keeps the world pixels of its zoom (a pan costs it no
// projection) and projects them anew after a zoom.
// Goals per move: at most 40 ms, and never slower than the plain drawing.
// The median of the samples counts.
//
// Usage: bench_primitives_redraw [samples=5] [move: 1..4, all by default]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <thread>

#include "bench/support/goal_line.h"

#include "geo/primitive_art.h"
#include "geo/primitive_drawing.h"
#include "map/projection.h"

namespace {

using namespace corvane;

constexpr int kPrimitives = 10000;
constexpr int kZoom = 15;
constexpr int kBase = 1;
constexpr int kW = 1600;
constexpr int kH = 1000;
constexpr double kLat0 = 55.70, kLon0 = 37.40;  // south-west corner of the city
constexpr double kSpanLat = 0.18, kSpanLon = 0.45;  // about 20 x 28 km

constexpr double kGoalMs = 40;
constexpr int kFirstZoom = 14;
constexpr int kLastZoom = 16;

// The world pixel at the middle of the view at `zoom`.
WorldPixel cityCentre(int zoom)
{
    WorldPixel c;
    calc_xy(kLon0 + kSpanLon / 2, kLat0 + kSpanLat / 2, zoom, kBase, c);
    return c;
}

// The k-th new place of a view: a walk over a grid of places 31 x 29
// pixels apart around the middle of the city (within about 1,900 x 1,800
// pixels at zoom 15, so the view stays over the city), each place once for
// the first 3,721 views of a zoom.
QPoint newPlace(int k)
{
    return QPoint(((k % 61) - 30) * 31, (((k / 61) % 61) - 30) * 29);
}

struct Bench {
    std::vector<Primitive> list;
    // The world pixels of every primitive's vertices at each zoom, as the
    // plain side keeps them (a polygon's first vertex repeated last).
    std::map<int, std::vector<std::vector<WorldPixel>>> world;

    Bench()
    {
        std::mt19937 rng(2026);
        std::uniform_real_distribution<double> uni(0, 1);
        list.reserve(kPrimitives);
        for (int i = 0; i < kPrimitives; ++i) {
            Primitive p;
            const bool line = i % 2 == 0;
            p.object_type = line ? 2 : 3;
            p.m1 = 12;
            p.m2 = 17;
            p.contour = {90, 60, 20, 0};
            p.fill = line ? PrimitiveColour{250, 210, 90, 0} : PrimitiveColour{120, 200, 120, 60};
            p.contour_width = line ? 24 : 4;  // 6 and 1 pixels at zoom 15
            p.font_size = 48;                 // 12 pixels at zoom 15
            p.paint_hatch = quint8(i % 53);
            p.comment = line ? QStringLiteral("Улица %1").arg(i) : QStringLiteral("Квартал %1").arg(i);
            const double lat = kLat0 + uni(rng) * kSpanLat;
            const double lon = kLon0 + uni(rng) * kSpanLon;
            if (line) {
                double a = lon, b = lat;
                for (int v = 0; v < 8; ++v) {
                    p.vertices.push_back({a, b});
                    a += (uni(rng) - 0.3) * 0.004;
                    b += (uni(rng) - 0.5) * 0.003;
                }
            } else {
                const double r = 0.0008 + uni(rng) * 0.0015;
                for (int v = 0; v < 6; ++v) {
                    const double t = v * 2 * 3.14159265358979 / 6;
                    p.vertices.push_back({lon + r * 1.7 * std::cos(t), lat + r * std::sin(t)});
                }
            }
            list.push_back(std::move(p));
        }
        for (int z = kFirstZoom; z <= kLastZoom; ++z)
            world[z] = project(z);
    }

    static PrimitiveCanvas viewAt(int zoom, QPoint moved)
    {
        const WorldPixel c = cityCentre(zoom);
        PrimitiveCanvas v;
        v.left = c.x - kW / 2 + moved.x();
        v.top = c.y - kH / 2 + moved.y();
        v.zoom = zoom;
        v.baseMapType = kBase;
        v.clip = QRect(0, 0, kW, kH);
        return v;
    }

    std::vector<std::vector<WorldPixel>> project(int zoom) const
    {
        std::vector<std::vector<WorldPixel>> out;
        out.reserve(list.size());
        for (const Primitive& p : list) {
            std::vector<WorldPixel> pts;
            pts.reserve(p.vertices.size() + 1);
            for (const LonLatPoint& v : p.vertices) {
                WorldPixel w;
                calc_xy(v.lon, v.lat, zoom, kBase, w);
                pts.push_back(w);
            }
            if (p.object_type == 3 && !pts.empty())
                pts.push_back(pts.front());
            out.push_back(std::move(pts));
        }
        return out;
    }
};

Bench& bench()
{
    static Bench b;
    return b;
}

// A label as plain QPainter calls draw it: the text in black a pixel up and
// left, then in white, its line's top left at `at`.
void shadowedText(QPainter& p, const QString& text, const QFont& font, QPoint at)
{
    p.setFont(font);
    const int ascent = p.fontMetrics().ascent();
    p.setPen(Qt::black);
    p.drawText(at.x() - 1, at.y() - 1 + ascent, text);
    p.setPen(Qt::white);
    p.drawText(at.x(), at.y() + ascent, text);
}

// The primitives drawn in view `c` with plain QPainter calls from their
// world pixels `world`: what the layer draws, with nothing kept between
// redraws.
void drawPlainly(QPainter& p, const Bench& b, const std::vector<std::vector<WorldPixel>>& world,
                 const PrimitiveCanvas& c)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    std::vector<QPointF> pts;
    QFont labels(primitiveFontFamily());
    const QRectF area(-64, -64, kW + 128, kH + 128);
    for (size_t i = 0; i < b.list.size(); ++i) {
        const Primitive& pr = b.list[i];
        pts.clear();
        for (const WorldPixel& w : world[i])
            pts.emplace_back(double(w.x - c.left), double(w.y - c.top));
        if (pts.empty())
            continue;
        double minX = pts[0].x(), maxX = minX, minY = pts[0].y(), maxY = minY;
        for (const QPointF& q : pts) {
            minX = std::min(minX, q.x());
            maxX = std::max(maxX, q.x());
            minY = std::min(minY, q.y());
            maxY = std::max(maxY, q.y());
        }
        if (!QRectF(minX, minY, maxX - minX, maxY - minY).intersects(area))
            continue;
        const std::optional<PrimitiveSizes> s = primitiveSizes(pr, c.zoom);
        if (!s)
            continue;
        const QColor contour = primitiveColour(pr.contour);
        const QColor paint = primitiveColour(pr.fill);
        labels.setPixelSize(int(std::nearbyint(s->font)));
        if (pr.object_type == 2) {
            const double w = std::nearbyint(s->width);
            const bool casing = s->width > 1 && contour != paint;
            p.setBrush(Qt::NoBrush);
            p.setPen(primitivePen(contour, w, casing ? 0 : pr.contour_dash));
            p.drawPolyline(pts.data(), int(pts.size()));
            if (casing) {
                p.setPen(primitivePen(paint, std::max(0.0, w - 2), pr.contour_dash));
                p.drawPolyline(pts.data(), int(pts.size()));
            }
            for (size_t k = 0; k + 1 < pts.size(); ++k) {
                const std::optional<SegmentLabel> l = segmentLabel(pts[k], pts[k + 1], pr.comment, s->font);
                if (!l || !c.clip.contains(l->anchor))
                    continue;
                p.save();
                p.translate(l->anchor);
                p.rotate(l->degrees);
                shadowedText(p, l->text, labels, QPoint(0, 0));
                p.restore();
            }
        } else {
            QBrush brush = fillBrush(pr.paint_hatch, contour, paint);
            if (brush.style() == Qt::TexturePattern)
                brush.setTransform(QTransform::fromTranslate(-double(c.left % 16), -double(c.top % 16)));
            p.setBrush(brush);
            p.setPen(primitivePen(contour, s->width, pr.contour_dash));
            p.drawPolygon(pts.data(), int(pts.size()));
            const QSize box = labelBox(pr.comment, labels.pixelSize());
            if (const std::optional<QPoint> at = polygonLabelAt(pts, box))
                shadowedText(p, pr.comment, labels, *at);
        }
    }
}

// One move: the view the user had and the one the move brings.
struct Move {
    const char* name;
    QPoint pan;     // pixels at zoom 15
    int zoomStep;   // +1 in, -1 out
};

// The view the move brings from the sample's first view: panned, or zoomed
// over the same middle point.
PrimitiveCanvas moved(int sample, const Move& m)
{
    const QPoint place = newPlace(sample * 97);
    if (m.zoomStep == 0)
        return Bench::viewAt(kZoom, place + m.pan);
    const double f = std::ldexp(1.0, m.zoomStep);
    return Bench::viewAt(kZoom + m.zoomStep, QPoint(int(place.x() * f), int(place.y() * f)));
}

// Milliseconds of the redraw of the moved view, on a fresh thread that drew
// the first view before (untimed); `plain` for the plain side.
double sampleOnce(const Bench& b, int sample, const Move& m, bool plain)
{
    double ms = -1;
    std::thread t([&] {
        QImage image(kW, kH, QImage::Format_ARGB32_Premultiplied);
        const PrimitiveCanvas first = Bench::viewAt(kZoom, newPlace(sample * 97));
        const PrimitiveCanvas next = moved(sample, m);
        {
            image.fill(Qt::white);
            QPainter p(&image);
            if (plain)
                drawPlainly(p, b, b.world.at(kZoom), first);
            else
                refresh_primitive_list(p, b.list, first);
        }
        QElapsedTimer timer;
        timer.start();
        image.fill(Qt::white);
        QPainter p(&image);
        if (plain) {
            if (next.zoom == kZoom) {
                drawPlainly(p, b, b.world.at(kZoom), next);
            } else {
                const std::vector<std::vector<WorldPixel>> world = b.project(next.zoom);
                drawPlainly(p, b, world, next);
            }
        } else {
            refresh_primitive_list(p, b.list, next);
        }
        p.end();
        ms = double(timer.nsecsElapsed()) / 1e6;
    });
    t.join();
    return ms;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int samples = std::max(1, argc > 1 ? std::atoi(argv[1]) : 5);
    const int onlyMove = argc > 2 ? std::atoi(argv[2]) : 0;
    const Bench& b = bench();
    // The fonts and glyphs made once for the process, apart from the timed
    // samples.
    sampleOnce(b, samples + 1, Move{"warm", QPoint(300, 0), 0}, true);
    sampleOnce(b, samples + 1, Move{"warm", QPoint(300, 0), 0}, false);

    const Move moves[] = {
        {"a pan of 300 px", QPoint(300, 0), 0},
        {"a pan of a whole screen", QPoint(kW, 0), 0},
        {"a zoom in (15 -> 16)", QPoint(), +1},
        {"a zoom out (15 -> 14)", QPoint(), -1},
    };
    std::printf("%d primitives, %dx%d, %d samples a move, each on a fresh thread\n", kPrimitives, kW, kH, samples);
    for (const Move& m : moves) {
        if (onlyMove > 0 && &m != &moves[onlyMove - 1])
            continue;
        std::vector<double> ours, plain;
        // The two sides in turns, so the machine's load falls on both.
        for (int i = 0; i < samples; ++i) {
            plain.push_back(sampleOnce(b, i, m, true));
            ours.push_back(sampleOnce(b, i, m, false));
        }
        const double o = median_of(ours);
        const double q = median_of(plain);
        std::printf("after %s: refresh_grObjects %.1f ms (min %.1f, max %.1f), plain QPainter from scratch %.1f ms "
                    "(min %.1f, max %.1f), ratio %.3f\n",
                    m.name, o, *std::min_element(ours.begin(), ours.end()), *std::max_element(ours.begin(), ours.end()),
                    q, *std::min_element(plain.begin(), plain.end()), *std::max_element(plain.begin(), plain.end()),
                    o / q);
        std::fflush(stdout);
        const std::string figure = "10,000 primitives, 1600x1000, new view after " + std::string(m.name);
        print_goal(figure.c_str(), o, GoalKind::AtMost, kGoalMs, "ms");
        print_goal((figure + " / plain QPainter").c_str(), o / q, GoalKind::AtMost, 1.0);
    }
    return 0;
}
