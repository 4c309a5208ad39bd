#pragma once
// optimize: compacts every table of the local database that has unused
// space (rows deleted or updated to shorter ones), on the private server as
// on a networked one: OPTIMIZE TABLE after the free-space test, each
// result row read, then FLUSH TABLE so that the server reopens the table.
// Tables without free space get no statement at all. The table files are
// never worked on from outside while the server holds them.
// When the link is lost during OPTIMIZE or FLUSH, whether that table was
// compacted is not known, but its rows are as they were either way (the
// server builds the compacted copy aside and swaps it in only when whole);
// the job stops there and sends nothing more.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

namespace corvane {

struct OptimizeResult {
    bool ok = false;
    int optimized = 0;    // tables that had free space
    QString failedTable;  // the table the job stopped at
    QString error;
    // The link was lost while failedTable was being compacted: whether it
    // was is not known (its data is unchanged either way).
    bool outcomeUnknown = false;
};

// The unused bytes of table `table` of database `dbName` (names bound);
// -1 with *error when the server cannot say.
qint64 tableFreeSpace(QSqlDatabase& db, const QString& dbName, const QString& table, QString* error = nullptr);

// What follows a compaction run: a line per table, and between tables
// whether to go on.
class OptimizeWatch {
public:
    virtual ~OptimizeWatch() = default;
    // "Таблица: "t"", before table t is looked at.
    virtual void tableLine(const QString& line) = 0;
    // Asked after each table; false stops the run ("прервано").
    virtual bool goOn() { return true; }
};

// Compacts every table of the database that has free space; `watch` (none:
// nobody) follows it. A failure stops the job and names the table.
OptimizeResult optimizeTables(QSqlDatabase& db, const QString& dbName, OptimizeWatch* watch = nullptr);

// The same for the program's own tables (program_database.h) only, and
// only when the database is the program's: in any other nothing is touched
// and the result is a failure that says why.
OptimizeResult optimizeProgramTables(QSqlDatabase& db, const QString& dbName, OptimizeWatch* watch = nullptr);

}  // namespace corvane
