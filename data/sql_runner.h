#pragma once
// runsql: runs a statement at once on the main connection (flag 0), or on a
// worker thread with a connection of its own while the main thread keeps
// processing events behind the waiting window (flag 1). Every call waits for
// its worker through waitForWorker (platform/worker_call.h), so a call started
// from a timer while another one waits returns when its own statement has
// ended, and the outer call still waits for its own.
#include "data/connection.h"
#include "data/wait_indicator.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <QVector>

#include <functional>

namespace corvane {

struct SqlResult {
    bool connected = false;  // the worker's connection opened (always true for flag 0)
    bool ok = false;
    QString error;
    QString nativeCode;      // the server's error number, "1060" etc.
    qint64 rowsAffected = -1;
    QVector<qint64> numbers; // values a job hands back (counts)
};

// Work done on a worker's own connection; runs on the worker thread and
// touches nothing but `db` and its own copies.
using WorkerJob = std::function<SqlResult(QSqlDatabase& db)>;
// The job of one bound statement (see execBound): its error, server error
// number, rows changed and new row id (in `numbers`).
WorkerJob boundJob(const QString& sql, const QVariantList& values);

class SqlRunner : public QObject {
    Q_OBJECT
public:
    explicit SqlRunner(QObject* parent = nullptr);
    ~SqlRunner() override;

    // The connection in use on the main thread (flag 0), the parameters a
    // worker copies when it starts, and the reopening of the main
    // connection after a lost link: runDirect then runs a reading statement
    // that failed for the lost link once more; a statement that writes is
    // never repeated (it may have been done). Null: none of them. The
    // source outlives the runner or is unset first.
    void setConnections(DataConnections* connections) { m_connections = connections; }
    void setWaitIndicator(WaitIndicator* indicator) { m_indicator = indicator; }

    // flag 0: runs `sql` on the main connection now; a failure throws DbError.
    // flag 1: runs `sql` on a worker; a failure is dropped. A caption that is
    // not empty is shown in the waiting window for the time of the call.
    void runsql(const QString& sql, int flag, const QString& caption = QString());

    // The main connection, with the outcome returned instead of thrown.
    SqlResult runDirect(const QString& sql);
    // A worker, with the outcome returned.
    SqlResult runOnWorker(const QString& sql, const QString& caption = QString());
    SqlResult runJobOnWorker(WorkerJob job, const QString& caption = QString());

    QSqlDatabase mainDb() const;
    // After a statement on mainDb() failed with `failure`: whether the link
    // was lost and the main connection is open again (data/main_link.h).
    bool reopenIfLost(const QSqlError& failure);
    ConnectionParams workerParams() const;

    // On the thread of a runJobOnWorker job: the wait for it has given up
    // (the program is ending) and its connection is being cut. A job that
    // would reconnect after a lost link sends nothing more instead.
    static bool workerCutShort();

    // Calls waiting for their worker right now (nested calls count each).
    int waitDepth() const { return int(m_captions.size()); }

    // Runs one statement on `db`: the outcome with the rows affected.
    static SqlResult exec(QSqlDatabase& db, const QString& sql);

signals:
    // A worker has been started / has ended (for the busy display and tests).
    void workerStarted();
    void workerEnded();

private:
    void beginWait(const QString& caption);
    void endWait();

    DataConnections* m_connections = nullptr;
    WaitIndicator* m_indicator = nullptr;
    QVector<QString> m_captions;  // the caption of every waiting call, outermost first
};

}  // namespace corvane
