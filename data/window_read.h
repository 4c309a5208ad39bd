#pragma once
// A window's list read off the main thread. The read runs on a worker with a
// connection of its own (opened with the parameters the window copies when it
// starts the read), whose statements wait for a table another workstation
// holds no longer than the main connection's do (kMainLockWaitSeconds). Its
// rows come back on the thread that owns this object; a read that gave up
// behind a held table or failed hands back the reason instead, so the window
// says why its list is empty instead of showing an empty list as if there
// were nothing.
//
// A read that gave up behind a held table is tried again every kRetryMs (the
// reason is handed back once, on the first give-up), so the list fills as
// soon as the table is free. stop() ends that; a new start() replaces the
// read under way, whose answer is dropped, and so is every answer that
// arrives after this object is gone (its worker ends on its own: it holds
// copies only, and its wait for a table is bounded).
//
// Once the program is closing (from the close's request on:
// NestedWaits::givingUp(), then closeBegins(), as for the windows' writes,
// data/window_write.h), an answer that arrives is dropped, rows or failure:
// no callback runs, so no window fills, logs or says a failure (the close
// cuts the links under a read still waiting for a held table, and that is
// not the read's failure to tell). Nothing is read or tried again then.
//
// read(const DatabaseConnection& db, QString* error) -> Rows runs on the
// worker (a store made on `db` and its lastError(): empty when it went well,
// lockedTableText() when it gave up behind a held table);
// done(Rows) and failed(const QString& reason, bool busy) run on this
// object's thread.
#include "data/connection.h"
#include "platform/worker_call.h"
#include "shell/database_connection.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace corvane {

// "<what> не прочитаны: <why>": what the window and the log say about a read
// that gave up or failed; `busy` (a held table) gives the translated
// busyTableReadText(), else `error` as the driver gave it.
QString readFailureText(const QString& what, const QString& error, bool busy);
// Why a list is empty while another workstation holds its table, in the
// interface's language.
QString busyTableReadText();
// What a list says while its read is under way, in the interface's language.
QString readingText();

class WindowRead : public QObject {
    Q_OBJECT
public:
    // The pause before a read that gave up behind a held table is tried again.
    static constexpr int kRetryMs = 2000;

    explicit WindowRead(QObject* parent = nullptr);
    ~WindowRead() override;

    // The close of the program has begun: from now on no answer of any
    // window's read is handed back, and nothing more is read. Main thread
    // only.
    static void closeBegins();

    template <class Read, class Done, class Failed>
    void start(const ConnectionParams& params, Read read, Done done, Failed failed)
    {
        using Rows = std::invoke_result_t<Read&, const DatabaseConnection&, QString*>;
        struct Answer {
            Rows rows{};
            QString error;
            bool busy = false;
        };
        stop();
        if (closing())
            return;  // nothing is read once the program is closing
        const quint64 generation = generation_;
        reading_ = true;
        auto shared = std::make_shared<Read>(std::move(read));
        auto onDone = std::make_shared<Done>(std::move(done));
        auto onFailed = std::make_shared<Failed>(std::move(failed));
        launch_ = [this, params, shared, onDone, onFailed, generation] {
            startOnWorker(this, [params, shared]() -> Answer {
                Answer a;
                runOnOwnConnection(params, [&](const DatabaseConnection& db, QString* error) {
                    a.rows = (*shared)(db, error);
                }, &a.error, &a.busy);
                return a;
            }, [this, onDone, onFailed, generation](Answer a) {
                if (generation != generation_)
                    return;  // replaced or stopped meanwhile
                if (closing()) {
                    finish();  // arrived once the program is closing: unsaid
                    return;
                }
                if (a.error.isEmpty()) {
                    finish();
                    (*onDone)(std::move(a.rows));
                } else {
                    const bool first = !gaveUp_;
                    if (a.busy) {
                        gaveUp_ = true;
                        retry_.start();
                    } else {
                        finish();
                    }
                    if (first || !a.busy)
                        (*onFailed)(a.error, a.busy);
                }
                emit answered();
            });
        };
        launch_();
    }

    // Drops the read under way and its retries.
    void stop();
    // A read, or the retry of one that gave up behind a held table, is under
    // way.
    bool isReading() const { return reading_; }
    // The read under way gave up behind a held table at least once.
    bool isWaitingForTable() const { return reading_ && gaveUp_; }

signals:
    // An answer of the read under way arrived (tests wait for it).
    void answered();

private:
    // On the worker: opens a connection with `params`, bounds its lock wait
    // and runs `read` on it; *error and *busy say why it did not go well.
    static void runOnOwnConnection(const ConnectionParams& params,
                                   const std::function<void(const DatabaseConnection&, QString*)>& read,
                                   QString* error, bool* busy);
    void finish();
    // The program is closing: its close was asked for (the waits give up
    // until it runs) or has begun.
    bool closing() const;

    quint64 generation_ = 0;
    bool closing_ = false;
    bool reading_ = false;
    bool gaveUp_ = false;
    std::function<void()> launch_;
    QTimer retry_;
};

}  // namespace corvane
