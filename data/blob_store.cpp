/*
 * Reads or replaces one blob of one row through prepared statements. Both functions check the
 * names first, because names become part of the statement's text while the key and the bytes are
 * bound. Every failure is thrown as a DbError, and a missing row counts as one.
 */
#include "data/blob_store.h"

#include "data/db_error.h"
#include "data/sql_names.h"

#include <QSqlError>
#include <QSqlQuery>

namespace corvane {

namespace {

// Throws on the first name that is not a plain identifier, before any statement is built.
void checkNames(const BlobRow& row, const QString& column)
{
    for (const QString* name : {&row.table, &row.keyColumn, &column}) {
        if (!isPlainIdentifier(*name))
            throw DbError(QStringLiteral("Not a table or column name: \"%1\"").arg(*name));
    }
}

}  // namespace

bool LoadFromBlob(QSqlDatabase& db, const BlobRow& row, const QString& column, QByteArray* bytes)
{
    checkNames(row, column);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                  .arg(quoteIdentifier(column), quoteIdentifier(row.table), quoteIdentifier(row.keyColumn)));
    q.addBindValue(row.key);
    if (!q.exec())
        throw DbError(QStringLiteral("Reading %1.%2").arg(row.table, column), q.lastError());
    // A missing row throws, unlike an empty blob, which returns false below. If several rows share
    // the key, the first one returned is used.
    if (!q.next())
        throw DbError(QStringLiteral("Reading %1.%2: no row with %3 = %4")
                          .arg(row.table, column, row.keyColumn, row.key.toString()));
    const QVariant value = q.value(0);
    if (value.isNull())
        return false;
    const QByteArray data = value.toByteArray();
    if (data.isEmpty())
        return false;
    // With a null `bytes` the call only tells whether the blob holds anything.
    if (bytes)
        *bytes = data;
    return true;
}

void SaveToBlob(QSqlDatabase& db, const BlobRow& row, const QString& column, const QByteArray& bytes)
{
    checkNames(row, column);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                  .arg(quoteIdentifier(row.table), quoteIdentifier(column), quoteIdentifier(row.keyColumn)));
    // An empty array binds as an empty blob, never as NULL.
    q.addBindValue(bytes.isNull() ? QByteArray("") : bytes);
    q.addBindValue(row.key);
    if (!q.exec())
        throw DbError(QStringLiteral("Writing %1.%2").arg(row.table, column), q.lastError());
    // Zero is ambiguous, so the row is looked up: if it exists, the blob already held these bytes
    // and the save succeeded; if not, the key is wrong and the call throws.
    if (q.numRowsAffected() == 0) {
        // MySQL counts only changed rows: an unchanged blob also gives 0.
        QSqlQuery check(db);
        check.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?")
                          .arg(quoteIdentifier(row.table), quoteIdentifier(row.keyColumn)));
        check.addBindValue(row.key);
        if (!check.exec() || !check.next())
            throw DbError(QStringLiteral("Writing %1.%2: no row with %3 = %4")
                              .arg(row.table, column, row.keyColumn, row.key.toString()));
    }
}

}  // namespace corvane
