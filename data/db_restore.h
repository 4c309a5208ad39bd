#pragma once
// Restoring a database from a backup file (an SQL file, or a zip archive
// holding one). Nothing of the current database is touched until the whole
// file has loaded:
//  1. the file is read through once: every statement line must insert into
//     a table of this database ("INSERT INTO t (", t one of its tables), the
//     archive must hold one file and its checksum must match; otherwise the
//     file is refused with the reason;
//  2. the rows are loaded into a scratch database beside it whose tables
//     are made like those of this database; a statement that fails ends the
//     restore with the failures named, the scratch database is dropped;
//  3. the tables of this database are exchanged with the loaded ones in one
//     RENAME TABLE (all or none), and the replaced ones are dropped.
// Tables the file has no rows for end up empty, as a restore always left them.
// The two scratch databases get a marker table the moment they are made,
// naming the database they serve and their part. Only a database with that
// marker is ever dropped; when a database of either name exists without
// it, it belongs to someone else and the restore does not run.
// When the link is lost during the exchange, whether it happened is found
// out on a new connection before anything is said or dropped.
#include "data/sql_file_run.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

namespace corvane {

// What follows a restore: the lines read while checking the file and while
// loading it; false stops (nothing changed). By default it goes on.
class RestoreProgress {
public:
    virtual ~RestoreProgress() = default;
    virtual bool checking(qint64 /*lines*/) { return true; }
    virtual bool loading(qint64 /*lines*/) { return true; }
};

struct RestoreResult {
    bool ok = false;
    bool changed = false;  // the tables were exchanged
    // The link was lost during the exchange and the tables could not be
    // looked at afterwards: they may or may not have been exchanged.
    bool outcomeUnknown = false;
    qint64 statements = 0;
    QString error;         // why not, one line
    QStringList details;   // the failures named, for the status log
};

// The reason `path` is not a backup of a database with `tables`; empty when
// it is one. *statements gets the number of statement lines.
// `progress` (none: nobody) hears of the lines checked.
QString checkBackupFile(const QString& path, const QStringList& tables, qint64* statements = nullptr,
                        RestoreProgress* progress = nullptr);

// The scratch databases of a restore of `dbName`.
QString restoreScratchName(const QString& dbName);
QString restoreReplacedName(const QString& dbName);
// The marker table of a scratch database.
QString restoreMarkerTable();

// Restores database `dbName` (the default database of `db`) from `path`.
// `progress` (none: nobody) follows it.
RestoreResult restoreDatabase(QSqlDatabase& db, const QString& dbName, const QString& path,
                              RestoreProgress* progress = nullptr);

}  // namespace corvane
