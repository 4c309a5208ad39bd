#pragma once
// The named texts of the box every remote mode shows when the remote
// database cannot be reached ("Невозможно подключиться к удаленной базе
// данных..."), and the call that shows it for an operation on that database.
#include "data/connection.h"

#include <QSqlDatabase>
#include <QString>

namespace corvane {

inline constexpr int kRemoteTitle = 4, kRemoteUnreachable = 5;

// The reason a download gives when the remote database did not answer a
// read within its bound (ConnectionParams::readTimeoutSeconds), and the
// main window's text that translates it.
inline constexpr char kRemoteSilentText[] = "удалённый сервер не отвечает";
inline constexpr char kRemoteSilentKey[] = "statusLog.remoteSilent";

// Runs `work(db)` on a connection of the calling (worker) thread to the
// remote database, named from `prefix`, and returns its outcome; when the
// connection does not open, the outcome is the box above with the reason in
// `why`. The connection is closed before the call returns.
template <class Outcome, class Work>
Outcome onRemoteDatabase(const ConnectionParams& remote, const QString& prefix, Work work)
{
    ScopedConnection connection(remote, prefix);
    if (!connection.isOpen()) {
        Outcome o;
        o.title = kRemoteTitle;
        o.text = kRemoteUnreachable;
        o.why = connection.error();
        return o;
    }
    QSqlDatabase db = connection.db();
    return work(db);
}

}  // namespace corvane
