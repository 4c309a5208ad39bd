#include "data/bound_statement.h"

#include <QSqlError>
#include <QVariant>

namespace corvane {

BoundResult execBound(QSqlQuery& q, const QString& sql, const QVariantList& values)
{
    BoundResult r;
    if (!q.prepare(sql)) {
        r.error = q.lastError().text();
        r.nativeCode = q.lastError().nativeErrorCode();
        return r;
    }
    for (const QVariant& v : values)
        q.addBindValue(v);
    r.ok = q.exec();
    if (!r.ok) {
        r.error = q.lastError().text();
        r.nativeCode = q.lastError().nativeErrorCode();
        return r;
    }
    r.affected = q.numRowsAffected();
    r.insertId = q.lastInsertId().toLongLong();
    return r;
}

BoundResult execBound(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery q(db);
    return execBound(q, sql, values);
}

}  // namespace corvane
