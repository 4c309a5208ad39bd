#pragma once
// Control-point names written back to a message table (gps_coords or a
// per-object table) in batches: rows are collected and written when more
// than `flushAbove` are pending, and at flush(). The batch goes into a
// temporary table of the connection with one multi-row INSERT (the name
// quoted by sqlQuote, the id and the exact distance as numbers) and reaches
// the message table with one UPDATE joined on id. Where the temporary table
// cannot be made, each row is one bound UPDATE.
//
// In the foreground every batch is written on `db` before add() or flush()
// returns. In the background the server's work on one batch overlaps the
// caller's work on the next: from the first full batch on, batches go to a
// thread of the writer with a connection of its own (a clone of `db`), at
// most two waiting; add() waits only when two are waiting. flush() and the
// destructor wait until every batch handed over is written. Where the
// clone does not open, the writer stays in the foreground. Small runs
// (nothing above flushAbove) never start the thread.
#include <QMutex>
#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <vector>

namespace corvane {

class ControlNamesWriter {
public:
    enum class Where { Foreground, Background };

    ControlNamesWriter(QSqlDatabase db, QString table, int flushAbove, Where where = Where::Foreground);
    ~ControlNamesWriter();
    ControlNamesWriter(const ControlNamesWriter&) = delete;
    ControlNamesWriter& operator=(const ControlNamesWriter&) = delete;

    // Adds a row; writes the batch when more than flushAbove are pending.
    void add(qint64 id, const QString& name, double distance);
    // Writes what is pending. False when the batch failed (its rows keep
    // their old names); in the background, when any batch handed over since
    // the last flush() failed. The pending rows are gone either way.
    bool flush();
    // Forgets the pending rows without writing them (batches already handed
    // to the background are still written).
    void drop() { pending_.clear(); }
    // Moves on to another table (mode 6), writing nothing.
    void setTable(const QString& table) { table_ = table; }

    int pending() const { return int(pending_.size()); }
    int batches() const { return batches_; }  // batches executed or handed over
    int failures() const;
    QString lastError() const;

private:
    struct Row {
        qint64 id;
        QString name;
        double distance;
    };
    class Sink;
    class Background;

    // Writes the pending rows, or hands them to the background.
    bool handOver();
    void noteFailure(const QString& error);

    QSqlDatabase db_;
    QString table_;
    int flushAbove_;
    Where where_;
    std::vector<Row> pending_;
    int batches_ = 0;
    std::unique_ptr<Sink> sink_;              // the foreground's statements on db_
    std::unique_ptr<Background> background_;  // from the first full batch on
    bool backgroundFailed_ = false;           // the clone did not open
    int failuresAtFlush_ = 0;

    mutable QMutex mutex_;  // the background thread reports here
    int failures_ = 0;
    QString lastError_;
};

}  // namespace corvane
