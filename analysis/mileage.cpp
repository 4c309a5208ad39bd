/*
 * Counts the distance over an object's stored positions and keeps the odometer readings that rest
 * on it. calc_probeg reads either one period or date chunks from the newest back, filters each
 * batch and lets addLegs sum the legs, with the last point carried from chunk to chunk. The result
 * then goes through applyRecalculation into the object's readings, which save_probeg writes. The
 * remaining functions find the end positions, apply a typed reading and give the display texts.
 */
#include "analysis/mileage.h"

#include "data/sql_names.h"
#include "monitor/message_selection.h"
#include "monitor/point_texts.h"
#include "monitor/points_loader.h"
#include "shell/daycount.h"
#include "shell/geo_math.h"
#include "shell/local_time.h"
#include "shell/numtext.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <optional>

namespace corvane {

namespace {

// The object's positions from t1 to t2 (stored), newest first.
bool readPositions(QSqlDatabase& db, const MileageQuery& m, double t1, double t2, TrackPoints& into,
                   QString* error)
{
    MessageQuery q;
    q.dataSource = m.source;
    q.idObj = m.idObj;
    q.t1 = t1;
    q.t2 = t2;
    q.kind = MessageKind::Positions;
    q.table = m.table;
    q.byObjectIndex = true;
    QSqlQuery sql(db);
    sql.setForwardOnly(true);
    bool read = sql.exec(selectionSql(q));
    // 1176 is MySQL's error for an index the table does not have; any other failure is reported
    // without a second try.
    if (!read && sql.lastError().nativeErrorCode() == QLatin1String("1176")) {
        // A database without the index: the same rows without the hint.
        q.byObjectIndex = false;
        read = sql.exec(selectionSql(q));
    }
    if (!read) {
        if (error)
            *error = sql.lastError().text();
        return false;
    }
    // The bounds are tested again on each converted point, so a row outside t1 to t2 adds no
    // distance even if the selection returns it.
    while (sql.next())
        if (std::optional<TrackPoint> p = rowToPoint(sql, m.idObj, into); p && p->t >= t1 && p->t <= t2)
            into.push_back(*p);
    return true;
}

// The oldest and newest stored moment of the object's positions.
bool positionSpan(QSqlDatabase& db, const MileageQuery& m, double& first, double& last, bool& any, QString* error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (perObjectTables(m.source)) {
        q.prepare(QStringLiteral("SELECT TO_DAYS(MIN(`mtime`)), TO_DAYS(MAX(`mtime`)) FROM ")
                  + quoteIdentifier(m.table.isEmpty() ? perObjectTable(m.idObj) : m.table)
                  + QStringLiteral(" WHERE `message`=255"));
    } else {
        q.prepare(QStringLiteral("SELECT TO_DAYS(MIN(`date`)), TO_DAYS(MAX(`date`)) FROM ")
                  + (m.table.isEmpty() ? QStringLiteral("gps_coords") : quoteIdentifier(m.table))
                  + QStringLiteral(" WHERE `id_obj`=? AND `message`=255"));
        q.addBindValue(m.idObj);
    }
    if (!q.exec() || !q.next()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    // MIN and MAX over no rows still return one row, holding NULL, so an object without positions
    // shows here and not as a failed next().
    any = !q.value(0).isNull();
    if (any) {
        first = double(q.value(0).toLongLong() - kToDaysOfDayCountZero);
        // The extra day makes `last` the midnight after the newest position's day, so that whole
        // day falls inside the first chunk read.
        last = double(q.value(1).toLongLong() - kToDaysOfDayCountZero) + 1;
    }
    return true;
}

// Adds the legs of the filtered points (newest first) to the result; `prev`
// is the last point of the newer chunk.
void addLegs(const TrackPoints& points, std::optional<TrackPoint>& prev, probeg_result& r, double tzOffset)
{
    // Points run from newest to oldest. The very first one has no predecessor and gives time_last;
    // `prev` outlives the call, so the leg between two chunks is counted as well. Equal
    // coordinates add nothing and skip the distance formula.
    for (const TrackPoint& p : points.records()) {
        if (!prev)
            r.time_last = p.t - tzOffset;
        else if (prev->lon != p.lon || prev->lat != p.lat)
            r.km += length_coords(prev->lon, prev->lat, p.lon, p.lat);
        prev = p;
    }
}

}  // namespace

bool calc_probeg(QSqlDatabase& db, const MileageQuery& m, probeg_result& r, QString* error)
{
    // The result is cleared first, but a later chunk that fails leaves the sums of the chunks
    // before it; use it only when the call returns true.
    r = {};
    FilterContext filter = m.filter;
    filter.gpsFilterOn = true;
    std::optional<TrackPoint> prev;
    // One bound other than 0 is enough to make this a period.
    if (m.t1 != 0 || m.t2 != 0) {
        double t1 = m.t1, t2 = m.t2;
        if (m.applyTz) {
            t1 = localToStored(t1, m.tzOffset, m.seasonalTime);
            t2 = localToStored(t2, m.tzOffset, m.seasonalTime);
        }
        TrackPoints points;
        if (!readPositions(db, m, t1, t2, points, error))
            return false;
        addLegs(filtered_mas_gps(t1, t2, points, filter), prev, r, m.tzOffset);
        return true;
    }
    double first = 0, last = 0;
    bool any = false;
    if (!positionSpan(db, m, first, last, any, error))
        return false;
    if (!any)
        return true;
    // A chunk of 0 or fewer days would keep `end` from ever reaching `first`, so at least one day
    // is taken.
    const int days = std::max(1, m.chunkDays);
    // For first 45000, last 45070 and 31 days the chunks are 45039 to 45070, 45008 to 45039 and
    // 45000 to 45008.
    for (double end = last; end > first; end -= days) {
        const double start = std::max(first, end - days);
        TrackPoints points;
        // Both bounds of a reading are inclusive. Stopping half a second early leaves a position
        // at exactly midnight to the newer chunk, which starts there, while 23:59:59 is still read
        // here.
        if (!readPositions(db, m, start, end - 0.5 / 86400.0, points, error))
            return false;
        addLegs(filtered_mas_gps(start, end, points, filter), prev, r, m.tzOffset);
    }
    return true;
}

bool scratchDistance(QSqlDatabase& db, MileageQuery m, const QString& table, qint32 idObj, bool perObject,
                     double* km, QString* error)
{
    m.idObj = idObj;
    m.table = table;
    // The source decides the table form and the columns queried, so it is replaced only when its
    // form differs from the scratch table's.
    if (perObjectTables(m.source) != perObject)
        m.source = sourceWithTables(perObject);
    // Zero bounds select every position in the table, whatever period the caller's settings held.
    m.t1 = m.t2 = 0;
    m.applyTz = false;
    probeg_result r;
    if (!calc_probeg(db, m, r, error))
        return false;
    *km = r.km;
    return true;
}

bool positionEnds(QSqlDatabase& db, DataSource source, qint32 idObj, PositionEnds& ends, QString* error)
{
    ends = {};
    const bool perObject = perObjectTables(source);
    // The oldest is read first, then the newest; `any` is set only after both were found.
    for (const bool newest : {false, true}) {
        const QString order = newest ? QStringLiteral(" DESC") : QString();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (perObject) {
            q.prepare(QStringLiteral("SELECT TO_DAYS(`mtime`), TIME_TO_SEC(`mtime`) FROM ")
                      + quoteIdentifier(perObjectTable(idObj)) + QStringLiteral(" WHERE `message`=255 ORDER BY `mtime`")
                      + order + QStringLiteral(" LIMIT 1"));
        } else {
            q.prepare(QStringLiteral("SELECT TO_DAYS(`date`), TIME_TO_SEC(`time`) FROM gps_coords "
                                     "WHERE `message`=255 AND `id_obj`=? ORDER BY `date`")
                      + order + QStringLiteral(", `time`") + order + QStringLiteral(" LIMIT 1"));
            q.addBindValue(idObj);
        }
        if (!q.exec()) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
        if (!q.next())
            return true;  // no position
        const double t = double(q.value(0).toLongLong() - kToDaysOfDayCountZero) + q.value(1).toLongLong() / 86400.0;
        (newest ? ends.newest : ends.oldest) = t;
    }
    ends.any = true;
    return true;
}

ProbegSaveResult save_probeg(QSqlDatabase& db, const obj& o)
{
    // The one writer of the snapshots (the archiving uses it too).
    return save_probeg(db, o.id_obj, o.prtm1, o.prkm1, o.prtm2, o.prkm2);
}

void applyRecalculation(obj& o, const probeg_result& r)
{
    // With prkm1 100, prkm2 500 and 300 km counted, the sum 400 is below 500: prkm2 stays 500 and
    // prkm1 becomes 200, so the two still differ by the counted 300.
    double d = r.km + o.prkm1;
    if (d < o.prkm2) {
        d = o.prkm2;
        o.prkm1 = o.prkm2 - r.km;
    }
    o.prkm2 = okr2(1, d);
    o.prtm2 = r.time_last;
}

bool typeOdometer(obj& o, const QString& text)
{
    bool ok = false;
    const double x = parseDouble(text.trimmed(), &ok);
    if (!ok)
        return false;
    // With prkm1 100 and prkm2 150, typing 1000 gives prkm1 950. prkm2 is left alone here and must
    // be set by the caller.
    o.prkm1 = okr2(1, x - (o.prkm2 - o.prkm1));
    return true;
}

bool mileageUpToDate(double lastCalculation, double newestMessage)
{
    // The small extra term absorbs floating-point error, so times exactly one second apart still
    // count as equal.
    return std::fabs(lastCalculation - newestMessage) <= 1.0 / 86400 + 1e-9;
}

QString mileageText(const obj& o)
{
    return o.prtm2 > 0 ? NumText(o.prkm2) : QStringLiteral("---");
}

QString mileageTimeText(const obj& o)
{
    return o.prtm2 > 0 ? DateTimeToStr(o.prtm2) : QStringLiteral("---");
}

}  // namespace corvane
