#pragma once
// Looking settlements up: the quick search's hit list (at most 100 lines
// "parent: name" in tree order, none when more match) and the box of the
// search by radius, whose half-sizes are computed in closed form on the
// 6371 km sphere and rounded up to the next 0.000001 degree.
#include "geo/bookmark_tree.h"
#include "geo/settlement_store.h"

#include <QString>

#include <vector>

namespace corvane {

struct settlementHit {
    QString caption;  // parent's caption + ": " + name, at most 128 characters
    double lon = 0;
    double lat = 0;
    int node = -1;
};

inline constexpr int kMaxSettlementHits = 100;
inline constexpr int kHitCaptionLength = 128;

struct SettlementSearch {
    int first = -1;  // the first matching node, group or settlement
    std::vector<settlementHit> hits;  // empty when more than 100 settlements match
};
// `context`: the caption contains the text; otherwise it begins with it
// (both without regard to case). An empty text finds nothing.
SettlementSearch settlementHits(const BookmarkTree& tree, const QString& text, bool context);

// Half-width in longitude and half-height in latitude (degrees) of the box
// around a point at latitude `lat` for a radius in km: dLat = R / 6371 km
// in degrees; dLon = 2 asin(sin(R / (2 * 6371 km)) / cos lat) in degrees,
// 180 when the argument exceeds 1; each rounded up to the next 0.000001.
// A radius of 0 or less gives 0, 0.
struct HalfSizes {
    double dLon = 0;
    double dLat = 0;
};
HalfSizes settlementHalfSizes(double radiusKm, double lat);
// The box around (lon, lat), clamped to +-180 and +-90.
SettlementBox settlementBox(double lon, double lat, double radiusKm);

}  // namespace corvane
