/*
 * Prepares, binds and runs one statement and gathers its outcome in a BoundResult. The first
 * overload does the work; the others call it, supplying their own query or handing the result out
 * through pointers.
 */
#include "data/bound_statement.h"

#include "shell/database_connection.h"

#include <QSqlError>
#include <QVariant>

namespace corvane {

BoundResult execBound(QSqlQuery& q, const QString& sql, const QVariantList& values)
{
    BoundResult r;
    // A statement that fails here is never run, and `affected` stays -1.
    if (!q.prepare(sql)) {
        r.error = userErrorText(q.lastError());
        r.nativeCode = q.lastError().nativeErrorCode();
        return r;
    }
    // Values go to the placeholders by position, so their order must match the question marks in
    // the text.
    for (const QVariant& v : values)
        q.addBindValue(v);
    r.ok = q.exec();
    if (!r.ok) {
        r.error = userErrorText(q.lastError());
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

bool execBound(QSqlQuery& q, const QString& sql, const QVariantList& values, QString* error)
{
    const BoundResult r = execBound(q, sql, values);
    if (!r.ok && error)
        *error = r.error;
    return r.ok;
}

bool execBound(const QSqlDatabase& db, const QString& sql, const QVariantList& values, QString* error,
               qint64* insertId, int* affected)
{
    const BoundResult r = execBound(db, sql, values);
    // On failure *insertId and *affected keep their old values; on success *error does.
    if (!r.ok) {
        if (error)
            *error = r.error;
        return false;
    }
    if (insertId)
        *insertId = r.insertId;
    if (affected)
        *affected = r.affected;
    return true;
}

}  // namespace corvane
