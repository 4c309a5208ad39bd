#pragma once
// A window's writes off the main thread. Each write runs on one worker with a
// connection of its own (DbWorker), in the order the window asked for them,
// and its statements wait for a table another workstation holds for as long
// as it is held: the write lands once the table is free, the window keeps
// turning meanwhile, and the status bar names the table the write waits on
// (data/write_waits.h). The outcome comes back on the thread that owns this
// object, where the window says a failure and reads its lists again.
//
// write(const DatabaseConnection& db, QString* error) -> Result runs on the
// worker (a store made on `db`; *error empty when it went well, else what
// the window says); done(Result, const QString& error) runs on this
// object's thread, unless this object is gone by then. The destructor drops
// the writes not yet started and waits for the one running, whose wait for a
// held table it cuts (DbWorker), so that a lock cannot keep the program from
// ending.
//
// At the program's close nothing a window asked to write goes unsaid: every
// WindowWrite alive is known to the close (main thread only). From the
// close's request on (NestedWaits::givingUp(), then closeBegins()), a write
// that fails counts as not saved, whether its window still says it or not
// (a window stops saying failures once closing), and so does
// every write still waiting or running when the close gives up on them
// (giveUpAtClose: those not started are dropped, and the outcome of the one
// running no longer reaches the window). unsavedAtClose() names them, one
// line per window: "<caption>: <count>", or with the kinds a window gives
// its writes "<caption>: <kind>: <count>, <kind>: <count>".
#include "data/connection.h"
#include "data/db_worker.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <type_traits>
#include <utility>

namespace corvane {

// What a write says when its worker could not open a connection.
QString writeConnectFailureText(const QString& openError);

class WindowWrite : public QObject {
    Q_OBJECT
public:
    // `name` names the worker's connection; `caption` is what the close's
    // list of what was not saved calls these writes ("изменения расписаний
    // не записаны").
    WindowWrite(const QString& name, const QString& caption, QObject* parent = nullptr);
    ~WindowWrite() override;

    template <class Write, class Done>
    void post(const ConnectionParams& params, Write write, Done done)
    {
        post(QString(), params, std::move(write), std::move(done));
    }

    // A write of the kind `kind` (how the close's list counts it, e.g.
    // "событий охраны"; empty: the window's writes as a whole).
    template <class Write, class Done>
    void post(const QString& kind, const ConnectionParams& params, Write write, Done done)
    {
        using Result = std::invoke_result_t<Write&, const DatabaseConnection&, QString*>;
        if (givenUp_)
            return;  // after the close gave up on this window's writes
        ++pending_;
        ++pendingByKind_[kind];
        worker_->post(params, [this, kind, write = std::move(write), done = std::move(done)](DbWorkerLink& link) mutable {
            Result result{};
            QString error;
            if (!link.isOpen()) {
                error = writeConnectFailureText(link.openError);
            } else {
                const NamedConnection named(link.db);
                result = write(named, &error);
            }
            DbWorker::handBack(this, [this, kind, result = std::move(result), error, done = std::move(done)]() mutable {
                if (!backFrom(kind, error.isEmpty()))
                    return;
                done(std::move(result), error);
                emit landed();
            });
        });
    }

    // Writes asked for whose outcome has not come back yet.
    int pending() const { return pending_; }

    // The close of the program has begun: from now on every write of every
    // window that fails or is still pending when the close gives up is not
    // saved; the lines of windows gone meanwhile are kept for the list.
    static void closeBegins();
    // Waits, letting the events run, until the outcome of every window's
    // writes has come back or `timeoutMs` has passed; true when it came.
    static bool finishAll(int timeoutMs);
    // The close goes on without what is still pending: writes not started
    // are dropped, the running one's outcome is no longer handed to its
    // window, and nothing posted later runs. True when something was still
    // pending.
    static bool giveUpAtClose();
    // A line per window whose writes were not saved since the close's
    // request (including windows that have gone meanwhile), for the close's
    // list.
    static QStringList unsavedAtClose();

signals:
    // A write's outcome came back (after its done).
    void landed();

private:
    // A write of `kind` came back; false when its outcome is dropped.
    bool backFrom(const QString& kind, bool ok);
    // This window's line for the close's list; empty when all landed.
    QString unsavedLine() const;

    std::unique_ptr<DbWorker> worker_;
    QString caption_;
    int pending_ = 0;
    QMap<QString, int> pendingByKind_;
    // Writes that failed once the close had begun.
    QMap<QString, int> failedByKind_;
    bool closing_ = false;
    bool givenUp_ = false;
    // Its line went into the close's list already.
    bool reported_ = false;
};

}  // namespace corvane
