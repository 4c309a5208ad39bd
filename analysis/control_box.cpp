#include "analysis/control_box.h"

#include "shell/geo_math.h"

#include <cmath>

namespace corvane {
namespace {

constexpr double kStep = 0.000001;
constexpr double kWholeLon = 360.0;
constexpr double kWholeLat = 180.0;

// The smallest k >= 1 with distance(k * kStep) >= radius, starting from the
// closed-form estimate; distance grows with k up to `limitDegrees`.
template <class Distance>
double steppedHalf(double estimateDegrees, double limitDegrees, double radius, Distance distance)
{
    const qint64 limit = qint64(std::llround(limitDegrees / kStep));
    qint64 k = qint64(std::ceil(estimateDegrees / kStep));
    if (k < 1)
        k = 1;
    if (k > limit)
        k = limit;
    // The estimate is off by a step or two at most (rounding of the
    // trigonometry); settle on the exact smallest step.
    while (k > 1 && distance(double(k - 1) * kStep) >= radius)
        --k;
    while (k < limit && distance(double(k) * kStep) < radius)
        ++k;
    return double(k) * kStep;
}

}  // namespace

CaptureBox captureBox(double lon0, double lat0, double radiusMetres)
{
    CaptureBox box;
    const double radius = radiusMetres;
    const double half = radius / (2.0 * kEarthRadiusMetres);  // half the central angle, radians
    const auto alongParallel = [&](double d) { return 1000.0 * length_coords(lon0, lat0, lon0 + d, lat0); };
    const auto alongMeridian = [&](double d) { return 1000.0 * length_coords(lon0, lat0, lon0, lat0 + d); };

    // Along the parallel the distance peaks at 180 degrees of longitude.
    const double cosLat = std::cos(lat0 * M_PI / 180.0);
    if (!(radius > 0)) {
        box.halfLon = kStep;
    } else if (!std::isfinite(radius) || half >= M_PI / 2 || radius > alongParallel(180.0)) {
        box.halfLon = kWholeLon;
    } else {
        const double ratio = cosLat > 0 ? std::sin(half) / cosLat : 2.0;
        const double estimate = ratio < 1 ? 2.0 * std::asin(ratio) * 180.0 / M_PI : 180.0;
        box.halfLon = steppedHalf(estimate, 180.0, radius, alongParallel);
    }
    // Along the meridian it peaks at 180 degrees of latitude (the far side).
    if (!(radius > 0)) {
        box.halfLat = kStep;
    } else if (!std::isfinite(radius) || half >= M_PI / 2 || radius > alongMeridian(180.0)) {
        box.halfLat = kWholeLat;
    } else {
        box.halfLat = steppedHalf(2.0 * half * 180.0 / M_PI, 180.0, radius, alongMeridian);
    }
    box.cornerDistance = 1000.0 * length_coords(lon0, lat0, lon0 + box.halfLon, lat0 + box.halfLat);
    return box;
}

}  // namespace corvane
