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
#include "data/connection.h"
#include "data/db_worker.h"

#include <QObject>
#include <QString>

#include <memory>
#include <type_traits>
#include <utility>

namespace corvane {

// What a write says when its worker could not open a connection.
QString writeConnectFailureText(const QString& openError);

class WindowWrite : public QObject {
    Q_OBJECT
public:
    // `name` names the worker's connection.
    explicit WindowWrite(const QString& name, QObject* parent = nullptr);
    ~WindowWrite() override;

    template <class Write, class Done>
    void post(const ConnectionParams& params, Write write, Done done)
    {
        using Result = std::invoke_result_t<Write&, const DatabaseConnection&, QString*>;
        ++pending_;
        worker_->post(params, [this, write = std::move(write), done = std::move(done)](DbWorkerLink& link) mutable {
            Result result{};
            QString error;
            if (!link.isOpen()) {
                error = writeConnectFailureText(link.openError);
            } else {
                const NamedConnection named(link.db);
                result = write(named, &error);
            }
            DbWorker::handBack(this, [this, result = std::move(result), error, done = std::move(done)]() mutable {
                --pending_;
                done(std::move(result), error);
                emit landed();
            });
        });
    }

    // Writes asked for whose outcome has not come back yet.
    int pending() const { return pending_; }

signals:
    // A write's outcome came back (after its done).
    void landed();

private:
    std::unique_ptr<DbWorker> worker_;
    int pending_ = 0;
};

}  // namespace corvane
