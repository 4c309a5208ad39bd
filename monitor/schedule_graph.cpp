/*
 * Turns runs and object positions into picture coordinates and captions, and writes the text of a
 * last position. graphLayout measures the legs of every run first, because the picture's width
 * depends on the longest route. It then lays out one band per run, asking the GraphObjects for the
 * run's object and nearestSegment for the leg to put it on. get_gps stands apart from the layout,
 * and nothing is kept between calls.
 */
#include "monitor/schedule_graph.h"

#include "shell/daycount.h"
#include "shell/geo_math.h"
#include "shell/language.h"

#include <algorithm>
#include <cmath>

namespace corvane {

QVector<double> stopDistances(const QVector<sched>& stops)
{
    // Entry j is the leg that ends at stop j, so the length of segment k is entry k + 1.
    QVector<double> out(stops.size(), 0.0);
    for (int j = 1; j < stops.size(); ++j)
        out[j] = length_coords(stops[j - 1].lon, stops[j - 1].lat, stops[j].lon, stops[j].lat);
    return out;
}

int nearestSegment(const QVector<sched>& stops, double lon, double lat, double* b1Out, double* b2Out)
{
    // Nearness is the sum of the distances to both ends of a segment, not the distance to the line
    // between them. The -1 values mean that no segment has been measured yet.
    int segment = -1;
    double b1 = -1;
    double b2 = -1;
    for (int j = 1; j < stops.size(); ++j) {
        const double d1 = length_coords(lon, lat, stops[j - 1].lon, stops[j - 1].lat);
        const double d2 = length_coords(lon, lat, stops[j].lon, stops[j].lat);
        if ((b1 == -1 && b2 == -1) || d1 + d2 < b1 + b2) {
            segment = j - 1;
            b1 = d1;
            b2 = d2;
        }
    }
    if (b1Out)
        *b1Out = b1;
    if (b2Out)
        *b2Out = b2;
    return segment;
}

int zoomedScale(int scale, int step)
{
    return std::clamp(scale + step, kGraphScaleMin, kGraphScaleMax);
}

GraphLayout graphLayout(const QVector<mas_sched>& runs, int scale, int imageWidth, GraphObjects& objects)
{
    GraphLayout out;
    double longest = 0;
    QVector<QVector<double>> distances;
    for (const mas_sched& r : runs) {
        distances << stopDistances(r.stops);
        double sum = 0;
        for (double d : distances.last())
            sum += d;
        longest = std::max(longest, sum);
    }
    // The 100 pixels leave room past the longest route: at scale 80, 2.5 km give 80 * 2.5 + 100 =
    // 300 pixels, or imageWidth if that is larger.
    out.width = std::max(int(std::nearbyint(scale * longest + 100)), imageWidth);
    out.height = int(runs.size()) * kGraphBand + 50;
    for (int i = 0; i < runs.size(); ++i) {
        const mas_sched& r = runs[i];
        const QVector<double>& dist = distances[i];
        GraphBandLayout b;
        b.bottom = kGraphBand * (i + 1);
        b.top = b.bottom - kGraphBand;
        double s = 0;
        for (int j = 0; j < r.stops.size(); ++j) {
            s += dist[j];
            GraphStopMark m;
            m.name = r.stops[j].name;
            m.x = j == 0 ? 1 : int(std::nearbyint(scale * s));
            m.upper = j % 2 == 1;
            b.stops << m;
        }
        b.length = s;
        b.lineEnd = int(std::nearbyint(scale * s)) + 4;
        // Only the next run is compared, so runs of one group must stand together. The test for
        // the last run comes first and keeps runs[i + 1] in range.
        b.thickSeparator = i == runs.size() - 1 || runs[i + 1].group_id != r.group_id;
        const std::optional<GraphObject> o = objects.objectOf(r.id_obj);
        if (o) {
            double b1 = -1;
            const int k = nearestSegment(r.stops, o->lon, o->lat, &b1);
            if (k >= 0) {
                b.hasObject = true;
                b.segment = k;
                double before = 0;
                for (int j = 0; j <= k; ++j)
                    before += dist[j];
                // The object is drawn at its straight distance from the segment's start stop. With
                // legs 0, 2 and 3 km, k = 1 and b1 = 1.5, along is 3.5 and objectX at scale 80 is
                // 281; it is on route, as 3.2 >= 1.5.
                b.along = b1 + before;
                b.onRoute = dist[k + 1] + 0.2 >= b1;
                b.objectX = int(std::nearbyint(scale * b.along)) + 1;
                b.caption = r.group_name + QStringLiteral(": ") + r.name_schedule + QStringLiteral(" // ") + restr(1004)
                            + u' ' + QString::number(o->id) + QStringLiteral(" \"") + o->name + QStringLiteral("\" ")
                            + restr(1521) + u' ' + o->plate;
            }
        }
        out.bands << b;
    }
    return out;
}

QString get_gps(const GraphPosition& p, bool speedInKmh, int coordFormat)
{
    QString out = fromDayCount(p.shownTime).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) + QStringLiteral(" (");
    switch (p.fix.system) {
    case 0: out += QStringLiteral("GPS"); break;
    case 1: out += restr(430); break;
    case 2: out += QStringLiteral("GPS") + restr(431); break;
    default: break;
    }
    out += QStringLiteral(") ");
    // These two values stand for no place name, so the coordinates are shown instead.
    if (p.fix.contr == QLatin1String("NOP") || p.fix.contr == QLatin1String("-")) {
        const coordText c = CrdToStr(p.fix.lon, p.fix.lat, coordFormat);
        out += c.lat + u' ' + c.lon;
    } else {
        QString place = p.fix.contr;
        place.remove(QStringLiteral("[cam]"), Qt::CaseInsensitive);
        out += place;
    }
    out += restr(434) + QString::number(p.fix.height) + restr(435);
    // From knots to km/h: 10 knots become 18.52 and are shown as 19.
    const double f = speedInKmh ? 1.852 : 1;
    out += restr(436) + QString::number(std::lround(double(p.fix.speed) * f)) + u' ' + (speedInKmh ? restr(433) : restr(432));
    out += restr(437) + QString::number(p.fix.satellite);
    if (p.fix.angle >= 0)
        out += restr(438) + QString::number(p.fix.angle) + QStringLiteral("° ");
    out += restr(439);
    if (p.fix.starter == 0)
        out += restr(440);
    else if (p.fix.starter == 1)
        out += restr(441);
    out += u'(';
    if (p.fix.online == 0)
        out += QStringLiteral("Offline");
    else if (p.fix.online == 1)
        out += QStringLiteral("Online");
    out += u')';
    return out;
}

}  // namespace corvane
