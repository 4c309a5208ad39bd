#pragma once
// The check states of a tree written off the main thread: each save runs on
// the store's worker, on a connection of its own, so that a table another
// workstation holds never stops the window. One save runs at a time; saves
// asked meanwhile come down to one, of the states asked last, run when the
// running one has ended: nothing asked is lost and nothing piles up. Each
// save writes every state it was given, so a save that failed is made good
// by the next one asked.
//
// The destructor drops the save waiting and waits for the one running (a
// statement of it waiting for a held table is cut); its answer is dropped.
// abandon() does the same at once for a program that has stopped waiting
// for its saves while it closes: the server may go away under the running
// save, and neither its failure nor a save started after it is told.
#include "data/connection.h"
#include "data/db_worker.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

namespace corvane {

class StateSaveStore : public QObject {
    Q_OBJECT
public:
    // Where the worker takes its connection's parameters at each save; it
    // must outlive the saves made with it.
    void setConnections(ConnectionSource* connections) { connections_ = connections; }
    bool hasConnections() const { return connections_ != nullptr; }

    // A save runs or waits.
    bool busy() const { return running_ || pending_.has_value(); }

    // Lets the events run until no save runs or waits (the waiting one runs
    // too) or `timeoutMs` has passed; it gives up at once, like every
    // nested wait, once the waits are told to give up. True when nothing
    // runs any more.
    bool finishBeforeExit(int timeoutMs);

    // The closing program gives up on the saves: the waiting one is dropped,
    // the running one ends unheard, and nothing is asked any more.
    void abandon();

signals:
    // One save has ended: ok, or why not (the first failing statement, or
    // the connection that did not open).
    void saved(bool ok, const QString& error);

protected:
    // What one save runs on the worker's connection: true, or false with
    // *error.
    using Work = std::function<bool(QSqlDatabase db, QString* error)>;

    // `prefix` names the worker's connection.
    StateSaveStore(const QString& prefix, QObject* parent) : QObject(parent), worker_(prefix) {}

    // Runs `work` now, or after the running save in place of any waiting
    // one. Nothing without connections.
    void ask(Work work);

private:
    void start(Work work);
    void ended(bool ok, const QString& error);

    ConnectionSource* connections_ = nullptr;
    bool running_ = false;
    bool abandoned_ = false;
    std::optional<Work> pending_;
    // Last: it is stopped (and waited for) before the rest goes.
    DbWorker worker_;
};

}  // namespace corvane
