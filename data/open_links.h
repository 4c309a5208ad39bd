#pragma once
// The database links the threads of this process have open, each with its
// socket, so that a thread that must not wait for another (the close, a
// worker's owner at its end) can cut them: a statement waiting on a server
// that stopped answering (a stopped private server, a networked or remote
// server that hangs) ends at once with a lost link, and the thread that
// waited goes on to its end instead of keeping the process alive. Every
// connection ConnectionFactory opens is listed while it is open; cutting
// shuts the socket down both ways and leaves closing it to the thread that
// owns the connection, as always.
//
// A socket is touched only under the registry's lock and only when its
// number still names the socket that was listed (the client library closes
// its socket when it meets a lost link, and the number may go to another
// file before the owner closes the connection): each is known by its device
// and inode as well.
#include <QSqlDatabase>
#include <QString>

namespace corvane {

class OpenLinks {
public:
    // Lists the open connection `name` (its socket is read from the
    // client library's handle; a connection without one is not listed).
    // A connection whose cut was asked before it was listed is cut at once.
    static void add(const QString& name, const QSqlDatabase& db);
    // Before connection `name` is closed (or once its opening failed):
    // it is no longer listed, and a cut asked for it is forgotten.
    static void remove(const QString& name);

    // Cuts connection `name`: now when it is listed, else the moment it is
    // listed (a connection still being opened when the cut comes), until it
    // is removed. True when a link was cut now.
    static bool cut(const QString& name);

    // Cuts every listed link still open; the number cut.
    static int cutAll();

    // Whether connection `name` has been cut since it was listed: its end
    // of the link is shut, which must not be taken for the server closing
    // an idle connection and opened anew.
    static bool wasCut(const QString& name);
};

}  // namespace corvane
