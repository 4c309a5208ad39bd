/*
 * Builds the text of an OziExplorer calibration file and reads such files back into corners and a
 * picture path. Writing goes from writeMapFile to mapFileBytes, which gathers the lines as text
 * and encodes them at the end. Reading goes from get_from_map_file through parseMapFileText and
 * pars, which work on the bytes alone; the disk is searched for the picture only afterwards. A
 * coordinate that could not be read stays at kMapNoValue.
 */
#include "map/ozi_map_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <cmath>

#include "shell/cp1251.h"
#include "shell/numtext.h"

namespace corvane {

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
constexpr double kWgs84A = 6378137.0;
constexpr double kWgs84B = 6356752.31425;

QString corner(double v) { return NumText(okr2(6, v)); }

// Whole degrees and minutes of |v|, the minutes rounded to 3 decimals and
// carried into the degrees when they reach 60.
std::pair<qint64, QString> degreesMinutes(double v)
{
    const double a = std::fabs(v);
    qint64 deg = qint64(std::floor(a));
    QString min = FixedText((a - double(deg)) * 60.0, 3);
    // The printed text is tested because rounding is what yields 60: for 9.999999 the fraction
    // gives 59.99994 minutes, which prints as 60.000 and becomes 10 degrees 0.000.
    if (min == QLatin1String("60.000")) {
        ++deg;
        min = QStringLiteral("0.000");
    }
    return {deg, min};
}

QString emptyPoint(int n)
{
    // The blanks have the widths pointLine fills: 5 per pixel field, then 4 for degrees and 8 for
    // minutes, leading space included.
    return QStringLiteral("Point%1,xy,     ,     ,in, deg,    ,        ,N,    ,        ,W, grid,   ,"
                          "           ,           ,N")
        .arg(n, 2, 10, QLatin1Char('0'));
}

QString pointLine(int n, int px, int py, double lat, double lon, bool firstPoint)
{
    // The first point is pinned to pixel 0,0 whatever px and py hold. Other numbers are padded to
    // 5 characters; a longer one is kept whole and widens the field.
    const QString x = firstPoint ? QStringLiteral("    0") : QString::number(px).rightJustified(5, ' ');
    const QString y = firstPoint ? QStringLiteral("    0") : QString::number(py).rightJustified(5, ' ');
    return QStringLiteral("Point%1,xy,").arg(n, 2, 10, QLatin1Char('0')) + x + QLatin1Char(',')
           + y + QStringLiteral(",in, deg, ") + mapDegrees(lat) + QStringLiteral(", ")
           + mapMinutes(lat) + QLatin1Char(',') + (lat >= 0 ? QLatin1Char('N') : QLatin1Char('S'))
           + QStringLiteral(", ") + mapDegrees(lon) + QStringLiteral(", ") + mapMinutes(lon)
           + QLatin1Char(',') + (lon >= 0 ? QLatin1Char('E') : QLatin1Char('W'))
           + QStringLiteral(", grid,   ,           ,           ,N");
}

}  // namespace

QString mapDegrees(double v)
{
    // Rounds exactly as mapMinutes does, so both split the same number and a carry into the
    // degrees shows in both fields.
    return QString::number(degreesMinutes(okr2(6, v)).first).rightJustified(3, QLatin1Char(' '));
}

QString mapMinutes(double v)
{
    return degreesMinutes(okr2(6, v)).second.rightJustified(7, QLatin1Char(' '));
}

double mapMetresPerPixel(double lon1, double lat1, double lon2, int width)
{
    if (width <= 0)
        return 0.0;
    const double e2 = (kWgs84A * kWgs84A - kWgs84B * kWgs84B) / (kWgs84A * kWgs84A);
    const double phi = lat1 * kDegToRad;
    const double n = kWgs84A / std::sqrt(1.0 - e2 * std::sin(phi) * std::sin(phi));
    // Both ends share one latitude, hence one height above the equatorial plane, so the x and y
    // differences alone give the straight distance. On the equator, 0.01 degrees across 1000
    // pixels is about 1113.19 m, or 1.1132 per pixel.
    const double x1 = n * std::cos(phi) * std::cos(lon1 * kDegToRad);
    const double y1 = n * std::cos(phi) * std::sin(lon1 * kDegToRad);
    const double x2 = n * std::cos(phi) * std::cos(lon2 * kDegToRad);
    const double y2 = n * std::cos(phi) * std::sin(lon2 * kDegToRad);
    return okr2(6, std::hypot(x2 - x1, y2 - y1) / double(width));
}

