/*
 * Builds the SQL texts that read messages of one object over a period, for the common table and
 * for the per-object tables. The period's edges, given as fractional days, are first turned into
 * whole seconds and then into quoted date and time literals. selectionSql and selectionCountSql
 * share one FROM and WHERE builder, so a count matches the rows of the same query without its
 * limit. Nothing is executed here; the functions keep no state and can be called in any order.
 */
#include "monitor/message_selection.h"

#include "data/sql_names.h"
#include "shell/daycount.h"
#include "shell/local_time.h"
#include "shell/strings.h"

#include <cmath>

namespace corvane {

namespace {

qint64 floorDiv(qint64 a, qint64 b)
{
    // C++ division truncates toward zero, so an inexact negative quotient must go down by one: -1
    // / 1000 gives 0 here and becomes -1.
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

qint64 moment_ms(double t)
{
    // A day fraction as a double is seldom exact. Rounding to the millisecond first keeps a whole
    // second from landing a hair below itself and being floored to the second before.
    return qint64(std::llround(t * 86400000.0));
}

// CONCAT_WS leaves out NULL arguments, so without COALESCE one NULL would shift all later numbers
// to the wrong PackedField. The order here, in kPerObjectColumns and in PackedField must change
// together.
const char kCommonColumns[] =
    "CONCAT_WS(',', COALESCE(TO_DAYS(`date`),0), COALESCE(TIME_TO_SEC(`time`),0), COALESCE(`lat`,0), "
    "COALESCE(`lon`,0), COALESCE(`height`,0), COALESCE(`speed`,0), COALESCE(`message`,0), "
    "COALESCE(`satellite`,0), COALESCE(`lcontr`,0), COALESCE(`system`,0), COALESCE(`angle`,0), "
    "COALESCE(`starter`,0), COALESCE(`online`,0), COALESCE(`sim`,0)), `contr`";
const char kPerObjectColumns[] =
    "CONCAT_WS(',', COALESCE(TO_DAYS(`mtime`),0), COALESCE(TIME_TO_SEC(`mtime`),0), COALESCE(`lat`,0), "
    "COALESCE(`lon`,0), COALESCE(`height`,0), COALESCE(`speed`,0), COALESCE(`message`,0), "
    "COALESCE(`satellite`,0), COALESCE(`lcontr`,0), COALESCE(`system`,0), COALESCE(`angle`,0), "
    "COALESCE(`starter`,0), COALESCE(`online`,0), COALESCE(`sim`,0)), `contr`";

QString kindCondition(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Positions:
        return QStringLiteral(" AND (`message`=255)");
    case MessageKind::Others:
        // In SQL a NULL `message` fails this test too, so such rows are read by MessageKind::All
        // alone.
        return QStringLiteral(" AND (`message`<>255)");
    case MessageKind::PositionsAndOthers:
        return QStringLiteral(" AND (`message` IS NOT NULL)");
    case MessageKind::All:
        break;
    }
    return QString();
}

QString quotedDate(qint64 sec)
{
    return sqlQuote(secondsDateText(sec));
}

QString quotedTime(qint64 sec)
{
    return sqlQuote(secondsTimeText(sec));
}

QString quotedDateTime(qint64 sec)
{
    return sqlQuote(secondsDateText(sec) + QLatin1Char(' ') + secondsTimeText(sec));
}

// FROM and WHERE of the period.
QString periodFromWhere(const MessageQuery& q)
{
    const qint64 s1 = lowerEdgeSeconds(q.t1);
    const qint64 s2 = upperEdgeSeconds(q.t2);
    if (q.perObjectTable()) {
        return QStringLiteral(" FROM ") + quoteIdentifier(q.table.isEmpty() ? perObjectTable(q.idObj) : q.table)
            + QStringLiteral(" WHERE (`mtime`>=") + quotedDateTime(s1) + QStringLiteral(") AND (`mtime`<=")
            + quotedDateTime(s2) + QLatin1Char(')') + kindCondition(q.kind);
    }
    const QString d1 = quotedDate(s1);
    const QString d2 = quotedDate(s2);
    // The index hint applies to the shared table under its own name; when q.table is given,
    // byObjectIndex is ignored.
    const QString table = q.table.isEmpty()
        ? (q.byObjectIndex ? QStringLiteral("gps_coords FORCE INDEX (`obj_date_time`)") : QStringLiteral("gps_coords"))
        : quoteIdentifier(q.table);
    // Date and time are separate columns, so the time is tested on the edge days only. For the 1st
    // 22:00 to the 3rd 06:00, a row of the 2nd passes at any time, one of the 1st needs 22:00 or
    // later, one of the 3rd 06:00 or earlier. If both edges share a day, both time tests apply.
    return QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE (`id_obj`=") + QString::number(q.idObj)
        + QStringLiteral(") AND (`date`>=") + d1 + QStringLiteral(") AND (`date`<=") + d2
        + QStringLiteral(") AND ((`date`>") + d1 + QStringLiteral(") OR (`time`>=") + quotedTime(s1)
        + QStringLiteral(")) AND ((`date`<") + d2 + QStringLiteral(") OR (`time`<=")
        + quotedTime(s2) + QStringLiteral("))") + kindCondition(q.kind);
}

}  // namespace

qint64 lowerEdgeSeconds(double t)
{
    const qint64 ms = moment_ms(t);
    // 1500 ms gives -floorDiv(-1500, 1000) = 2, while the upper edge of the same moment is 1. A
    // period lying between two whole seconds therefore has its lower edge above its upper one and
    // selects nothing.
    return -floorDiv(-ms, 1000);  // ceiling
}

qint64 upperEdgeSeconds(double t)
{
    return floorDiv(moment_ms(t), 1000);
}

QString secondsDateText(qint64 seconds)
{
    return dec_date(double(floorDiv(seconds, 86400)));
}

QString secondsTimeText(qint64 seconds)
{
    // Floored days keep s within 0..86399 for negative counts too: -1 is 23:59:59 of day -1.
    const qint64 s = seconds - floorDiv(seconds, 86400) * 86400;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString selectionSql(const MessageQuery& q)
{
    QString sql = QStringLiteral("SELECT ")
        + QLatin1String(q.perObjectTable() ? kPerObjectColumns : kCommonColumns) + periodFromWhere(q)
        + (q.perObjectTable() ? QStringLiteral(" ORDER BY `mtime` DESC")
                              : QStringLiteral(" ORDER BY `date` DESC, `time` DESC"));
    // With the newest rows first, the limit cuts off the oldest ones.
    if (q.limit > 0)
        sql += QStringLiteral(" LIMIT ") + QString::number(q.limit);
    return sql;
}

QString selectionColumns(DataSource dataSource)
{
    return QStringLiteral("SELECT ")
        + QLatin1String(perObjectTables(dataSource) ? kPerObjectColumns : kCommonColumns);
}

QString selectionCountSql(const MessageQuery& q)
{
    return QStringLiteral("SELECT COUNT(*)") + periodFromWhere(q);
}

QString lastPositionSql(DataSource dataSource, qint32 idObj, double t1)
{
    // t1 is the end of the search here, so it rounds down like an upper edge; rounding up could
    // return a position later than t1.
    const qint64 s1 = upperEdgeSeconds(t1);
    if (perObjectTables(dataSource)) {
        return QStringLiteral("SELECT ") + QLatin1String(kPerObjectColumns) + QStringLiteral(" FROM ")
            + quoteIdentifier(perObjectTable(idObj)) + QStringLiteral(" WHERE (`mtime`<=")
            + quotedDateTime(s1) + QStringLiteral(") AND (`message`=255) ORDER BY `mtime` DESC LIMIT 1");
    }
    const QString d1 = quotedDate(s1);
    return QStringLiteral("SELECT ") + QLatin1String(kCommonColumns)
        + QStringLiteral(" FROM gps_coords WHERE (`id_obj`=") + QString::number(idObj)
        + QStringLiteral(") AND (`message`=255) AND ((`date`<") + d1 + QStringLiteral(") OR ((`date`=")
        + d1 + QStringLiteral(") AND (`time`<=") + quotedTime(s1)
        + QStringLiteral("))) ORDER BY `date` DESC, `time` DESC LIMIT 1");
}

SelectionPeriod selectionPeriod(double startDate, double startTime, double endDate, double endTime,
                                double tzOffset, bool seasonalTime, double now)
{
    // Each picker value may carry a part that doesn't belong to it: date 45000.7 with time 3.25
    // gives 45000.25.
    const double l1 = std::trunc(startDate) + (startTime - std::trunc(startTime));
    const double l2 = std::trunc(endDate) + (endTime - std::trunc(endTime));
    return {localToStored(l1, tzOffset, seasonalTime, now), localToStored(l2, tzOffset, seasonalTime, now)};
}

}  // namespace corvane
