#pragma once
// One SQL statement with its values bound in order: prepare, bind, run,
// and keep what the caller asks afterwards (the error, the new row's id,
// the rows changed). Every value that comes from a user or a file goes in
// through here, never into the text of the statement.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace corvane {

struct BoundResult {
    bool ok = false;
    QString error;        // the driver's text when !ok (a lock wait: lockedTableText())
    QString nativeCode;   // the server's error number ("1062"), when !ok
    qint64 insertId = 0;  // the AUTO_INCREMENT value made (0: none)
    int affected = -1;    // rows changed by a write
};

// Runs `sql` with `values` on `q`, which then holds the rows of a SELECT.
BoundResult execBound(QSqlQuery& q, const QString& sql, const QVariantList& values);
// The same for a statement whose rows nobody reads.
BoundResult execBound(const QSqlDatabase& db, const QString& sql, const QVariantList& values);
// The same for a store that keeps only the driver's text: true when it ran;
// else `*error` gets the text. The new row's id and the rows changed go
// where they are asked for.
bool execBound(const QSqlDatabase& db, const QString& sql, const QVariantList& values, QString* error,
               qint64* insertId = nullptr, int* affected = nullptr);
// The same on `q`, which then holds the rows of a SELECT.
bool execBound(QSqlQuery& q, const QString& sql, const QVariantList& values, QString* error);

}  // namespace corvane
