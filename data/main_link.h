#pragma once
// The main connection: the one the main thread runs its statements on.
// Every statement of the main thread takes it from the data module's db()
// (DatabaseConnection::database()) at the moment of use, and that is the one
// path that keeps it usable:
//
// - A dropped link is reopened before the statement is sent. The server
//   drops a connection that lies unused (its wait_timeout, overnight at a
//   dispatcher's desk), or kills it (KILL CONNECTION, a restarted server);
//   db() sees from the connection's socket that the server has closed it
//   and opens it anew with the program's session, once per call, before it
//   hands it out. Nothing was sent on the dead link, so nothing is repeated.
// - A link lost while a statement runs leaves that statement with an
//   unknown outcome: the server may have done all of it, part of it or
//   nothing. The caller asks reopenIfLost(failure) of its connection source
//   once; the connection is opened anew, and the caller repeats the
//   statement only when repeating it cannot do anything twice: a read, or a
//   write of absolute values (the settings rows, an object's state blob).
//   Any other statement is not repeated; its outcome is reported as
//   unknown, as the maintenance statements report theirs.
// - A statement waits at most kMainLockWaitSeconds for a table another
//   connection holds (LOCK TABLES of another workstation or of a maintenance
//   job, a long write on a MyISAM table): the session's lock_wait_timeout.
//   It then fails before it has done anything (the server's error 1205) and
//   the user is told lockedTableText() (shell/database_connection.h): the
//   window waits at most that long behind a lock, never until it goes. Work
//   that may wait longer runs on a worker's own connection, whose statements
//   wait as long as they need, unless the work is one the window may leave
//   behind when the program closes (a table export or import), whose
//   session takes the same bound (limitLockWait).
//
// While the link watch reports the server gone, db() does not try to reopen
// (the watch reopens once the server answers again), and after a failed try
// it waits kReopenPauseMs before it tries again, so a server that is down
// does not hold the window in connection attempts.
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

namespace corvane {

// How long a statement on the main connection waits for a table lock held
// elsewhere (the smallest wait the server's setting allows above none).
inline constexpr int kMainLockWaitSeconds = 1;
// The pause after a failed reopening before db() tries again.
inline constexpr int kReopenPauseMs = 10000;

// The program's session (prepareSession) plus the lock wait bound of the
// main connection. False with *error.
bool prepareMainSession(QSqlDatabase& db, QString* error = nullptr);

// The lock wait bound of the main connection alone, for a worker's session
// whose work must not wait behind a held table either. False with *error
// (the statement and the server's reason) and *failure (the server's error,
// to tell a lost link).
bool limitLockWait(QSqlDatabase& db, QString* error = nullptr, QSqlError* failure = nullptr);

// True when `db` is open but the server has closed its end of the link
// (seen on the socket, without a round trip). A connection closed on
// purpose, or one that is not a MariaDB/MySQL connection, is not dropped.
bool mainLinkDropped(const QSqlDatabase& db);

// Closes `db` and opens it again with the main session. False with *error.
bool reopenMainLink(QSqlDatabase& db, QString* error);

}  // namespace corvane
