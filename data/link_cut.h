#pragma once
// The connections of a worker that another thread may cut. A worker that
// reads from another machine holds each such connection here while it is
// open; the thread that must not wait for it (the shutdown) calls cut(),
// which shuts the connections' sockets down both ways: a read waiting on a
// server that does not answer ends at once with a lost link, whatever the
// server does, and the worker goes on to its end. A connection held after
// the cut is cut at once.
//
// The socket is only touched under the lock, while it is held, and only when
// its number still names the socket that was held (the client library
// closes its socket when it meets a lost link, and the number may be given
// to another file before the worker lets the connection go).
#include <QMutex>
#include <QSqlDatabase>
#include <QString>

#include <map>

namespace corvane {

class LinkCut {
public:
    // Worker thread: `db` (open) may be cut for the lifetime of this object,
    // which ends before the connection is closed. With no LinkCut it does
    // nothing.
    class Hold {
    public:
        Hold(LinkCut* cut, const QSqlDatabase& db);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        LinkCut* cut_;
        QString name_;
    };

    // Any thread: cuts every connection held now and every one held later.
    void cut();
    bool isCut() const;

private:
    struct Socket {
        int fd = -1;
        unsigned long long device = 0, inode = 0;  // what fd named when it was held
    };
    void hold(const QString& name, int fd);
    void release(const QString& name);
    static void shut(const Socket& s);

    mutable QMutex mutex_;
    std::map<QString, Socket> sockets_;  // by connection name
    bool cut_ = false;
};

// The client socket of an open MariaDB/MySQL connection; -1 when there is
// none.
int clientSocket(const QSqlDatabase& db);

}  // namespace corvane
