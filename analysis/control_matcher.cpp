/*
 * Answers which control circle or polygon captures a position, and at what distance. The
 * constructor sorts the circles into grid cells by the area each can capture, keeps those too wide
 * or wrapping round the world in one common list, and stores the bounds of each polygon. match()
 * merges one cell with that common list and lets offer() judge each circle; chosen() turns to
 * polygonsMatch() when none was taken. matchLiteral() puts every circle through the same offer()
 * without the grid. Results point at names inside the caller's lists.
 */
#include "analysis/control_matcher.h"

#include "map/rubber_band.h"
#include "shell/geo_math.h"
#include "shell/numtext.h"

#include <algorithm>
#include <cmath>

namespace corvane {
namespace {

constexpr double kDegree = M_PI / 180.0;
// A circle spread over more cells than this is tested for every point.
constexpr qint64 kMaxCellsPerCircle = 1024;
// Bounds are widened by this much so that rounding never drops a circle the
// plain loop would test.
constexpr double kRelativeMargin = 1e-6;
// The absolute part of the margin counts for tiny extents: at 0.000001 degrees the relative part
// adds only 1e-12.
constexpr double kMarginDegrees = 1e-7;

}  // namespace

// polygonsMatch() scales a position the same way, so both sides compare in whole millionths:
// longitude 37.6173219 becomes 37617321.
CtrlPolygon ctrlPolygon(const std::vector<std::pair<double, double>>& lonLat, const QString& name)
{
    CtrlPolygon p;
    p.name = name;
    p.vertices.reserve(lonLat.size());
    for (const auto& [lon, lat] : lonLat)
        p.vertices.push_back(WorldPixel{Trunc(lon * 1000000.0), Trunc(lat * 1000000.0)});
    return p;
}

ControlMatcher::ControlMatcher(const std::vector<CtrlCircle>& circles, const std::vector<CtrlPolygon>& polygons,
                               qint32 captureRadius, const CaptureBox& box, bool usePolygons)
    : circles_(circles), polygons_(polygons), radius_(captureRadius), box_(box), usePolygons_(usePolygons),
      limit_(2.0 * box.cornerDistance)
{
    // A cell is as wide as the whole capture box, so a circle tested by the box falls into few
    // cells: halfLon 0.005 gives cells of 0.01 degrees. The lower clamp keeps the grid within
    // 360001 columns.
    cellLon_ = std::clamp(2.0 * box.halfLon, 0.001, 360.0);
    cellLat_ = std::clamp(2.0 * box.halfLat, 0.001, 180.0);
    // The extra column takes longitude 180 itself when the cell width divides 360 evenly. columns_
    // is also the stride of cellKey(), so it must be set before addCircle() runs.
    columns_ = qint64(std::ceil(360.0 / cellLon_)) + 1;
    for (int i = 0; i < int(circles_.size()); ++i)
        addCircle(i);
    polygonBounds_.reserve(polygons_.size());
    for (const CtrlPolygon& p : polygons_) {
        // Inverted bounds hold no point, so polygonsMatch() passes over a polygon without
        // vertices.
        Bounds b{0, -1, 0, -1};
        if (!p.vertices.empty()) {
            b = {p.vertices[0].x, p.vertices[0].x, p.vertices[0].y, p.vertices[0].y};
            for (const WorldPixel& v : p.vertices) {
                b.x0 = std::min(b.x0, v.x);
                b.x1 = std::max(b.x1, v.x);
                b.y0 = std::min(b.y0, v.y);
                b.y1 = std::max(b.y1, v.y);
            }
        }
        polygonBounds_.push_back(b);
    }
}

bool ControlMatcher::inWorld(double lon, double lat) const
{
    return std::isfinite(lon) && std::isfinite(lat) && lon >= -180.0 && lon <= 180.0 && lat >= -90.0
           && lat <= 90.0;
}

int ControlMatcher::column(double lon) const
{
    // An extent that sticks out past 180 degrees ends in the edge column; clamping before the cast
    // also keeps the value within int.
    const double c = std::floor((lon + 180.0) / cellLon_);
    return int(std::clamp(c, 0.0, double(columns_ - 1)));
}

int ControlMatcher::row(double lat) const
{
    const double rows = std::ceil(180.0 / cellLat_);
    return int(std::clamp(std::floor((lat + 90.0) / cellLat_), 0.0, rows));
}

// The constructor calls this with rising indexes, so each cell and everywhere_ stay ascending, and
// a circle goes to cells or to everywhere_, not to both. match() needs this to visit a circle once
// and in list order.
void ControlMatcher::addCircle(int index)
{
    const CtrlCircle& c = circles_[std::size_t(index)];
    if (!inWorld(c.lon, c.lat) || !std::isfinite(limit_)) {
        everywhere_.push_back(index);
        return;
    }
    double lonExt = 0;
    double latExt = 0;
    // offer() compares plain coordinate differences for this radius, so no wrap across 180 degrees
    // has to be covered here.
    if (c.radius == radius_) {
        // The box test: the rectangle around the centre.
        lonExt = box_.halfLon;
        latExt = box_.halfLat;
    } else {
        // Within min(radius, limit) metres along the sphere.
        const double reach = std::min(double(c.radius), limit_);
        if (reach < 0)
            return;  // never captures anything
        const double angle = reach / kEarthRadiusMetres;  // radians
        if (angle >= M_PI) {
            everywhere_.push_back(index);
            return;
        }
        latExt = angle / kDegree;
        // Parallels shrink towards the poles, so the width is worked out at the edge farthest from
        // the equator. Near 60 degrees, where the cosine is 0.5, a small circle spans about twice
        // as many degrees of longitude as of latitude. An edge reaching a pole gives ratio 2 and
        // the full 360 degrees.
        const double farLat = (std::fabs(c.lat) + latExt * (1 + kRelativeMargin) + kMarginDegrees) * kDegree;
        const double ratio = farLat < M_PI / 2 ? std::sin(angle / 2) / std::cos(farLat) : 2.0;
        if (ratio >= 1) {
            lonExt = 360.0;
        } else {
            lonExt = 2.0 * std::asin(ratio) / kDegree;
            // The distance wraps round the back of the world, the grid
            // does not.
            const double e = lonExt * (1 + kRelativeMargin) + kMarginDegrees;
            if (c.lon - e < -180.0 || c.lon + e > 180.0) {
                everywhere_.push_back(index);
                return;
            }
        }
    }
    lonExt = lonExt * (1 + kRelativeMargin) + kMarginDegrees;
    latExt = latExt * (1 + kRelativeMargin) + kMarginDegrees;
    const int x0 = column(c.lon - lonExt), x1 = column(c.lon + lonExt);
    const int y0 = row(c.lat - latExt), y1 = row(c.lat + latExt);
    // 32 by 32 cells are still stored; 33 by 33 make 1089 and go to everywhere_.
    if (qint64(x1 - x0 + 1) * qint64(y1 - y0 + 1) > kMaxCellsPerCircle) {
        everywhere_.push_back(index);
        return;
    }
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            grid_[cellKey(x, y)].push_back(index);
}

CtrlMatch ControlMatcher::match(double lon, double lat) const
{
    // column() and row() would clamp such a position into an edge cell that does not stand for it.
    if (!inWorld(lon, lat))
        return matchLiteral(lon, lat);
    static const std::vector<int> kNone;
    const auto found = grid_.find(cellKey(column(lon), row(lat)));
    const std::vector<int>& cell = found == grid_.end() ? kNone : found->second;
    CircleChoice choice{CtrlMatch(), limit_};
    const auto consider = [&](int i) { offer(circles_[std::size_t(i)], lon, lat, choice); };
    // The two ascending lists merged: list order.
    std::size_t a = 0, b = 0;
    // A cell of {1, 4} and everywhere_ of {2} are visited as 1, 2, 4.
    while (a < cell.size() || b < everywhere_.size()) {
        if (b == everywhere_.size() || (a < cell.size() && cell[a] < everywhere_[b]))
            consider(cell[a++]);
        else
            consider(everywhere_[b++]);
    }
    return chosen(choice, lon, lat, false);
}

CtrlMatch ControlMatcher::matchLiteral(double lon, double lat) const
{
    CircleChoice choice{CtrlMatch(), limit_};
    for (const CtrlCircle& c : circles_)
        offer(c, lon, lat, choice);
    return chosen(choice, lon, lat, true);
}

// The outcome depends on the order of the calls. After a circle with priority 1 at 50 m, one with
// priority 2 at 30 m is refused although nearer; met first, the 30 m circle is taken and the other
// is then refused as farther. At equal distance the earlier circle stays.
void ControlMatcher::offer(const CtrlCircle& c, double lon, double lat, CircleChoice& choice) const
{
    const double d = 1000.0 * length_coords(c.lon, c.lat, lon, lat);
    const bool hit = c.radius == radius_
                         ? std::fabs(lon - c.lon) <= box_.halfLon && std::fabs(lat - c.lat) <= box_.halfLat
                         : double(c.radius) >= d;
    if (hit && d < choice.distance && c.prioritet <= choice.priority) {
        choice.best.name = &c.name;
        choice.distance = d;
        choice.priority = c.prioritet;
    }
}

CtrlMatch ControlMatcher::chosen(const CircleChoice& choice, double lon, double lat, bool literal) const
{
    if (!choice.best)
        return polygonsMatch(lon, lat, literal);
    CtrlMatch best = choice.best;
    // offer() keeps the distance in the choice and sets only the name in `best`.
    best.distance = choice.distance;
    return best;
}

CtrlMatch ControlMatcher::polygonsMatch(double lon, double lat, bool literal) const
{
    CtrlMatch none;
    // A polygon match counts at distance 1, which must lie under the limit.
    if (!usePolygons_ || polygons_.empty() || !(1.0 < limit_))
        return none;
    const WorldPixel p{Trunc(lon * 1000000.0), Trunc(lat * 1000000.0)};
    if (literal) {
        // Later hits overwrite earlier ones, which gives the same polygon as the backward search
        // below.
        CtrlMatch m;
        for (const CtrlPolygon& poly : polygons_)
            if (PointInRegion(poly.vertices, p))
                m = CtrlMatch{&poly.name, 1.0};
        return m;
    }
    // The last containing polygon: the first one from the end.
    for (std::size_t i = polygons_.size(); i-- > 0;) {
        const Bounds& b = polygonBounds_[i];
        if (p.x < b.x0 || p.x > b.x1 || p.y < b.y0 || p.y > b.y1)
            continue;
        if (PointInRegion(polygons_[i].vertices, p))
            return CtrlMatch{&polygons_[i].name, 1.0};
    }
    return none;
}

}  // namespace corvane
