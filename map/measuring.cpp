#include "map/measuring.h"

#include <QFontMetrics>
#include <QPainterPath>
#include <QPolygon>

#include <cmath>
#include <vector>

#include "shell/geo_math.h"
#include "shell/language.h"
#include "shell/numtext.h"

namespace corvane {
namespace {

// The sphere of the distances, in metres.
constexpr double kSphereRadiusM = 6371000.0;

// Named texts of the tools.
constexpr int kKm = 117;            // "км"
constexpr int kSquareMetres = 118;  // "кв.м. /"
constexpr int kHectares = 119;      // "га"
constexpr int kZeroKmFirst = 402;   // "0 км"
constexpr int kZeroKmSecond = 403;  // "0 км"
constexpr int kLabelKmFirst = 404;  // "км"
constexpr int kLabelKmSecond = 405; // "км"

// The box and the labels: half-transparent dark green inside, green outline.
const QColor kBoxFill(0, 127, 0, 127);
const QColor kBoxPen(0, 255, 0, 127);

double radians(double degrees) { return degrees * M_PI / 180.0; }

}  // namespace

QString lengthText(double km)
{
    return NumText(okr2(3, km));
}

double polylineLengthKm(std::span<const LonLatPoint> points, int high)
{
    double sum = 0;
    for (int i = 0; i < high && i + 1 < int(points.size()); ++i)
        sum += length_coords(points[size_t(i)].lon, points[size_t(i)].lat,
                             points[size_t(i) + 1].lon, points[size_t(i) + 1].lat);
    return sum;
}

QString refresh_length(std::span<const LonLatPoint> points, int high)
{
    return lengthText(polylineLengthKm(points, high));
}

double sphericalAreaM2(std::span<const LonLatPoint> polygon)
{
    const size_t n = polygon.size();
    if (n < 3)
        return 0;
    // Twice the signed area on the unit sphere: the sum over the edges of the
    // longitude difference times the sum of the sines of the two latitudes.
    // A difference wider than half the world is taken the short way round.
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const LonLatPoint& a = polygon[i];
        const LonLatPoint& b = polygon[(i + 1) % n];
        double dLon = b.lon - a.lon;
        if (dLon > 180)
            dLon -= 360;
        else if (dLon < -180)
            dLon += 360;
        sum += radians(dLon) * (std::sin(radians(a.lat)) + std::sin(radians(b.lat)));
    }
    return std::abs(sum) / 2 * kSphereRadiusM * kSphereRadiusM;
}

QString kmText(double km) { return lengthText(km) + restr(kKm); }

QString areaText(double squareMetres)
{
    return QString::number(qint64(Int(squareMetres))) + restr(kSquareMetres)
           + NumText(okr2(2, squareMetres / 10000)) + restr(kHectares);
}

BoxTexts measureBoxTexts(std::span<const LonLatPoint> points, LonLatPoint mouse, bool area)
{
    BoxTexts t;
    if (points.empty())
        return t;
    const LonLatPoint& last = points.back();
    const double d = length_coords(last.lon, last.lat, mouse.lon, mouse.lat);
    if (area) {
        std::vector<LonLatPoint> polygon(points.begin(), points.end());
        polygon.push_back(mouse);
        t.first = areaText(sphericalAreaM2(polygon));
    } else {
        t.first = kmText(polylineLengthKm(points, int(points.size()) - 1) + d);
    }
    t.second = kmText(d);
    return t;
}

BoxTexts rulerLabelTexts(std::span<const LonLatPoint> points, int i)
{
    if (i <= 0 || i >= int(points.size()))
        return {restr(kZeroKmFirst), restr(kZeroKmSecond)};
    const LonLatPoint& a = points[size_t(i) - 1];
    const LonLatPoint& b = points[size_t(i)];
    return {refresh_length(points, i) + restr(kLabelKmFirst),
            lengthText(length_coords(a.lon, a.lat, b.lon, b.lat)) + restr(kLabelKmSecond)};
}

QFont measureFont()
{
    QFont f;
    // Condensed first: its figures are the nearest in width; the plain face
    // where only the core set is installed.
    f.setFamilies({QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
    f.setPixelSize(9);
    f.setWeight(QFont::Normal);
    f.setStyle(QFont::StyleNormal);
    return f;
}

int measureTextWidth(const QFont& font, const QString& first, const QString& second)
{
    QPainterPath path;
    path.addText(0, 0, font, first);
    path.addText(0, 0, font, second);
    return int(std::ceil(path.boundingRect().width()));
}

void drawMeasureCallout(QPainter& p, int x, int y, int tipDx, int w)
{
    const QPolygon callout({QPoint(x + tipDx, y + 3), QPoint(x + 8, y + 12), QPoint(x + w + 14, y + 12),
                            QPoint(x + w + 14, y + 40), QPoint(x + 4, y + 40), QPoint(x + 4, y + 12)});
    p.setBrush(kBoxFill);
    p.setPen(QPen(kBoxPen, 2, Qt::SolidLine));
    p.drawPolygon(callout);
}

void draw_outlined_text(QPainter& p, const QFont& font, int x, int y, const QString& text)
{
    p.setFont(font);
    const int baseline = QFontMetrics(font).ascent();
    p.setPen(QColor(0, 0, 0, 255));
    static constexpr int kAround[8][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1},
                                          {-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (const auto& d : kAround)
        p.drawText(QPoint(x + d[0], y + d[1] + baseline), text);
    p.setPen(QColor(0, 255, 0, 255));
    p.drawText(QPoint(x, y + baseline), text);
}

}  // namespace corvane
