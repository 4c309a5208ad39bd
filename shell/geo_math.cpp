#include "shell/geo_math.h"

#include <algorithm>
#include <cmath>

#include "shell/numtext.h"

namespace corvane {
namespace {

constexpr double kEarthRadiusKm = 6371.0;
constexpr int kMaxTextLength = 64;

double radians(double degrees) { return degrees * M_PI / 180.0; }

// Between two fixes of a track the half angles are tiny; there sin(x) and
// asin(y) are their series cut where the next term is far below the last
// bit of the result (x <= 1/64: below 3e-26 of it; y <= 1/32: below 2e-20),
// at a fraction of the library calls' cost on a million legs.
constexpr double kSmallHalfAngle = 1.0 / 64;
constexpr double kSmallRoot = 1.0 / 32;

double smallSin(double x)
{
    const double x2 = x * x;
    return x * (1 - x2 / 6 * (1 - x2 / 20 * (1 - x2 / 42 * (1 - x2 / 72))));
}

double smallAsin(double y)
{
    const double y2 = y * y;
    return y * (1 + y2 * (1.0 / 6 + y2 * (3.0 / 40 + y2 * (15.0 / 336 + y2 * (105.0 / 3456 + y2 * (945.0 / 42240))))));
}

// The angle's text after its hemisphere letter.
QString angleText(double v, int coordFormat)
{
    switch (coordFormat) {
    case 1:
        return NumText(okr(std::fabs(v))) + QStringLiteral("°");
    case 2:
        return NumText(Int(std::fabs(v))) + QStringLiteral("°")
               + NumText(std::fabs(okr((v - Int(v)) * 60))) + QStringLiteral("'");
    case 3: {
        const double m = (v - Int(v)) * 60;
        return NumText(Int(std::fabs(v))) + QStringLiteral("°") + NumText(std::fabs(Int(m)))
               + QStringLiteral("'") + NumText(std::fabs(okr((m - Int(m)) * 60)))
               + QStringLiteral("\"");
    }
    default:
        return QString();
    }
}

}  // namespace

double latitude_cosine(double lat)
{
    return std::cos(radians(lat));
}

double length_coords(double lon1, double lat1, double lon2, double lat2)
{
    return length_coords(lon1, lat1, latitude_cosine(lat1), lon2, lat2, latitude_cosine(lat2));
}

double length_coords(double lon1, double lat1, double cosLat1, double lon2, double lat2, double cosLat2)
{
    const double halfPhi = radians(lat2 - lat1) / 2;
    const double halfLambda = radians(lon2 - lon1) / 2;
    const bool small = std::fabs(halfPhi) <= kSmallHalfAngle && std::fabs(halfLambda) <= kSmallHalfAngle;
    const double sPhi = small ? smallSin(halfPhi) : std::sin(halfPhi);
    const double sLambda = small ? smallSin(halfLambda) : std::sin(halfLambda);
    // Rounding may push a a hair outside [0, 1] for antipodal points.
    const double a = std::clamp(sPhi * sPhi + cosLat1 * cosLat2 * sLambda * sLambda,
                                0.0, 1.0);
    const double root = std::sqrt(a);
    // atan2(root, sqrt(1 - a)) is asin(root) for a in [0, 1].
    if (root <= kSmallRoot)
        return 2 * kEarthRadiusKm * smallAsin(root);
    return 2 * kEarthRadiusKm * std::atan2(root, std::sqrt(1 - a));
}

coordText CrdToStr(double lon, double lat, int coordFormat, const BookmarkLookup& bookmarkAt)
{
    coordText out;
    if (bookmarkAt) {
        if (const std::optional<QString> name = bookmarkAt(lon, lat)) {
            out.lat = name->left(kMaxTextLength);
            out.named = true;
            return out;
        }
    }
    out.lat = (lat >= 0 ? QStringLiteral("N") : QStringLiteral("S")) + angleText(lat, coordFormat);
    out.lon = (lon >= 0 ? QStringLiteral("E") : QStringLiteral("W")) + angleText(lon, coordFormat);
    out.lat.truncate(kMaxTextLength);
    out.lon.truncate(kMaxTextLength);
    return out;
}

std::array<quint8, 3> decodecolor(quint32 colour)
{
    return {static_cast<quint8>(colour & 0xFF), static_cast<quint8>((colour >> 8) & 0xFF),
            static_cast<quint8>((colour >> 16) & 0xFF)};
}

}  // namespace corvane
