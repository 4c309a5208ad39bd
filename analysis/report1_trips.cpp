/*
 * Finds trips in two passes and formats them as text. The first pass reduces the event rows to
 * visits of the two points, the second pairs each visit with the one before it, so the rows must
 * arrive in time order.
 */
#include "analysis/report1_trips.h"

#include "monitor/point_texts.h"
#include "shell/language.h"
#include "shell/numtext.h"

#include <cmath>

namespace corvane {

std::vector<Rep1Trip> report1Trips(const std::vector<rep1Row>& rows, const QString& point1, const QString& point2,
                                   bool onePoint, const TimeRule& rule)
{
    struct Visit {
        QString name;
        double mileage;
        double time;
    };
    std::vector<Visit> visits;
    for (const rep1Row& r : rows) {
        if (r.name != point1 && r.name != point2)
            continue;
        // The comparison is with the row that opened the visit, not the last one skipped: at 0,
        // 0.8 and 1.6 km the second row is dropped and the third is a new visit.
        if (!visits.empty() && visits.back().name == r.name && std::fabs(visits.back().mileage - r.mileage) <= 1)
            continue;
        // The row's start is used for both ends of a trip, so time spent standing at the first
        // point counts within it.
        visits.push_back({r.name, r.mileage, displayTime(r.start, rule)});
    }
    std::vector<Rep1Trip> trips;
    for (size_t k = 1; k < visits.size(); ++k) {
        const Visit& a = visits[k - 1];
        const Visit& b = visits[k];
        const double d = okr2(2, std::fabs(a.mileage - b.mileage));
        // A rejected pair is not merged with its neighbours; the next pair still begins at b.
        if (d >= 1 && (onePoint || a.name != b.name))
            trips.push_back({a.name, b.name, a.time, b.time, d});
    }
    return trips;
}

QStringList report1TripLines(const std::vector<Rep1Trip>& trips, const QString& point1, const QString& point2)
{
    const QString stars(55, QLatin1Char('*'));
    const QString minus(55, QLatin1Char('-'));
    const QChar q = QLatin1Char('"');
    QStringList out{QString(), stars, restr(1526), restr(1527) + q + point1 + q, restr(1528) + q + point2 + q, minus};
    for (const Rep1Trip& t : trips)
        out << q + t.from + q + QLatin1Char(' ') + DateTimeToStr(t.fromTime) + QStringLiteral(" - ") + q + t.to + q
                + QLatin1Char(' ') + DateTimeToStr(t.toTime) + QStringLiteral(" (") + NumText(t.km)
                + QStringLiteral(" km)");
    out << minus << restr(1529) + QString::number(trips.size()) << stars;
    return out;
}

}  // namespace corvane
