#include "map/projection.h"

#include <bit>
#include <cmath>
#include <limits>

namespace corvane {

namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;
constexpr long double kTwoPi = 2.0L * kPi;
constexpr long double kHalfPi = kPi / 2.0L;
constexpr long double kQuarterPi = kPi / 4.0L;
constexpr long double kRadToDeg = 180.0L / kPi;
constexpr long double kDegToRadExt = kPi / 180.0L;
// The forward conversion's degree factor is this double, not kDegToRadExt.
constexpr long double kDegToRadFwd = 0.017453292519943295;
// Start of the ellipsoidal refinement: degrees to radians by this double.
constexpr long double kDegPerRad = 57.29577951308232;

constexpr int kMaxRefineRounds = 50;

bool validZoom(int zoom) { return zoom >= kMinZoom && zoom <= kMaxZoom; }

// Half-to-even rounding into 64 bits. False when v is not finite or does not
// fit, which counts as a fault of the conversion.
bool roundToInt64(long double v, qint64& out)
{
    if (!std::isfinite(v))
        return false;
    const long double r = std::nearbyint(v);
    constexpr long double lo = -9223372036854775808.0L;
    constexpr long double hi = 9223372036854775807.0L;
    if (r < lo || r > hi)
        return false;
    out = static_cast<qint64>(r);
    return true;
}

// artanh(v) = 1/2 ln((1 + v) / (1 - v)); +-infinity at +-1.
long double artanh(long double v) { return 0.5L * std::log((1.0L + v) / (1.0L - v)); }

// Mercator northing in radians; false at the poles, for a NaN and for an
// unknown kind.
bool mercatorNorthing(long double lat, const proj_params& params, long double& northing)
{
    const long double s = std::sin(lat * kDegToRadFwd);
    if (params.kind == kSphericalMercator) {
        if (s >= 1.0L || s <= -1.0L)
            return false;  // the poles: division by zero / log of zero
        northing = 0.5L * std::log((1.0L + s) / (1.0L - s));
    } else if (params.kind == kEllipsoidalMercator) {
        if (s >= 1.0L || s <= -1.0L)
            return false;  // artanh(+-1) is infinite
        const long double e = params.eccentricity;
        northing = artanh(s) - e * artanh(e * s);
    } else {
        return false;
    }
    return !std::isnan(northing);
}

}  // namespace

bool lonlat_to_pixel(long double lon, long double lat, int zoom, const proj_params& params,
                     WorldPixel& pt)
{
    if (!validZoom(zoom))
        return false;
    const long double w = static_cast<long double>(worldSize[zoom]);

    qint64 x;
    if (!roundToInt64(lon * w / 360.0L + w / 2.0L, x))
        return false;
    pt.x = x;

    long double northing;
    if (!mercatorNorthing(lat, params, northing))
        return false;
    qint64 y;
    if (!roundToInt64(w / 2.0L - northing * w / kTwoPi, y))
        return false;
    pt.y = y;
    return true;
}

bool pixel_to_lonlat(qint64 x, qint64 y, int zoom, const proj_params& params, long double& lon,
                     long double& lat)
{
    if (!validZoom(zoom))
        return false;
    const long double w = static_cast<long double>(worldSize[zoom]);

    const long double lonv = (static_cast<long double>(x) - w / 2.0L) / (w / 360.0L);
    if (!std::isfinite(lonv))
        return false;
    lon = lonv;

    const long double northing = (static_cast<long double>(y) - w / 2.0L) / (-w / kTwoPi);
    const long double spherical = (2.0L * std::atan(std::exp(northing)) - kHalfPi) * kRadToDeg;
    if (std::isnan(spherical))
        return false;
    if (params.kind == kSphericalMercator) {
        lat = spherical;
        return true;
    }
    if (params.kind != kEllipsoidalMercator)
        return false;

    lat = spherical;  // stays when no refinement settles
    const long double e = params.eccentricity;
    const long double exp2y = std::exp(2.0L * northing);
    long double phi = spherical / kDegPerRad;
    for (int round = 0; round < kMaxRefineRounds; ++round) {
        const long double s = std::sin(phi);
        const long double es = e * s;
        const long double arg =
            1.0L - (1.0L + s) * std::pow(1.0L - es, e) / (std::pow(1.0L + es, e) * exp2y);
        const long double next = std::asin(arg);
        if (std::isnan(next))
            break;  // arcsine out of range
        if (std::fabs(phi - next) < 1e-7L) {
            lat = next * kRadToDeg;
            return true;
        }
        phi = next;
    }
    // The refinement above runs away south of the equator and crawls near it.
    // There the latitude comes from the form that converges everywhere:
    // phi = pi/2 - 2 atan(exp(-Y) * ((1 - e sin phi) / (1 + e sin phi))^(e/2)).
    const long double t = std::exp(-northing);
    phi = kHalfPi - 2.0L * std::atan(t);
    for (int round = 0; round < kMaxRefineRounds; ++round) {
        const long double s = std::sin(phi);
        const long double next =
            kHalfPi - 2.0L * std::atan(t * std::pow((1.0L - e * s) / (1.0L + e * s), e / 2.0L));
        if (std::isnan(next))
            return true;
        if (std::fabs(phi - next) < 1e-15L) {
            lat = next * kRadToDeg;
            return true;
        }
        phi = next;
    }
    return true;
}

