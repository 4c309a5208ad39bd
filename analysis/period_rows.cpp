#include "analysis/period_rows.h"

#include "data/sql_names.h"
#include "data/bound_statement.h"
#include "monitor/message_selection.h"
#include "shell/daycount.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <QVariant>

#include <optional>

namespace corvane {

namespace {

double storedTime(const QSqlQuery& q, bool perObject)
{
    if (perObject) {
        const QDateTime t = q.value(0).toDateTime();
        return t.isValid() ? toDayCount(t) : 0.0;
    }
    const QDate d = q.value(0).toDate();
    const QTime t = q.value(1).toTime();
    double v = d.isValid() ? EncodeDate(d.year(), d.month(), d.day()) : 0.0;
    if (t.isValid())
        v += t.msecsSinceStartOfDay() / 86400000.0;
    return v;
}

QString columns(bool perObject, bool withPlace = true, bool withOnline = false)
{
    QString s = (perObject ? QStringLiteral("SELECT `mtime`") : QStringLiteral("SELECT `date`, `time`"))
        + QStringLiteral(", `message`, `speed`, `satellite`");
    if (withPlace)
        s += QStringLiteral(", `lon`, `lat`, `contr`");
    if (withOnline)
        s += QStringLiteral(", `online`");
    return s;
}

PeriodRow rowOf(const QSqlQuery& q, bool perObject, bool withPlace = true, bool withOnline = false)
{
    int c = perObject ? 1 : 2;
    PeriodRow r;
    r.time = storedTime(q, perObject);
    r.message = q.value(c++).toInt();
    r.speed = q.value(c++).toLongLong();
    r.satellite = q.value(c++).toLongLong();
    if (withPlace) {
        r.lon = q.value(c++).toDouble();
        r.lat = q.value(c++).toDouble();
        r.contr = q.value(c++).toString();
    }
    if (withOnline) {
        const QVariant online = q.value(c++);
        r.online = online.isNull() ? -1 : online.toInt();  // NULL is no loss
    }
    return r;
}

}  // namespace

bool readPeriodRows(QSqlDatabase& db, const PeriodRowQuery& query, const std::function<bool(const PeriodRow&)>& take,
                    QString* error)
{
    const bool perObject = perObjectTables(query.source);
    const PeriodCondition c = periodCondition(query.source, query.idObj, query.bounds);
    QString sql = columns(perObject, query.withPlace, query.withOnline) + c.fromWhere;
    if (!query.condition.isEmpty())
        sql += QStringLiteral(" AND (") + query.condition + QLatin1Char(')');
    const QString dir = query.newestFirst ? QStringLiteral(" DESC") : QString();
    sql += perObject ? QStringLiteral(" ORDER BY `mtime`") + dir
                     : QStringLiteral(" ORDER BY `date`") + dir + QStringLiteral(", `time`") + dir;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!execBound(q, sql, c.values + query.values, error))
        return false;
    while (q.next()) {
        PeriodRow r = rowOf(q, perObject, query.withPlace, query.withOnline);
        r.inBounds = query.bounds.contains(r.time);
        if (!r.inBounds && !query.allRows)
            continue;
        if (!take(r))
            break;
    }
    return true;
}

std::optional<PeriodRow> lastPositionBefore(QSqlDatabase& db, DataSource source, qint32 idObj, double stored,
                                            bool orAt)
{
    const bool perObject = perObjectTables(source);
    // The last whole second at (or before) the moment, in seconds since day
    // count 0; strictly before is at or before one millisecond earlier.
    const qint64 s = upperEdgeSeconds(orAt ? stored : stored - 1.0 / 86400000.0);
    const QString date = secondsDateText(s);
    const QString time = secondsTimeText(s);
    const QString cmp = QStringLiteral("<=");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (perObject) {
        q.prepare(columns(true) + QStringLiteral(" FROM ") + quoteIdentifier(perObjectTable(idObj))
                  + QStringLiteral(" WHERE `message`=255 AND `mtime`") + cmp
                  + QStringLiteral("? ORDER BY `mtime` DESC LIMIT 1"));
        q.addBindValue(date + QLatin1Char(' ') + time);
    } else {
        q.prepare(columns(false)
                  + QStringLiteral(" FROM gps_coords WHERE `id_obj`=? AND `message`=255 AND (`date`<? OR (`date`=? AND `time`")
                  + cmp + QStringLiteral("?)) ORDER BY `date` DESC, `time` DESC LIMIT 1"));
        q.addBindValue(idObj);
        q.addBindValue(date);
        q.addBindValue(date);
        q.addBindValue(time);
    }
    if (!q.exec() || !q.next())
        return std::nullopt;
    return rowOf(q, perObject);
}

}  // namespace corvane
