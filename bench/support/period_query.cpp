/*
 * Runs a prepared query with three positional values and streams its rows to a callback.
 */
#include "bench/support/period_query.h"

#include <QSqlError>

namespace corvane {

int read_period_rows(QSqlDatabase& db, const QString& sql, qint64 object, const QString& firstDay,
                     const QString& lastDay, const std::function<void(const QSqlQuery&)>& row, QString* error)
{
    QSqlQuery q(db);
    // Set before exec() so the driver need not cache rows already passed; the callback sees each
    // row once.
    q.setForwardOnly(true);
    q.prepare(sql);
    q.addBindValue(object);
    q.addBindValue(firstDay);
    q.addBindValue(lastDay);
    if (!q.exec()) {
        *error = q.lastError().text();
        return -1;
    }
    int rows = 0;
    while (q.next()) {
        row(q);
        ++rows;
    }
    return rows;
}

}  // namespace corvane
