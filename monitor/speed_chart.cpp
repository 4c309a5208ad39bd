/*
 * Builds the speed chart's points from a loaded track, divides them into pages, and leads from a
 * chart point back to a stored position. Stored moments become local ones on the way into the
 * chart, and findChartPosition reverses that before it queries, so both need the same offset and
 * seasonal setting. The lookup uses either an object's own table or the shared gps_coords table.
 */
#include "monitor/speed_chart.h"

#include "data/sql_names.h"
#include "monitor/track_export.h"
#include "shell/daycount.h"
#include "shell/language.h"
#include "shell/local_time.h"
#include "shell/numtext.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace corvane {
namespace {

constexpr double kKnotsToKmh = 1.852;

QString sqlMoment(qint64 secs)
{
    const double t = double(secs) / 86400.0;
    return dec_date(std::floor(t)) + QLatin1Char(' ') + timeText(t);
}

}  // namespace

SpeedChartData speedChartFromTrack(const TrackPoints& track, double tzOffset, bool seasonalTime, bool speedInKmh)
{
    SpeedChartData d;
    d.axisTitle = restr(655) + (speedInKmh ? restr(1361) : restr(1360)) + QLatin1Char(')');
    const auto& r = track.records();
    // The records run newest first, so walking them backwards gives the ascending x the chart data
    // promises.
    for (auto it = r.rbegin(); it != r.rend(); ++it) {
        if (!it->isPosition())
            continue;
        const double y = speedInKmh ? double(it->speed) * kKnotsToKmh : double(it->speed);
        d.points.push_back(QPointF(storedToLocal(it->t, tzOffset, seasonalTime), y));
    }
    return d;
}

int speedChartPages(int points, int perPage)
{
    if (perPage <= 0 || points <= 0)
        return 1;
    // Rounds up: 25 points at 10 per page give (25 + 9) / 10 = 3 pages.
    return (points + perPage - 1) / perPage;
}

std::pair<int, int> speedChartPage(int points, int perPage, int page)
{
    if (perPage <= 0)
        return {0, std::max(0, points)};
    const int pages = speedChartPages(points, perPage);
    // A page out of range is moved to the nearest one: of 25 points at 10 per page, page 7 becomes
    // page 2, starting at 20 with 5 points. Without points this gives {0, 0}.
    page = std::clamp(page, 0, pages - 1);
    const int first = page * perPage;
    return {first, std::max(0, std::min(perPage, points - first))};
}

std::optional<std::pair<double, double>> findChartPosition(QSqlDatabase db, const SpeedChartLookup& lookup,
                                                           double local, QString* error)
{
    const double stored = localToStored(local, lookup.tzOffset, lookup.seasonalTime);
    // Whole seconds absorb the rounding error of the day-count conversion; the query then allows
    // one second either way and takes the nearest row.
    const qint64 secs = Round(stored * 86400.0);
    QSqlQuery q(db);
    if (lookup.perObjectTable) {
        q.prepare(QStringLiteral("SELECT lon, lat FROM ") + quoteIdentifier(perObjectTable(lookup.idObj))
                  + QStringLiteral(" WHERE message=255 AND mtime BETWEEN ? AND ?"
                                   " ORDER BY ABS(TIMESTAMPDIFF(SECOND, mtime, ?)) LIMIT 1"));
        q.addBindValue(sqlMoment(secs - 1));
        q.addBindValue(sqlMoment(secs + 1));
        q.addBindValue(sqlMoment(secs));
    } else {
        q.prepare(QStringLiteral(
            "SELECT lon, lat FROM gps_coords WHERE id_obj=? AND message=255 AND date BETWEEN ? AND ?"
            " AND TIMESTAMP(date, time) BETWEEN ? AND ?"
            " ORDER BY ABS(TIMESTAMPDIFF(SECOND, TIMESTAMP(date, time), ?)) LIMIT 1"));
        q.addBindValue(lookup.idObj);
        // The window can cross midnight: if secs is the first second of a day, secs - 1 belongs to
        // the day before, so both dates are bound. Values are bound by position and must follow
        // the order of the placeholders.
        q.addBindValue(dec_date(std::floor(double(secs - 1) / 86400.0)));
        q.addBindValue(dec_date(std::floor(double(secs + 1) / 86400.0)));
        q.addBindValue(sqlMoment(secs - 1));
        q.addBindValue(sqlMoment(secs + 1));
        q.addBindValue(sqlMoment(secs));
    }
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    return std::make_pair(q.value(0).toDouble(), q.value(1).toDouble());
}

QString speedPointText(double local, double speed, bool speedInKmh)
{
    // Rounding before taking the day carries a moment just short of midnight over: 5.9999999 days
    // is 518399.99 s, rounds to 518400 and gives day 6.
    const qint64 secs = Round(local * 86400.0);
    const double day = std::floor(double(secs) / 86400.0);
    int y = 0, m = 0, d = 0;
    DecodeDate(day, y, m, d);
    const QString when = QStringLiteral("%1-%2-%3 ")
                             .arg(d, 2, 10, QLatin1Char('0'))
                             .arg(m, 2, 10, QLatin1Char('0'))
                             .arg(y, 4, 10, QLatin1Char('0'))
        + timeText(local);
    return when + QStringLiteral("   ") + NumText(okr2(2, speed)) + QLatin1Char(' ')
        + (speedInKmh ? restr(1361) : restr(1360));
}

}  // namespace corvane
