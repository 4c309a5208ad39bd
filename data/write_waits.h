#pragma once
// Writes that wait on a table another workstation holds (LOCK TABLES ...),
// told to the dispatcher instead of going unseen until they land.
//
// Every job of a database worker (DbWorker), and every statement the SQL
// runner sends on a worker of its own (SqlRunner::runJobOnWorker), is listed
// here while it runs, with the server's id of its connection: the workers are made in many
// places, and so each one's writes are seen without its owner doing
// anything (the list is the process's own, as the open links are,
// data/open_links.h). Without a WriteWaits nothing is looked at and a job
// costs one lock and one map entry.
//
// A WriteWaits looks, on a thread of its own, at the jobs that have run for
// more than kNoticeAfterMs: one statement on the server's process list per
// server (kLookMs apart while such a job runs) finds the statements of these
// jobs that write (INSERT, REPLACE, UPDATE, DELETE, TRUNCATE) and have
// waited for a lock for more than kNoticeAfterMs, and names the table each
// writes. The tables so waited on come to the thread of the WriteWaits as
// changed(tables), sorted, each once; a job's end drops its table at once,
// so the notice goes when the last write waiting on the table lands. Reads
// that wait are not told here (the windows that read say so themselves).
//
// One WriteWaits looks at a time (a newer one takes over). Its connection
// waits on the server no longer than the close's links do
// (data/closing_links.h) and the destructor cuts it, so a server that
// stopped answering keeps neither the look nor the program's end waiting.
#include "data/connection.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace corvane {

class WriteWaits : public QObject {
    Q_OBJECT
public:
    static constexpr int kNoticeAfterMs = 1000;
    static constexpr int kLookMs = 250;

    explicit WriteWaits(QObject* parent = nullptr);
    ~WriteWaits() override;
    WriteWaits(const WriteWaits&) = delete;
    WriteWaits& operator=(const WriteWaits&) = delete;

    // The tables writes wait on now, as last told by changed().
    const QStringList& tables() const { return tables_; }

    // A worker's job on connection `threadId` (the server's id of the
    // session) of the server `params` begins; the ticket to end it with, 0
    // when the connection is not known (nothing is listed).
    static quint64 jobStarted(const ConnectionParams& params, unsigned long threadId);
    static void jobEnded(quint64 ticket);

    // What a WriteWaits shares with its look's thread and the list of jobs
    // (in the source file only).
    struct Watch;

signals:
    void changed(const QStringList& tables);

private:
    // The look's thread.
    static void look(std::shared_ptr<Watch> watch);
    // Under the list's lock: `tables` told to the watch's owner when they
    // are not what it was told last.
    static void tell(Watch& watch, const QStringList& tables);

    std::shared_ptr<Watch> watch_;
    QStringList tables_;
};

// The table a statement writes (its last name part, without quotes); empty
// for a statement that writes none (a SELECT, a SET).
QString writtenTableOf(const QString& statement);

// The status bar's notice for writes waiting on `tables`, in the interface's
// language; empty when none waits.
QString writeWaitText(const QStringList& tables);

}  // namespace corvane
