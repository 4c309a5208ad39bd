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
// Only the tables the copy holds are replaced: those it names ("-- table t"
// lines, see db_backup.h) or has rows for, so that a table the copy held
// empty is empty again. A table of this database the copy does not hold
// (made after it, by the program or another tool) is left where it is, with
// its rows, and named in the result. A copy that names none of its tables
// (made by an older version) holds the program's own tables and those it
// has rows for.
// The two scratch databases get a marker table the moment they are made,
// naming the database they serve, their part and the tables the restore
// makes there. Only a database with that marker and nothing else in it is
// ever dropped; when a database of either name exists without it, or holds
// a table besides those, it belongs to someone else: the restore does not
// run and names it.
// When the link is lost during the exchange, whether it happened is found
// out on a new connection before anything is said or dropped.
#include "data/sql_file_run.h"

#include <QSet>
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
    QStringList kept;      // tables the copy does not hold, left as they were
    QString error;         // why not, one line
    QStringList details;   // the failures named, for the status log
};

// What a backup file holds.
struct BackupContents {
    qint64 statements = 0;
    QSet<QString> withRows;  // the tables its lines insert into
    QSet<QString> declared;  // the tables it names as held
    bool declares = false;   // it names them (an older copy does not)
};

// The reason `path` is not a backup of a database with `tables`; empty when
// it is one, with *contents (when given) filled. `progress` (none: nobody)
// hears of the lines checked.
QString checkBackupFile(const QString& path, const QStringList& tables, BackupContents* contents = nullptr,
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
