#pragma once
// A worker thread with one database connection of its own that stays open
// from one job to the next: work that repeats (every pass of automatic
// tracking) runs here instead of opening a connection each time, and the
// main thread never waits on the network for it.
//
// Jobs run one after the other in the order they were posted. Each job gets
// the connection (opened on first use, with the parameters posted with the
// job) and hands its outcome back to the main thread through a queued call
// on a context object; a call whose context is gone is dropped. The
// connection is opened anew when the parameters change or when a job met a
// lost link (DbWorkerLink::noteError). The destructor drops the jobs not yet
// started and waits for the one running; a statement of it that waits for a
// table another workstation holds (LOCK TABLES) is cut meanwhile, so that
// the lock cannot keep the program from ending.
#include "data/connection.h"

#include <QMutex>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <functional>

namespace corvane {

// What a job sees of the worker's connection.
struct DbWorkerLink {
    QSqlDatabase db;       // invalid when the connection did not open
    QString openError;     // why it did not open
    bool reopen = false;   // set by noteError: open it anew before the next job

    bool isOpen() const { return db.isValid() && db.isOpen(); }
    // Notes a statement's error: a lost link makes the next job reconnect.
    void noteError(const QSqlError& error);
};

class DbWorker : public QThread {
public:
    using Job = std::function<void(DbWorkerLink& link)>;

    // `prefix` names the connection ("<prefix>_<n>").
    explicit DbWorker(const QString& prefix, QObject* parent = nullptr);
    ~DbWorker() override;
    DbWorker(const DbWorker&) = delete;
    DbWorker& operator=(const DbWorker&) = delete;

    // Runs `job` on the worker with a connection of `params`. The job hands
    // results back itself (handBack below).
    void post(const ConnectionParams& params, Job job);

    // From inside a job: runs `done` on the thread of `context`, unless
    // `context` is gone by then.
    template <class F>
    static void handBack(QObject* context, F&& done)
    {
        QMetaObject::invokeMethod(context, std::forward<F>(done), Qt::QueuedConnection);
    }

    // Drops the jobs not yet started (the one running goes on); jobs posted
    // later still run.
    void dropWaiting();

    // Jobs posted and not yet ended.
    int pending() const { return m_pending.load(); }
    // How many times the connection was opened (tests: it is reused).
    int connectionsOpened() const { return m_opened.load(); }

protected:
    void run() override;

private:
    struct Task {
        ConnectionParams params;
        Job job;
    };

    QString m_prefix;
    QMutex m_mutex;
    QWaitCondition m_wake;
    std::deque<Task> m_tasks;
    bool m_stopping = false;
    // The worker's open connection (server thread id 0: none), for the
    // destructor's look at what its statement waits for.
    ConnectionParams m_linkParams;
    unsigned long m_linkThreadId = 0;
    std::atomic<int> m_pending{0};
    std::atomic<int> m_opened{0};
};

}  // namespace corvane
