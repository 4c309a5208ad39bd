#pragma once
// Longitude/latitude <-> world pixels of the tiled map.
//
// The world at zoom z (1..24) is a square of worldSize[z] pixels made of
// 256-pixel tiles; x grows east from longitude -180, y grows south from the
// northern edge. Two Mercator variants exist: spherical (kind 1) and
// ellipsoidal (kind 2, eccentricity 0.081819790992). Everything is computed
// in long double (80-bit on x86) and rounded half-to-even, so the pixels
// match those of the extended-precision arithmetic the tile grids were
// numbered with.
//
// World pixels are 64-bit: at zoom 24 the world is 2^31 - 1 pixels wide and
// an origin plus an offset, or a latitude beyond the southern edge, does not
// fit in 32 bits.
#include <QtGlobal>

#include <array>

namespace corvane {

// The tile column or row (256-pixel tiles) of a world pixel, rounded down
// also left of and above the world's origin: -1 is in tile -1.
inline constexpr qint64 floorDiv256(qint64 v) { return v >= 0 ? v / 256 : -((-v + 255) / 256); }

// Mercator kinds of proj_params::kind.
inline constexpr quint8 kSphericalMercator = 1;
inline constexpr quint8 kEllipsoidalMercator = 2;

// The eccentricity every ellipsoidal tile grid of the program uses (not the
// WGS 84 value).
inline constexpr long double kMercatorEccentricity = 0.081819790992L;
// Radius of the metre plane of lonlat_to_meters (WMS bounding boxes).
inline constexpr long double kMercatorRadius = 6378137.0L;

struct proj_params {
    quint8 kind = kSphericalMercator;
    long double eccentricity = kMercatorEccentricity;
    long double radius = kMercatorRadius;  // read by lonlat_to_meters only
};

inline constexpr proj_params kSphericalParams{kSphericalMercator, kMercatorEccentricity,
                                              kMercatorRadius};
inline constexpr proj_params kEllipsoidalParams{kEllipsoidalMercator, kMercatorEccentricity,
                                                kMercatorRadius};

inline constexpr int kMinZoom = 1;
inline constexpr int kMaxZoom = 24;

// World width in pixels, indexed by zoom 1..24 (entry 0 unused):
// 256 * 2^(z-1), and 2147483647 at zoom 24.
inline constexpr std::array<qint64, 25> worldSize = [] {
    std::array<qint64, 25> t{};
    for (int z = 1; z <= 23; ++z)
        t[z] = qint64(256) << (z - 1);
    t[24] = 2147483647;
    return t;
}();

// Tiles per side, indexed 1..25 (entry 0 unused): 2^(z-1).
inline constexpr std::array<qint32, 26> tilesPerSide = [] {
    std::array<qint32, 26> t{};
    for (int z = 1; z <= 25; ++z)
        t[z] = qint32(1) << (z - 1);
    return t;
}();

// Metres per pixel on a sphere of radius 6371 km, indexed 1..25 (entry 0
// unused): 40030173.592041145446 / 2^(z+7).
inline constexpr std::array<double, 26> metersPerPixel = [] {
    std::array<double, 26> t{};
    for (int z = 1; z <= 25; ++z)
        t[z] = double(40030173.592041145446L / (long double)(qint64(1) << (z + 7)));
    return t;
}();

// A world pixel.
struct WorldPixel {
    qint64 x = 0;
    qint64 y = 0;
    bool operator==(const WorldPixel&) const = default;
};

// Writes the world pixel of (lon, lat) at `zoom` into `pt`: x first, then y.
// A coordinate that cannot be computed (latitude +-90, a NaN, an unknown
// kind for y, a zoom outside 1..24) is left as the caller set it. Returns
// true when both were written.
bool lonlat_to_pixel(long double lon, long double lat, int zoom, const proj_params& params,
                     WorldPixel& pt);

// Writes the position of world pixel (x, y) at `zoom`: longitude first,
// then latitude. For the ellipsoidal kind the spherical latitude is written
// first and then refined by fixed-point iteration (at most 50 rounds, done
// when two rounds differ by less than 1e-7 rad). Where that iteration runs
// away (south of the equator) or does not settle (near it), a convergent
// form of the same equation gives the latitude; should that fail too, the
// spherical latitude stays. An unknown kind leaves the latitude unwritten,
// a zoom outside 1..24 both. Returns true when both
// were written.
bool pixel_to_lonlat(qint64 x, qint64 y, int zoom, const proj_params& params, long double& lon,
                     long double& lat);

// Easting and northing in metres on the spherical Mercator plane of
// params.radius.
struct MercatorMeters {
    double easting = 0.0;
    double northing = 0.0;
};
MercatorMeters lonlat_to_meters(double lon, double lat, const proj_params& params);

// The projection a base map's tile grid follows: ellipsoidal for base map
// types 6, 8, 10 and 12, spherical for every other one.
bool isEllipsoidalBaseMap(int baseMapType);
proj_params projectionOfBaseMap(int baseMapType);

// World pixel of a position at `zoom` in the projection of the selected base
// map. The pixel keeps the caller's values where lonlat_to_pixel does.
bool calc_xy(double lon, double lat, int zoom, int baseMapType, WorldPixel& pt);

// The position of (lon, lat) in the projection of a base map as fractions
// of the world's side (u east from longitude -180, v south from the northern
// edge), computed once for every zoom. Below zoom 24 the world's side is a
// power of two, so scaling the fraction is exact and fraction_to_pixel gives
// the pixel of calc_xy bit for bit. A coordinate calc_xy cannot compute is
// NaN here (v as well when u is).
struct WorldFraction {
    long double u = 0;
    long double v = 0;
};
WorldFraction world_fraction(double lon, double lat, int baseMapType);
// The world pixel of a fraction at `zoom` (1..23), writing what calc_xy
// would write and returning what it would return. False without writing at
// zoom 24: there calc_xy itself is the way.
bool fraction_to_pixel(const WorldFraction& f, int zoom, WorldPixel& pt);
// The same fractions in double, several times quicker to compute and half
// the size. A pixel is taken from them only where the double's error cannot
// move it across a rounding boundary; a pixel near one, and every position
// beyond 86 degrees of latitude or not finite (u NaN), is left to calc_xy,
// so quick_fraction_to_pixel gives calc_xy's pixel bit for bit.
struct QuickFraction {
    double u = 0;
    double v = 0;
};
QuickFraction quick_world_fraction(double lon, double lat, int baseMapType);
// What calc_xy(lon, lat, zoom, baseMapType, pt) writes and returns, given
// the quick fraction of (lon, lat).
bool quick_fraction_to_pixel(const QuickFraction& f, double lon, double lat, int zoom, int baseMapType,
                             WorldPixel& pt);
// The same pixel from the fraction alone where that is possible; false,
// writing nothing, where quick_fraction_to_pixel asks calc_xy (near a
// rounding boundary, u NaN, zoom 24).
bool quick_fraction_pixel(const QuickFraction& f, int zoom, WorldPixel& pt);
// True when quick_fraction_pixel leaves the pixel of `f` to calc_xy at one
// of the zooms 1..23 (at zoom 24 it always does), found in one step.
bool quick_fraction_needs_calc_xy(const QuickFraction& f);
// Position of a world pixel at `zoom` in the projection of the selected
// base map, rounded to double.
bool calc_LonLat(qint64 x, qint64 y, int zoom, int baseMapType, double& lon, double& lat);

// A world pixel cut down to a 32-bit range, for callers that hand pixels to
// 32-bit drawing coordinates.
qint32 clampToInt32(qint64 v);

}  // namespace corvane
