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

// QDate(1899, 12, 30).toJulianDay(): the Julian day of day count 0.
constexpr qint64 kJulianDayOfDayCountZero = 2415019;

double storedTime(const QSqlQuery& q, bool perObject)
{
    if (perObject) {
        const QDateTime t = q.value(0).toDateTime();
        return t.isValid() ? toDayCount(t) : 0.0;
    }
    const QDate d = q.value(0).toDate();
    double v = d.isValid() ? double(d.toJulianDay() - kJulianDayOfDayCountZero) : 0.0;
    // The time of day comes as its seconds (see columns()); a time that is
    // no time of day (NULL, negative, 24 hours or more) adds nothing.
    const QVariant seconds = q.value(1);
    if (!seconds.isNull()) {
        const qint64 s = seconds.toLongLong();
        if (s >= 0 && s < 86400)
            v += (s * 1000) / 86400000.0;
    }
    return v;
}

QString columns(bool perObject, bool withPlace = true, bool withOnline = false)
{
    // The time of day as its seconds: the client library would write a TIME
    // as text for the driver, which would then read the text back.
    QString s = (perObject ? QStringLiteral("SELECT `mtime`") : QStringLiteral("SELECT `date`, TIME_TO_SEC(`time`)"))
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

PeriodRowCursor::PeriodRowCursor(QSqlDatabase& db, const PeriodRowQuery& query)
    : q_(db), query_(query), perObject_(perObjectTables(query.source))
{
    q_.setForwardOnly(true);
}

bool PeriodRowCursor::exec(QString* error)
{
    const PeriodCondition c = periodCondition(query_.source, query_.idObj, query_.bounds);
    QString sql = columns(perObject_, query_.withPlace, query_.withOnline) + c.fromWhere;
    if (!query_.condition.isEmpty())
        sql += QStringLiteral(" AND (") + query_.condition + QLatin1Char(')');
    const QString dir = query_.newestFirst ? QStringLiteral(" DESC") : QString();
    sql += perObject_ ? QStringLiteral(" ORDER BY `mtime`") + dir
                      : QStringLiteral(" ORDER BY `date`") + dir + QStringLiteral(", `time`") + dir;
    return execBound(q_, sql, c.values + query_.values, error);
}

bool PeriodRowCursor::next(PeriodRow& row)
{
    while (q_.next()) {
        row = rowOf(q_, perObject_, query_.withPlace, query_.withOnline);
        row.inBounds = query_.bounds.contains(row.time);
        if (row.inBounds || query_.allRows)
            return true;
    }
    return false;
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
