/*
 * Turns a point list into two export texts, KML in UTF-8 and PLT in code page 1251. Both take
 * their rows from exportedPositions, so for the same arguments they hold the same points in the
 * same order. Times are day counts, rounded to whole seconds before they are split.
 */
#include "monitor/track_export.h"

#include "shell/cp1251.h"
#include "shell/daycount.h"
#include "shell/numtext.h"

#include <cmath>

namespace corvane {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString dateTimeText(double t)
{
    // Rounding comes before the day is cut off, so the date agrees with timeText: 0.4 s before
    // midnight becomes 00:00:00 of the next day, not of the day ending.
    const qint64 secs = Round(t * 86400.0);
    const double day = std::floor(double(secs) / 86400.0);
    int y = 0, m = 0, d = 0;
    if (!DecodeDate(day, y, m, d))
        return QString();
    return QStringLiteral("%1-%2-%3 ")
               .arg(d, 2, 10, QLatin1Char('0'))
               .arg(m, 2, 10, QLatin1Char('0'))
               .arg(y, 4, 10, QLatin1Char('0'))
        + timeText(t);
}

}  // namespace

QString timeText(double t)
{
    const qint64 secs = Round(t * 86400.0);
    // The remainder takes the sign of secs: t = -0.25 gives -21600, lifted to 64800, so 18:00:00.
    qint64 sod = secs % 86400;
    if (sod < 0)
        sod += 86400;
    return QStringLiteral("%1:%2:%3")
        .arg(int(sod / 3600), 2, 10, QLatin1Char('0'))
        .arg(int(sod / 60 % 60), 2, 10, QLatin1Char('0'))
        .arg(int(sod % 60), 2, 10, QLatin1Char('0'));
}

// Nothing is sorted: oldestFirst only reverses, so it relies on a list kept newest first. The
// pointers refer to the list's own records and hold only while it stays unchanged.
std::vector<const TrackPoint*> exportedPositions(const TrackPoints& points, bool oldestFirst)
{
    std::vector<const TrackPoint*> out;
    for (const TrackPoint& p : points.records())
        if (p.isPosition())
            out.push_back(&p);
    if (oldestFirst)
        std::reverse(out.begin(), out.end());
    return out;
}

QString kmlPeriodText(double localStart, double localEnd)
{
    return dateTimeText(localStart) + QLatin1Char('-') + dateTimeText(localEnd);
}

QByteArray kmlText(const TrackPoints& points, bool oldestFirst, const QString& periodText)
{
    // The document inside a <kml> root in the KML 2.2 namespace: GIS
    // libraries (GDAL) open only such a file, and the readers that took a
    // bare <Document> take it as well.
    QString s = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + kCrLf;
    s += QStringLiteral("<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document");
    s += QStringLiteral(
        "><name>Tarvisk</name><visibility>1</visibility><Folder><name>Data source: database of "
        "Tarvisk</name><visibility>1</visibility><Placemark><name>Route: ");
    s += periodText.toHtmlEscaped();
    // KML colours run alpha, blue, green, red, so this is opaque blue.
    s += QStringLiteral(
        "</name><Style><LineStyle><color>FFFF0000</color><width>3</width></LineStyle></Style><LineString>"
        "<coordinates>");
    // KML wants longitude first; the closing space separates the points.
    for (const TrackPoint* p : exportedPositions(points, oldestFirst))
        s += NumText(p->lon) + QLatin1Char(',') + NumText(p->lat) + QStringLiteral(",0 ");
    s += QStringLiteral("</coordinates></LineString></Placemark></Folder></Document></kml>") + kCrLf;
    return s.toUtf8();
}

QByteArray pltText(const TrackPoints& points, bool oldestFirst)
{
    const std::vector<const TrackPoint*> written = exportedPositions(points, oldestFirst);
    QString s;
    s += QLatin1String(kPltHeader1) + kCrLf;
    s += QLatin1String(kPltHeader2) + kCrLf;
    s += QStringLiteral("Altitude is in Feet") + kCrLf;
    s += QStringLiteral("Reserved 3") + kCrLf;
    s += QStringLiteral("0,3,8323298,Source: Tarvisk               ,0,0,2,8421376") + kCrLf;
    // The count precedes the rows, so the positions are gathered first.
    s += QString::number(written.size()) + kCrLf;
    for (const TrackPoint* p : written) {
        // Latitude comes first here, unlike in kmlText.
        s += fillsp(p->lat) + QLatin1Char(',') + fillsp(p->lon) + QStringLiteral(",0,")
            + fillsp(double(p->height) / kFeet) + QLatin1Char(',') + fillsp(p->t) + QLatin1Char(',')
            + Monthstr(p->t) + QLatin1Char(',') + timeText(p->t) + kCrLf;
    }
    return toCp1251(s);
}

}  // namespace corvane