QByteArray mapFileBytes(const MapFileCorners& c)
{
    // Rounded once here so that Point01, the MMPLL lines and the MM1B scale all start from the
    // same numbers.
    const double lon1 = okr2(6, c.lon1);
    const double lat1 = okr2(6, c.lat1);
    const double lon2 = okr2(6, c.lon2);
    const double lat2 = okr2(6, c.lat2);
    const QString w = QString::number(c.width);
    const QString h = QString::number(c.height);
    QStringList l;
    l << QStringLiteral("OziExplorer Map Data File Version 2.2") << c.imageName << c.imageName
      << QStringLiteral("1 ,Map Code,")
      << QStringLiteral("WGS 84,WGS 84,   0.0000,   0.0000,WGS 84") << QStringLiteral("Reserved 1")
      << QStringLiteral("Reserved 2") << QStringLiteral("Magnetic Variation,,,E")
      << QStringLiteral(
             "Map Projection,Latitude/Longitude,PolyCal,No,AutoCalOnly,No,BSBUseWPX,No");
    l << pointLine(1, 0, 0, lat1, lon1, true);
    // Point02 names the last pixel itself, hence the - 1, while the MMPXY and MMPLL lines below
    // describe the outer edge at W and H.
    l << pointLine(2, c.width - 1, c.height - 1, okr2(6, c.latLast), okr2(6, c.lonLast), false);
    for (int n = 3; n <= 30; ++n)
        l << emptyPoint(n);
    // The MMPXY and MMPLL entries both run clockwise from the top left, so equal numbers describe
    // the same corner.
    l << QStringLiteral("Projection Setup,,,,,,,,,,")
      << QStringLiteral("Map Feature = MF ; Map Comment = MC     These follow if they exist")
      << QStringLiteral("Track File = TF      These follow if they exist")
      << QStringLiteral("Moving Map Parameters = MM?    These follow if they exist")
      << QStringLiteral("MM0,Yes") << QStringLiteral("MMPNUM,4") << QStringLiteral("MMPXY,1,0,0")
      << QStringLiteral("MMPXY,2,") + w + QStringLiteral(",0")
      << QStringLiteral("MMPXY,3,") + w + QLatin1Char(',') + h
      << QStringLiteral("MMPXY,4,0,") + h
      << QStringLiteral("MMPLL,1,  ") + corner(lon1) + QStringLiteral(",  ") + corner(lat1)
      << QStringLiteral("MMPLL,2,  ") + corner(lon2) + QStringLiteral(",  ") + corner(lat1)
      << QStringLiteral("MMPLL,3,  ") + corner(lon2) + QStringLiteral(",  ") + corner(lat2)
      << QStringLiteral("MMPLL,4,  ") + corner(lon1) + QStringLiteral(",  ") + corner(lat2)
      << QStringLiteral("MM1B,") + NumText(mapMetresPerPixel(lon1, lat1, lon2, c.width))
      << QStringLiteral("MOP,Map Open Position,0,0")
      << QStringLiteral("IWH,Map Image Width/Height,") + w + QLatin1Char(',') + h;
    QByteArray out;
    for (const QString& line : l)
        out += toCp1251(line) + "\r\n";
    return out;
}

bool writeMapFile(const QString& path, const MapFileCorners& c, QString* error)
{
    QSaveFile f(path);
    const QByteArray bytes = mapFileBytes(c);
    // A short write counts as a failure. Without a successful commit the QSaveFile discards its
    // temporary file, and an older file at this path stays as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

bool pars(const QString& line, double& lon, double& lat)
{
    const QString rest = line.mid(8);
    const qsizetype comma = rest.indexOf(QLatin1Char(','));
    if (comma < 0)
        return false;
    bool okLon = false;
    bool okLat = false;
    const double a = parseDouble(rest.left(comma).trimmed(), &okLon);
    const double b = parseDouble(rest.mid(comma + 1).trimmed(), &okLat);
    if (!okLon || !okLat || !std::isfinite(a) || !std::isfinite(b))
        return false;
    // The outputs change only after both numbers have passed, so a bad line cannot leave half a
    // corner.
    lon = a;
    lat = b;
    return true;
}

MapFileText parseMapFileText(const QByteArray& bytes)
{
    MapFileText t;
    QStringList lines = fromCp1251(bytes).split(QLatin1Char('\n'));
    for (QString& s : lines)
        if (s.endsWith(QLatin1Char('\r')))
            s.chop(1);
    t.header = !lines.isEmpty() && lines[0].startsWith(QLatin1String("OziExplorer Map Data File"));
    if (!t.header)
        return t;
    t.imageLine = lines.value(2).trimmed();
    for (int i = 0; i < 4; ++i) {
        const QString prefix = QStringLiteral("MMPLL,%1,").arg(i + 1);
        for (const QString& s : lines) {
            if (!s.startsWith(prefix))
                continue;
            double lon = kMapNoValue;
            double lat = kMapNoValue;
            if (pars(s, lon, lat)) {
                t.corners.lon[i] = lon;
                t.corners.lat[i] = lat;
            }
            // Only the first line with this prefix counts: if it does not parse, the corner stays
            // unset even when a later line repeats the number.
            break;
        }
    }
    return t;
}

QString mapImageFileName(const QString& imagePath)
{
    // Without a separator both searches give -1, so cut + 1 is 0 and the whole text is returned.
    const qsizetype cut = qMax(imagePath.lastIndexOf(QLatin1Char('\\')),
                               imagePath.lastIndexOf(QLatin1Char('/')));
    return imagePath.mid(cut + 1);
}

crd_map get_from_map_file(const QString& path)
{
    const crd_map empty;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return empty;
    // A calibration file is a few kilobytes; a huge file is not one.
    const MapFileText t = parseMapFileText(f.read(1 << 20));
    if (!t.header || t.imageLine.isEmpty())
        return empty;
    QString image;
    if (QFileInfo(t.imageLine).isFile()) {
        image = t.imageLine;
    } else {
        const QString name = mapImageFileName(t.imageLine);
        const QString beside = QFileInfo(path).absolutePath() + QLatin1Char('/') + name;
        if (!name.isEmpty() && QFileInfo(beside).isFile())
            image = beside;
    }
    if (image.isEmpty())
        return empty;
    if (!t.corners.cornerSet(0) || !t.corners.cornerSet(2))
        return empty;
    // With corner 1 at lon 30, lat 60 and corner 3 at lon 31, lat 59, a missing corner 2 becomes
    // 31, 60 and a missing corner 4 becomes 30, 59.
    crd_map m = t.corners.completed();
    m.path = image;
    return m;
}

}  // namespace corvane
