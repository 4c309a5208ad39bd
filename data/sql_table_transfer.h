#pragma once
// A table written into an SQL table file, or a file of statements run, on a
// worker thread with a connection of its own: a copy of one of the
// program's connections (the same server, database, user and time-outs),
// opened on the worker with the program's session. The progress and the
// outcome come back as signals, queued to the thread of this object.
//
// One run at a time: a second one asked while one runs is refused (false).
// stop() ends the run at its next row or line (its outcome says it was
// stopped); the destructor stops a run still going and waits for it.
#include "data/sql_file_run.h"
#include "data/sql_table_file.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class QThread;

namespace corvane {

class SqlTableTransfer : public QObject {
    Q_OBJECT
public:
    explicit SqlTableTransfer(QObject* parent = nullptr);
    ~SqlTableTransfer() override;

    bool running() const { return m_thread != nullptr; }

    // `connectionName` names the connection whose parameters the worker
    // copies. The rows of `table` (without id) into the file `path`, written
    // whole or left as it was. Progress: rowsDone. Answer: exported.
    bool exportTable(const QString& connectionName, const QString& table, const QString& path);
    // The statement lines of file `path`, each INSERT INTO line redirected to
    // `database` when that is given. Progress: linesDone. Answer: imported.
    bool importFile(const QString& connectionName, const QString& path, const QString& database);

    void stop() { *m_stop = true; }

signals:
    // `total`: the rows the table had when the run began.
    void rowsDone(qint64 done, qint64 total);
    void linesDone(qint64 done);
    // `result.error` says why a run failed (the connection, the count, the
    // file or a row).
    void exported(const corvane::TableExportResult& result);
    // A file that cannot be read, or a connection that does not open, runs
    // nothing: `readError` says so.
    void imported(const corvane::SqlRunResult& result);

private:
    template <class Work>
    bool start(Work work);

    QThread* m_thread = nullptr;
    std::shared_ptr<std::atomic<bool>> m_stop = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace corvane
