#pragma once
// The copy of a whole database into a backup file: the SQL table file of
// every table, table after table in the order the server lists them, the id
// column included, each table's lines after a comment line that names it
// ("-- table bookmarks"), so that a restore knows the tables the copy held,
// the empty ones too; optionally zipped into an archive named like the file
// with "zip" for its last three characters, holding that one file, after
// which the SQL file is removed. Planned copies go into backup/ in the data
// root as <db>_<day.month.year>_<hh-mm-ss>.zip.
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

namespace corvane {

// "10.12.2026_09-05-03" for 10 December 2026 09:05:03.
QString backupStamp(const QDateTime& moment);

// <root>/backup/<dbName>_<stamp>.sql.
QString plannedBackupPath(const QString& root, const QString& dbName, const QDateTime& moment);

// "x.sql" -> "x.zip" (the last three characters replaced).
QString zipPathFor(const QString& sqlPath);

// The comment line that names a table the copy holds, with its CR LF.
QByteArray copiedTableLine(const QString& table);
// The table a line of copiedTableLine names; empty for any other line.
QString copiedTableName(const QString& line);

// The base tables of the default database of `db` in the server's order.
bool listBaseTables(QSqlDatabase& db, QStringList* tables, QString* error = nullptr);

struct BackupProgress {
    // Rows written of the total; false stops.
    std::function<bool(qint64 done, qint64 total)> rows;
    // Percent of the zipping; false stops.
    std::function<bool(int percent)> zip;
};

struct BackupResult {
    bool ok = false;
    QString file;   // the file made: the archive when zipped
    qint64 rows = 0;
    int tables = 0;
    QString error;
};

// Writes the copy of the default database of `db` to `sqlPath` (written
// beside it and renamed when complete), then zips it when `zip` is set. A
// failure leaves no half file behind and any earlier file of that name as it
// was.
BackupResult backupDatabase(QSqlDatabase& db, const QString& sqlPath, bool zip, const BackupProgress& progress = {});

}  // namespace corvane
