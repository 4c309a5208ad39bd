/*
 * Turns a route's points into a text of fixed-width lines and back. routePointsText writes the
 * count and then calls routeCoordText twice per point, longitude first; readRoutePoints walks the
 * lines in that same order and stops at the first one that does not parse. The functions share no
 * state.
 */
#include "geo/laid_route.h"

#include "shell/numtext.h"

#include <QList>

#include <algorithm>
#include <cmath>

namespace corvane {

QString routeCoordText(double x)
{
    // NaN and infinity have no digits to put in the fixed form, so they are written as zero.
    if (!std::isfinite(x))
        x = 0;
    // "d.dddddddddddddde+XX" from the library, then the exponent widened.
    const QString e = QString::number(std::fabs(x), 'e', 14);
    const qsizetype at = e.indexOf(QLatin1Char('e'));
    const QString mantissa = e.left(at);
    const int exponent = e.mid(at + 1).toInt();
    QString out;
    out.reserve(23);
    out += x < 0 ? QLatin1Char('-') : QLatin1Char(' ');
    out += mantissa;
    out += QLatin1Char('E');
    out += exponent < 0 ? QLatin1Char('-') : QLatin1Char('+');
    // Exponent 1 becomes "0001", which makes 1 + 16 + 1 + 1 + 4 = 23 characters with the sign and
    // mantissa.
    out += QStringLiteral("%1").arg(std::abs(exponent), 4, 10, QLatin1Char('0'));
    return out;
}

QByteArray routePointsText(std::span<const LonLatPoint> points)
{
    QByteArray out;
    // Two coordinates of 23 characters, each with CR LF, take 50 bytes a point.
    out.reserve(qsizetype(points.size()) * 50 + 16);
    out += QByteArray::number(qint64(points.size()));
    out += "\r\n";
    for (const LonLatPoint& p : points) {
        out += routeCoordText(p.lon).toLatin1();
        out += "\r\n";
        out += routeCoordText(p.lat).toLatin1();
        out += "\r\n";
    }
    return out;
}

RoutePointsRead readRoutePoints(const QByteArray& text)
{
    RoutePointsRead r;
    if (text.isEmpty())
        return r;
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray& l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    bool ok = false;
    const qint64 count = parseInt(QString::fromLatin1(lines.value(0)), &ok);
    if (!ok || count < 0) {
        r.fault = QStringLiteral("строка числа точек \"%1\" не является числом")
                      .arg(QString::fromLatin1(lines.value(0).left(40)));
        return r;
    }
    // The count is only a claim of the text, so the lines present cap the reservation: a count of
    // 1000000 over 5 lines reserves 2 points.
    r.points.reserve(size_t(std::min<qint64>(count, (lines.size() - 1) / 2)));
    qsizetype line = 1;
    for (qint64 k = 0; k < count; ++k) {
        LonLatPoint p;
        bool lonOk = false;
        bool latOk = false;
        if (line < lines.size())
            p.lon = parseDouble(QString::fromLatin1(lines[line]), &lonOk);
        if (lonOk && line + 1 < lines.size())
            p.lat = parseDouble(QString::fromLatin1(lines[line + 1]), &latOk);
        if (!lonOk || !latOk) {
            const qsizetype bad = lonOk ? line + 1 : line;
            r.fault = QStringLiteral("строка %1 (\"%2\") не является числом")
                          .arg(bad + 1)
                          .arg(QString::fromLatin1(lines.value(bad).left(40)));
            return r;
        }
        r.points.push_back(p);
        line += 2;
    }
    return r;
}

}  // namespace corvane
