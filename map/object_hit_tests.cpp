/*
 * Finds which map object lies at a mouse position, working on plain data and keeping no state.
 * Geographic points are projected to world pixels at the current zoom and tested there, while line
 * primitives are tested in picture pixels with the view's origin subtracted. Where figures or
 * Wikimapia polygons overlap, the last in list order wins; the vehicle test returns all matches so
 * that the caller can choose.
 */
#include "map/object_hit_tests.h"

#include <cmath>
#include <utility>

#include "map/rubber_band.h"
#include "shell/numtext.h"

namespace corvane {
namespace {

// A marker's point lies this far above its hint target.
constexpr int kMarkerLift = 8;
constexpr int kPickReach = 8;
constexpr int kPointReach = 8;

}  // namespace

bool withinPixels(const WorldPixel& a, const WorldPixel& b, int n)
{
    const double dx = double(a.x - b.x);
    const double dy = double(a.y - b.y);
    // The distance is rounded before the strict comparison: with n = 8 an offset of (5, 5), 7.07
    // pixels, is within reach, but (6, 6), 8.49 pixels, rounds to 8 and is not.
    return Round(std::sqrt(dx * dx + dy * dy)) < n;
}

quint16 sizeAtLevel(quint16 size, int m2, int zoom)
{
    quint32 s = size;
    // Stopping at 65535 keeps the 32-bit value from overflowing however large the level
    // difference. Size 3 with m2 24 at zoom 20 doubles four times to 48.
    for (int i = zoom; i < m2 && s < 65535; ++i)
        s *= 2;
    return quint16(std::min<quint32>(s, 65535));
}

int lineTolerance(quint16 contour_width, int m2, int zoom)
{
    double w = contour_width;
    // Width 20 with m2 24 halves twice to 5 at zoom 22; at zoom 20 it would reach 1.25, so the
    // minimum of 3 applies.
    for (int i = zoom; i < m2; ++i)
        w /= 2;
    if (w < 3)
        w = 3;
    return int(Round(w));
}

bool VisibleWindow::contains(const LonLatPoint& p) const
{
    return lon1 < p.lon && p.lon < lon2 && lat1 < p.lat && p.lat < lat2;
}

VisibleWindow HitView::window() const
{
    VisibleWindow w;
    calc_LonLat(originX, originY, zoom, baseMapType, w.lon1, w.lat1);
    calc_LonLat(originX + width, originY + height, zoom, baseMapType, w.lon2, w.lat2);
    if (w.lon1 > w.lon2)
        std::swap(w.lon1, w.lon2);
    if (w.lat1 > w.lat2)
        std::swap(w.lat1, w.lat2);
    return w;
}

WorldPixel HitView::worldOf(const LonLatPoint& p) const
{
    WorldPixel w;
    calc_xy(p.lon, p.lat, zoom, baseMapType, w);
    return w;
}

int editorHit(std::span<const Primitive> figures, const HitView& view, int x, int y)
{
    const VisibleWindow window = view.window();
    const qint64 mx = x + view.originX;
    const qint64 my = y + view.originY;
    int hit = -1;
    for (size_t i = 0; i < figures.size(); ++i) {
        const Primitive& f = figures[i];
        bool visible = false;
        // A line or polygon that crosses the picture with no vertex inside it cannot be selected.
        // Figures without vertices are skipped here too, which front() below relies on.
        for (const LonLatPoint& v : f.vertices)
            visible = visible || window.contains(v);
        if (!visible)
            continue;
        bool hitHere = false;
        switch (f.object_type) {
        case 1: {
            const WorldPixel p = view.worldOf(f.vertices.front());
            hitHere = p.x - kPointReach < mx && mx < p.x + kPointReach && p.y - kPointReach < my
                      && my < p.y + kPointReach;
            break;
        }
        case 2: {
            const int tolerance = lineTolerance(f.contour_width, f.m2, view.zoom);
            for (size_t k = 0; k + 1 < f.vertices.size() && !hitHere; ++k) {
                const WorldPixel a = view.worldOf(f.vertices[k]);
                const WorldPixel b = view.worldOf(f.vertices[k + 1]);
                hitHere = CursorOnLine(x, y, a.x - view.originX, a.y - view.originY, b.x - view.originX,
                                       b.y - view.originY, tolerance);
            }
            break;
        }
        case 3: {
            std::vector<WorldPixel> polygon;
            polygon.reserve(f.vertices.size());
            for (const LonLatPoint& v : f.vertices)
                polygon.push_back(view.worldOf(v));
            hitHere = PointInRegion(polygon, WorldPixel{mx, my});
            break;
        }
        default:
            break;
        }
        // The loop goes on after a hit so that a later figure replaces an earlier one.
        if (hitHere)
            hit = int(i);
    }
    return hit;
}

std::vector<int> vehicleCandidates(std::span<const VehicleTarget> targets, qint64 originX,
                                   qint64 originY, const WorldPixel& m)
{
    std::vector<int> out;
    for (size_t i = 0; i < targets.size(); ++i) {
        // With origin (1000, 2000), a target at picture pixel (100, 58) gives the marker point
        // (1100, 2050).
        const WorldPixel p{targets[i].x + originX, targets[i].y + originY - kMarkerLift};
        if (withinPixels(p, m, kPickReach))
            out.push_back(int(i));
    }
    return out;
}

std::optional<int> nthDrawnEntry(std::span<const AllObjectsPosition> positions, int n)
{
    if (n < 0)
        return std::nullopt;
    for (size_t i = 0; i < positions.size(); ++i)
        if (positions[i].messageCode == 1 && n-- == 0)
            return int(i);
    return std::nullopt;
}

int wikiPolygonAt(std::span<const WikiPolygon> polygons, const WorldPixel& m)
{
    int found = -1;
    std::vector<WorldPixel> vertices;
    for (size_t i = 0; i < polygons.size(); ++i) {
        vertices.clear();
        for (const QPointF& v : polygons[i].vertices)
            vertices.push_back(WorldPixel{Round(v.x()), Round(v.y())});
        if (PointInRegion(vertices, m))
            found = int(i);
    }
    return found;
}

bool halvornEventNear(std::span<const HalvornEventPlace> events, const WorldPixel& m, int zoom,
                      int baseMapType)
{
    for (const HalvornEventPlace& e : events) {
        WorldPixel p;
        calc_xy(double(e.lon), double(e.lat), zoom, baseMapType, p);
        if (withinPixels(p, m, kPickReach))
            return true;
    }
    return false;
}

}  // namespace corvane
