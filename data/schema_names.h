#pragma once
// What an upgrade statement would find before it runs: the tables and
// columns of the open database, and whether a statement's whole change is
// there already. Step B of the upgrade runs at every start, and on a
// current database all but its grant fail as "already there"; each such
// ALTER TABLE still costs the server a round of synced DDL-log writes, so
// the statements whose change is there are left out after one look.
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

namespace corvane {

struct SchemaNames {
    QSet<QString> tables;   // as the server names them (case kept)
    QSet<QString> columns;  // "table.column", the column lower-cased
    QSet<QString> indexes;  // "table.index", the index lower-cased
    // "table.index" (as in indexes) -> its columns in order, lower-cased,
    // a prefix length after its column: "message,contr(7),id".
    QHash<QString, QString> indexColumns;
};

// The tables, columns and indexes of the connection's current database.
// False (and *names left empty) when the look fails; then nothing counts as
// there.
bool readSchemaNames(QSqlDatabase& db, SchemaNames* names);

// The SQL expression that gives, over the rows of one index in
// information_schema.STATISTICS, its columns as SchemaNames::indexColumns
// holds them.
QString indexColumnsSql();

// Whether the change of `sql` is present in `names`, for the statements
// whose change can be seen there: "CREATE TABLE [IF NOT EXISTS] t ..." (t
// present) and "ALTER TABLE t ADD [COLUMN] c ... [, ADD [COLUMN] c2 ...]"
// (columns only; t and every column present). Any other statement, or one
// this does not understand, is Unknown.
enum class SchemaChange { There, Missing, Unknown };
SchemaChange schemaChange(const QString& sql, const SchemaNames& names);

// True only when schemaChange() is There: any other statement runs.
bool changeIsThere(const QString& sql, const SchemaNames& names);

// The table a "CREATE TABLE" or "ALTER TABLE" statement names; empty for
// other statements.
QString statementTable(const QString& sql);

}  // namespace corvane