MercatorMeters lonlat_to_meters(double lon, double lat, const proj_params& params)
{
    const long double r = params.radius;
    MercatorMeters m;
    m.easting = static_cast<double>(r * (static_cast<long double>(lon) * kDegToRadExt));
    m.northing = static_cast<double>(
        r * std::log(std::tan(kQuarterPi + (static_cast<long double>(lat) * kDegToRadExt) / 2.0L)));
    return m;
}

bool isEllipsoidalBaseMap(int baseMapType)
{
    return baseMapType == 6 || baseMapType == 8 || baseMapType == 10 || baseMapType == 12;
}

proj_params projectionOfBaseMap(int baseMapType)
{
    return isEllipsoidalBaseMap(baseMapType) ? kEllipsoidalParams : kSphericalParams;
}

bool calc_xy(double lon, double lat, int zoom, int baseMapType, WorldPixel& pt)
{
    return lonlat_to_pixel(lon, lat, zoom, projectionOfBaseMap(baseMapType), pt);
}

WorldFraction world_fraction(double lon, double lat, int baseMapType)
{
    // The forms of lonlat_to_pixel with a world of side 1: scaling by the
    // power of two worldSize[z] commutes with every rounding on the way.
    constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();
    WorldFraction f;
    const long double elon = lon;
    f.u = elon * 1.0L / 360.0L + 1.0L / 2.0L;
    long double northing;
    if (!std::isfinite(f.u)) {
        f.u = kNaN;
        f.v = kNaN;
    } else if (!mercatorNorthing(lat, projectionOfBaseMap(baseMapType), northing)) {
        f.v = kNaN;
    } else {
        f.v = 1.0L / 2.0L - northing * 1.0L / kTwoPi;
    }
    return f;
}

bool fraction_to_pixel(const WorldFraction& f, int zoom, WorldPixel& pt)
{
    if (zoom < kMinZoom || zoom >= kMaxZoom)
        return false;
    const long double w = static_cast<long double>(worldSize[zoom]);
    qint64 x;
    if (!roundToInt64(f.u * w, x))
        return false;
    pt.x = x;
    qint64 y;
    if (!roundToInt64(f.v * w, y))
        return false;
    pt.y = y;
    return true;
}

namespace {

// Bounds of |double fraction - long double fraction|. u within 360 degrees
// of longitude (below 1.5): two roundings of each, under 7e-16. v within
// 86 degrees of latitude: the sine's error (the angle's rounding and the
// sine's own, below 3e-16) grows by 1 / (1 - sin^2) < 206 through the
// logarithm, plus the roundings of the quotient and the logarithm, over
// 2 pi: about 1e-14; a hundred times that is allowed.
constexpr double kQuickErrorU = 4e-15;
constexpr double kQuickLongitudeLimit = 360.0;
constexpr double kQuickErrorV = 3e-12;
constexpr double kQuickLatitudeLimit = 86.0;

// The rounded pixel of x when x lies farther than `error` from a half;
// false otherwise.
bool quickRound(double x, double error, qint64& out)
{
    const double whole = std::floor(x);
    const double part = x - whole;  // exact
    if (std::fabs(part - 0.5) <= error)
        return false;
    out = qint64(whole) + (part > 0.5 ? 1 : 0);
    return true;
}

}  // namespace

