#pragma once
// The database links the threads of this process have open, each with its
// socket, so that a closing program whose bound has passed can cut them all
// at once: a statement waiting on a server that stopped answering (a
// stopped private server, a networked server that hangs) ends at once with
// a lost link, and the thread that waited ends instead of keeping the
// process alive. Every connection ConnectionFactory opens is listed while
// it is open; cutting shuts the socket down both ways and leaves closing
// it to the thread that owns the connection, as always.
#include <QSqlDatabase>
#include <QString>

namespace corvane {

class OpenLinks {
public:
    // Lists the open connection `name` (its socket is read from the
    // client library's handle; a connection without one is not listed).
    static void add(const QString& name, const QSqlDatabase& db);
    // Before connection `name` is closed.
    static void remove(const QString& name);

    // Cuts every listed link still open; the number cut. A socket that was
    // closed and whose number went to another file meanwhile is left alone
    // (each is known by its inode as well).
    static int cutAll();
};

}  // namespace corvane
