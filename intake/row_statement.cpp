/*
 * Turns pending rows into SQL and runs it, either as one INSERT for a whole batch (flush_rows, on
 * text built by statement_head and values_tuple) or as one INSERT with bound values for a single
 * row (store_row). The column lists, the tuple and the order of the binds are written out
 * separately, so a column added or moved in one of them has to be changed in the others too.
 */
#include "intake/row_statement.h"

#include <QSqlError>
#include <QSqlQuery>

#include "shell/strings.h"

namespace corvane {

QString statement_head(TableForm form, int idObj)
{
    if (form == TableForm::PerObject)
        return QStringLiteral("INSERT INTO sgps_coords") + QString::number(idObj)
            + QStringLiteral(" (id_obj, mtime, lat, lon, height, speed, message, satellite, contr, system, angle, "
                             "starter, online, sim) VALUES ");
    return QStringLiteral("INSERT INTO gps_coords (id_obj, datetime, date, time, lat, lon, height, speed, message, "
                          "satellite, contr, system, angle, starter, online, sim) VALUES ");
}

QString values_tuple(const pending_row& r, TableForm form, bool simAsZero)
{
    // The quoted texts are our own date and time texts; they still pass
    // through the one quoting helper like every value in SQL text.
    QString s;
    s.reserve(160);
    // The unquoted fields go into the SQL as they stand, so each must already hold a complete
    // literal: an empty lat would leave two commas side by side, and the database would refuse the
    // whole batch, not just this row.
    s += QLatin1Char('(') + r.id_obj + QLatin1Char(',');
    if (form == TableForm::Shared) {
        s += sqlQuote(r.datetime) + QLatin1Char(',');
        s += sqlQuote(r.date) + QLatin1Char(',');
    }
    // The same text fills `time` in the shared form and `mtime` in the per-object form, which has
    // no datetime or date: 16 values against 14.
    s += sqlQuote(r.time) + QLatin1Char(',');
    s += r.lat + QLatin1Char(',') + r.lon + QLatin1Char(',') + r.height + QLatin1Char(',') + r.speed
        + QLatin1Char(',') + r.message + QLatin1Char(',') + r.satellite + QLatin1Char(',');
    s += sqlQuote(QStringLiteral("NOP")) + QLatin1Char(',');
    s += r.system + QLatin1Char(',') + r.angle + QLatin1Char(',') + r.starter + QLatin1Char(',') + r.online
        + QLatin1Char(',') + (simAsZero ? QStringLiteral("0") : r.sim) + QStringLiteral("),");
    return s;
}

QString insert_statement(const PendingRows& rows, TableForm form, int idObj, bool simAsZero)
{
    if (rows.isEmpty())
        return {};
    QString sql = statement_head(form, idObj);
    sql.reserve(sql.size() + rows.size() * 170);
    for (const pending_row& r : rows)
        sql += values_tuple(r, form, simAsZero);
    sql[sql.size() - 1] = QLatin1Char(';');
    return sql;
}

FlushResult flush_rows(QSqlDatabase& db, PendingRows& rows, TableForm form, int idObj, bool simAsZero)
{
    FlushResult result;
    if (rows.isEmpty())
        return result;
    QSqlQuery q(db);
    if (!q.exec(insert_statement(rows, form, idObj, simAsZero))) {
        result.ok = false;
        result.error = q.lastError().text();
        return result;
    }
    result.stored = int(rows.size());
    rows.clear();
    return result;
}

bool store_row(QSqlDatabase& db, const pending_row& r, bool simAsZero, QString* error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO gps_coords (id_obj, datetime, date, time, lat, lon, height, speed, "
                             "message, satellite, contr, system, angle, starter, online, sim) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // Placeholders are filled by position, so the constant for contr has to be bound between
    // satellite and system, its place in the column list.
    for (const QString* v : {&r.id_obj, &r.datetime, &r.date, &r.time, &r.lat, &r.lon, &r.height, &r.speed,
                             &r.message, &r.satellite})
        q.addBindValue(*v);
    q.addBindValue(QStringLiteral("NOP"));
    for (const QString* v : {&r.system, &r.angle, &r.starter, &r.online})
        q.addBindValue(*v);
    q.addBindValue(simAsZero ? QStringLiteral("0") : r.sim);
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

}  // namespace corvane