QuickFraction quick_world_fraction(double lon, double lat, int baseMapType)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    QuickFraction f;
    if (!(std::fabs(lon) <= kQuickLongitudeLimit) || !(std::fabs(lat) <= kQuickLatitudeLimit)) {
        f.u = kNaN;
        f.v = kNaN;
        return f;
    }
    const double s = std::sin(lat * double(kDegToRadFwd));
    double northing = 0.5 * std::log((1.0 + s) / (1.0 - s));
    if (isEllipsoidalBaseMap(baseMapType)) {
        constexpr double e = double(kMercatorEccentricity);
        northing -= e * (0.5 * std::log((1.0 + e * s) / (1.0 - e * s)));
    }
    f.u = lon / 360.0 + 0.5;
    f.v = 0.5 - northing / double(kTwoPi);
    return f;
}

bool quick_fraction_pixel(const QuickFraction& f, int zoom, WorldPixel& pt)
{
    if (zoom >= kMinZoom && zoom < kMaxZoom && !std::isnan(f.u)) {
        // A power of two: the products are exact.
        const double w = double(worldSize[zoom]);
        qint64 x, y;
        if (quickRound(f.u * w, kQuickErrorU * w, x) && quickRound(f.v * w, kQuickErrorV * w, y)) {
            pt.x = x;
            pt.y = y;
            return true;
        }
    }
    return false;
}

namespace {

// Whether quickRound(fraction x world side, error x world side) fails at
// one of the zooms 1..23. The zoom-23 product x = fraction x 2^30 is
// exact, and so is its split into the whole X and the part p; at 23 - j
// the product is x / 2^j, whose part is ((X mod 2^j) + p) / 2^j, and its
// distance from a half, times 2^j, is |(X mod 2^j) - 2^(j-1) + p| against
// the zoom-23 band E = error x 2^30 (below 1). For j >= 1 that is within E
// only when X's lowest j bits are 10...0 with p <= E, or 01...1 with
// 1 - p <= E: the lowest set bit of X, or of X + 1, is bit j - 1.
bool nearAHalfAtSomeZoom(double fraction, double error)
{
    constexpr int kTop = kMaxZoom - 1;
    constexpr int kShifts = kTop - kMinZoom;  // j = 1..kShifts
    const double w = double(worldSize[kTop]);
    const double x = fraction * w;
    const double band = error * w;
    const double whole = std::floor(x);
    const double part = x - whole;
    if (std::fabs(part - 0.5) <= band)
        return true;
    const quint64 X = quint64(qint64(whole));
    if (part <= band && X != 0 && std::countr_zero(X) < kShifts)
        return true;
    if (1.0 - part <= band && X + 1 != 0 && std::countr_zero(X + 1) < kShifts)
        return true;
    return false;
}

}  // namespace

bool quick_fraction_needs_calc_xy(const QuickFraction& f)
{
    if (std::isnan(f.u) || std::isnan(f.v))
        return true;
    return nearAHalfAtSomeZoom(f.u, kQuickErrorU) || nearAHalfAtSomeZoom(f.v, kQuickErrorV);
}

bool quick_fraction_to_pixel(const QuickFraction& f, double lon, double lat, int zoom, int baseMapType,
                             WorldPixel& pt)
{
    return quick_fraction_pixel(f, zoom, pt) || calc_xy(lon, lat, zoom, baseMapType, pt);
}

bool calc_LonLat(qint64 x, qint64 y, int zoom, int baseMapType, double& lon, double& lat)
{
    long double elon = lon;
    long double elat = lat;
    const bool ok = pixel_to_lonlat(x, y, zoom, projectionOfBaseMap(baseMapType), elon, elat);
    lon = static_cast<double>(elon);
    lat = static_cast<double>(elat);
    return ok;
}

qint32 clampToInt32(qint64 v)
{
    if (v > std::numeric_limits<qint32>::max())
        return std::numeric_limits<qint32>::max();
    if (v < std::numeric_limits<qint32>::min())
        return std::numeric_limits<qint32>::min();
    return static_cast<qint32>(v);
}

}  // namespace corvane
