#pragma once
// Control-point names written back to a message table (gps_coords or a
// per-object table) in batches: rows are collected and written when more
// than `flushAbove` are pending, and at flush(). The batch goes into a
// temporary table of the connection with one multi-row INSERT (the name
// quoted by sqlQuote, the id and the exact distance as numbers) and reaches
// the message table with one UPDATE joined on id. Where the temporary table
// cannot be made, each row is one bound UPDATE.
#include <QSqlDatabase>
#include <QString>

#include <vector>

namespace corvane {

class ControlNamesWriter {
public:
    ControlNamesWriter(QSqlDatabase db, QString table, int flushAbove);
    ~ControlNamesWriter();
    ControlNamesWriter(const ControlNamesWriter&) = delete;
    ControlNamesWriter& operator=(const ControlNamesWriter&) = delete;

    // Adds a row; writes the batch when more than flushAbove are pending.
    void add(qint64 id, const QString& name, double distance);
    // Writes what is pending. False when the batch failed (its rows keep
    // their old names); the pending rows are gone either way.
    bool flush();
    // Forgets the pending rows without writing them.
    void drop() { pending_.clear(); }
    // Moves on to another table (mode 6), writing nothing.
    void setTable(const QString& table) { table_ = table; }

    int pending() const { return int(pending_.size()); }
    int batches() const { return batches_; }  // batches executed
    int failures() const { return failures_; }
    const QString& lastError() const { return lastError_; }

private:
    struct Row {
        qint64 id;
        QString name;
        double distance;
    };
    bool ensureScratch();
    bool writeThroughScratch();
    bool writeRowByRow();

    QSqlDatabase db_;
    QString table_;
    int flushAbove_;
    std::vector<Row> pending_;
    int batches_ = 0;
    int failures_ = 0;
    int scratch_ = 0;  // 0 not tried, 1 made, -1 not available
    QString lastError_;
};

}  // namespace corvane
