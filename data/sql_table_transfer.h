#pragma once
// A table written into an SQL table file, or a file of statements run, on a
// worker thread with a connection of its own: a copy of one of the
// program's connections (the same server, database, user and time-outs),
// opened on the worker with the program's session and the main connection's
// lock wait bound (data/main_link.h), so a table another workstation holds
// fails the run instead of holding it until the lock goes. The progress and
// the outcome come back as signals, queued to the thread of this object.
//
// One run at a time: a second one asked while one runs is refused (false).
// stop() ends the run at its next row or line (its outcome says it was
// stopped). The destructor stops a run still going and does not wait for
// it: the worker ends on its own and its answer is not told (a statement
// it waits on comes back within the lock wait bound).
#include "data/sql_file_run.h"
#include "data/sql_table_file.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class QThread;

namespace corvane {

// What the user is told when there is no connection to copy.
QString noConnectionText();

// The signals of one run, emitted on its worker; it lives on this object's
// thread until the worker has ended, so a run may outlive its transfer.
class SqlTableTransferRelay : public QObject {
    Q_OBJECT
signals:
    void rowsDone(qint64 done, qint64 total);
    void linesDone(qint64 done);
    void exported(const corvane::TableExportResult& result);
    void imported(const corvane::SqlRunResult& result);
};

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
