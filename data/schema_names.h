#pragma once
// What an upgrade statement would find before it runs: the tables and
// columns of the open database, and whether a statement's whole change is
// there already. Step B of the upgrade runs at every start, and on a
// current database all but its grant fail as "already there"; each such
// ALTER TABLE still costs the server a round of synced DDL-log writes, so
// the statements whose change is there are left out after one look.
#include <QSet>
#include <QSqlDatabase>
#include <QString>

namespace corvane {

struct SchemaNames {
    QSet<QString> tables;   // as the server names them (case kept)
    QSet<QString> columns;  // "table.column", the column lower-cased
    QSet<QString> indexes;  // "table.index", the index lower-cased
};

// The tables, columns and indexes of the connection's current database.
// False (and *names left empty) when the look fails; then nothing counts as
// there.
bool readSchemaNames(QSqlDatabase& db, SchemaNames* names);

// True only when `sql` is a statement whose whole change is present in
// `names`: "CREATE TABLE [IF NOT EXISTS] t ..." with t present, or
// "ALTER TABLE t ADD [COLUMN] c ... [, ADD [COLUMN] c2 ...]" (columns only)
// with t and every column present. Any other statement, or one this does
// not understand, is false: it runs.
bool changeIsThere(const QString& sql, const SchemaNames& names);

}  // namespace corvane
