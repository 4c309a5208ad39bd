#pragma once
// Blob columns copied to and from memory. A blob of one row (found by its
// key column) is read whole into a QByteArray or replaced whole by one; no
// scratch file is involved. Table, column and key names are the program's
// own identifiers; the key value and the bytes are bound.
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace corvane {

struct BlobRow {
    QString table;      // "gps_objects"
    QString keyColumn;  // "id"
    QVariant key;       // the row's key value
};

// Reads blob `column` of the row. True and *bytes set when it holds at least
// one byte; false, with *bytes untouched, when it is empty or NULL (the
// caller keeps what it had). Throws DbError when the statement fails or the
// row does not exist.
bool LoadFromBlob(QSqlDatabase& db, const BlobRow& row, const QString& column, QByteArray* bytes);

// Replaces the content of blob `column` of the row by `bytes` (all of them,
// also none). Throws DbError when the statement fails or no row has the key.
void SaveToBlob(QSqlDatabase& db, const BlobRow& row, const QString& column, const QByteArray& bytes);

}  // namespace corvane
