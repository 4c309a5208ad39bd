/*
 * Answers two separate questions without touching the database: which tree nodes match a typed
 * text, and which box of degrees encloses a circle of a given radius. settlementHits makes one
 * pass over the tree in its own order. settlementBox takes its half-sizes from
 * settlementHalfSizes, which rounds up so that the box does not come out smaller than the circle
 * needs.
 */
#include "geo/settlement_search.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvane {

namespace {

constexpr double kEarthKm = 6371.0;
constexpr double kStep = 1e6;  // steps per degree

double degrees(double radians)
{
    return radians * 180.0 / std::numbers::pi;
}

// Up to the next 0.000001 degree. A value a hair above a step because of
// its binary form stays on that step.
double upToStep(double x)
{
    // 0.1234565 is 123456.5 steps and goes up to 0.123457. An excess under 1e-7 of a step is taken
    // as binary noise and dropped.
    const double steps = x * kStep;
    const double below = std::floor(steps);
    return (steps - below < 1e-7 ? below : below + 1) / kStep;
}

}  // namespace

SettlementSearch settlementHits(const BookmarkTree& tree, const QString& text, bool context)
{
    SettlementSearch s;
    if (text.isEmpty())
        return s;
    const QString wanted = text.toCaseFolded();
    bool tooMany = false;
    for (int n : tree.order()) {
        const BookmarkTree::Node& node = tree.node(n);
        const QString caption = node.text.toCaseFolded();
        if (!(context ? caption.contains(wanted) : caption.startsWith(wanted)))
            continue;
        // Set before the group test, so a group can be the first match although only settlements
        // enter the hits.
        if (s.first < 0)
            s.first = n;
        if (!tree.isBookmark(n) || tooMany)
            continue;
        // The 101st matching settlement empties the list, and the flag keeps later matches from
        // filling it again.
        if (int(s.hits.size()) >= kMaxSettlementHits) {
            tooMany = true;
            s.hits.clear();
            continue;
        }
        settlementHit h;
        const QString parent = node.parent >= 0 ? tree.node(node.parent).text : QString();
        h.caption = (parent + QStringLiteral(": ") + node.data.name).left(kHitCaptionLength);
        h.lon = node.data.lon;
        h.lat = node.data.lat;
        h.node = n;
        s.hits.push_back(std::move(h));
    }
    return s;
}

HalfSizes settlementHalfSizes(double radiusKm, double lat)
{
    HalfSizes h;
    // Written as a negation so that NaN also gives 0, 0.
    if (!(radiusKm > 0))
        return h;
    h.dLat = upToStep(degrees(radiusKm / kEarthKm));
    const double arg = std::sin(radiusKm / (2 * kEarthKm)) / std::cos(lat * std::numbers::pi / 180.0);
    // Near a pole the circle can reach around every meridian: at latitude 89.9 with 100 km, arg is
    // about 4.5, beyond what asin accepts, so the half-width is 180. The negated test also catches
    // NaN and a negative cosine.
    h.dLon = arg > 1 || !(arg >= 0) ? 180.0 : upToStep(degrees(2 * std::asin(arg)));
    return h;
}

SettlementBox settlementBox(double lon, double lat, double radiusKm)
{
    const HalfSizes h = settlementHalfSizes(radiusKm, lat);
    SettlementBox b;
    // A box of the whole circle of longitude holds every longitude.
    b.lonMin = h.dLon >= 180 ? -180.0 : std::max(-180.0, lon - h.dLon);
    b.lonMax = h.dLon >= 180 ? 180.0 : std::min(180.0, lon + h.dLon);
    // At latitude 89.9 with 100 km, dLat is 0.899322: latMin becomes 89.000678 and latMax is held
    // at 90.
    b.latMin = std::max(-90.0, lat - h.dLat);
    b.latMax = std::min(90.0, lat + h.dLat);
    return b;
}

}  // namespace corvane
