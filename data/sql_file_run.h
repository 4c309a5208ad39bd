#pragma once
// Runs a file of SQL statements, one per line (an SQL table file, a backup,
// the start data), against a database. Every statement runs on its own and
// its result is read: failures are counted and the first few kept with their
// line and the server's message, so that a caller never reports success
// after a failure. Blank lines and "--" comment lines are passed over.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

#include <functional>

class QIODevice;
class QSqlDatabase;

namespace corvane {

// `line` with `dbName` (in backquotes) and a dot put after its first 12
// characters when those are "INSERT INTO " in any letter case; the 12
// characters stay as they were. Other lines, and any line when `dbName` is
// empty, are returned unchanged.
QString withDatabasePrefix(const QString& line, const QString& dbName);

// The table an "INSERT INTO t (" line inserts into (bare or in backquotes);
// empty when the line is not such a statement.
QString insertTargetTable(const QString& line);

// Reads a device line by line in large blocks (files of statements are
// long, their lines up to megabytes with a picture in hex).
class SqlLineReader {
public:
    explicit SqlLineReader(QIODevice& in) : in_(in) {}
    // The next line without its CR LF; false at the end or on a read error.
    bool next(QByteArray* line);
    // The last line returned ended with a line feed.
    bool lineEnded() const { return ended_; }
    // The device failed to read (the reason in error()).
    bool failed() const { return failed_; }
    QString error() const { return error_; }

private:
    bool fill();

    QIODevice& in_;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    bool eof_ = false;
    bool failed_ = false;
    bool ended_ = true;
    QString error_;
};

struct SqlLineFailure {
    qint64 line = 0;  // 1-based line number in the file
    QString message;  // the server's text
};

struct SqlRunResult {
    qint64 lines = 0;       // lines read
    qint64 statements = 0;  // statements run
    qint64 failed = 0;
    QVector<SqlLineFailure> firstFailures;  // up to kKeptFailures
    QString readError;                      // the file could not be read to its end
    bool stopped = false;                   // the progress asked to stop

    bool ok() const { return failed == 0 && readError.isEmpty() && !stopped; }
    // "2 of 1000 statements failed: line 17: ..." for the status log; empty when ok.
    QStringList describe() const;
};

inline constexpr int kKeptFailures = 5;

// Lines read so far; false stops the run.
using LineProgress = std::function<bool(qint64 linesDone)>;
inline constexpr int kProgressLines = 500;

// Runs every statement line of `in` (cp1251) on `db`, each with
// withDatabasePrefix(line, dbName).
SqlRunResult runSqlLines(QSqlDatabase& db, QIODevice& in, const QString& dbName = QString(),
                         const LineProgress& progress = {});

}  // namespace corvane
