#pragma once
// Putting the messages of an archive of old data back (btRestoreOldClick,
// the work without the windows). The file (.zip holding one .sql, or the
// .sql itself) is read twice: first whole, to check that every line is an
// archived message line of gps_coords or sgps_coords<id> and, for a zip,
// that the entry is complete and its checksum right; only then loaded. A
// cut, damaged or foreign file stores nothing. Loaded lines lose their id
// (the rows get new ones) and go in multi-row statements of about 512 KB;
// a row whose object, moment, code and place match a row the table held
// before the file was loaded is there already and is not stored again, so
// an archive restored twice, or one of rows that were never deleted, adds
// nothing twice (rows alike within one file all come back);
// a statement the server refuses is taken again line by line so that
// exactly the failing lines are counted. Per-object tables that no longer
// exist are made first.
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

class QSqlDatabase;

namespace corvane {

inline constexpr qsizetype kRestoreBatchChars = 0x80000;

struct ArchiveRestoreResult {
    bool ok = false;          // the file was read and loaded (failed lines aside)
    qint64 lines = 0;         // message lines in the file
    qint64 stored = 0;        // rows stored
    qint64 failed = 0;        // lines the server refused
    qint64 present = 0;       // rows the table held already, not stored again
    bool sharedTable = false; // lines of gps_coords met (restructure them in mode 6)
    QString error;            // why nothing was stored
};

// How far a restore is: while the file is checked, the bytes of its
// content read of all; while it is loaded, the lines done of all (after
// each batch). False stops (nothing more is stored).
struct ArchiveRestoreStep {
    bool checking = false;
    qint64 done = 0;
    qint64 total = 0;
};
using ArchiveRestoreProgress = std::function<bool(const ArchiveRestoreStep& step)>;

// On any thread: `db` must be that thread's connection.
ArchiveRestoreResult restoreArchive(QSqlDatabase& db, const QString& path, const ArchiveRestoreProgress& progress = {});

// The bytes of an archive's content read so far of all (after each block
// read); false stops the reading.
using ArchiveBytesProgress = std::function<bool(qint64 done, qint64 total)>;

// Every line (cp1251, without its CR LF) of an archive: a .zip holding one
// .sql, or the .sql itself. False with *error when the file cannot be read
// or is cut or damaged (the zip's checksum is checked at its end); `line`
// or `bytes` returning false stops the reading (true is returned).
bool forEachArchiveLine(const QString& path, const std::function<bool(const QString& line)>& line,
                        QString* error, const ArchiveBytesProgress& bytes = {});

}  // namespace corvane
