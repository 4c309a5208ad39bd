#pragma once
// The connections of the program. Every thread opens its own named QMYSQL
// connection with the parameters of the main connection, sets the session up
// (lenient sql_mode, UTC) and removes it again when done; a connection is
// never used from two threads. Workers copy a ConnectionParams value on the
// main thread before they start.
#include "shell/database_connection.h"

#include <QSqlDatabase>
#include <QString>

#include <utility>

namespace corvane {

struct Settings;

// The default silence after which the link watch reports a hung server.
inline constexpr int kDefaultHangSeconds = 5;
// The longest a read from the remote database (data-source modes 0 and 4:
// the downloads, the account and directory operations on it) waits for the
// server: a remote that stops answering ends the statement with a lost
// link after this long instead of holding its worker for as long as it
// hangs. Long enough for a count over a large message table.
inline constexpr int kRemoteReadSeconds = 30;

struct ConnectionParams {
    // True: the private server over its Unix socket (the program logs in as
    // root with an empty password). False: a networked MySQL/MariaDB server
    // by host and port.
    bool privateServer = true;
    QString socketPath;
    QString host = QStringLiteral("localhost");
    int port = 3306;
    QString user = QStringLiteral("root");
    QString password;
    QString database;  // empty: no default database
    int connectTimeoutSeconds = 10;
    // How long the server may stay silent before it counts as hung. The
    // link watch waits with this limit, on a probe connection of its own,
    // and so does every connection to the remote database (limitReads set,
    // kRemoteReadSeconds). The statements on the program's own database wait
    // for their answer without a limit: an archive, a repair or a report
    // runs to its end however long the server works on it. A server that
    // went away ends a statement at once with a lost link; a hung one is
    // reported by the link watch while the statement waits for it to come
    // back.
    int readTimeoutSeconds = kDefaultHangSeconds;
    // A server that reads nothing of a statement being sent is not working
    // on it: the send gives up after this long.
    int writeTimeoutSeconds = 30;
    // Reads give up after readTimeoutSeconds (the link watch's probe, the
    // remote database).
    bool limitReads = false;

    // The local database of the settings: the private server when
    // useEmbeddedServer is set, else dbHost/dbPort/dbUser/dbPassword.
    static ConnectionParams local(const Settings& settings, const QString& privateSocketPath);
    // The remote service database (remoteDbHost ... remoteDbName), its reads
    // limited to kRemoteReadSeconds. *portOk is false when remoteDbPort is
    // not a number (the port is then 3306).
    static ConnectionParams remote(const Settings& settings, bool* portOk = nullptr);
};

// Where a worker takes its connection's parameters when it starts (the
// settings may change between two starts).
class ConnectionSource {
public:
    virtual ~ConnectionSource() = default;
    virtual ConnectionParams connection() = 0;
};

// The same parameters every time (tests, benchmarks).
class FixedConnection final : public ConnectionSource {
public:
    explicit FixedConnection(ConnectionParams params) : params_(std::move(params)) {}
    ConnectionParams connection() override { return params_; }

private:
    ConnectionParams params_;
};

// Where the data work gets its connections: the main connection of the main
// thread (database()), the parameters a worker copies when it starts
// (connection(), as every worker source gives them), and the reopening of
// the main connection after a lost link. The data module is the program's
// source; tests give their private server's.
class DataConnections : public DatabaseConnection, public ConnectionSource {
public:
    // Whether reopenAfterLostLink can be asked at all; a source that cannot
    // reopen leaves the failed statement's error as it is.
    virtual bool canReopenMain() const { return false; }
    // Opens the main connection anew after a lost link; false with *error.
    virtual bool reopenAfterLostLink(QString* /*error*/) { return false; }
};

// Puts `params` into a QMYSQL connection that is not open yet.
void configureConnection(QSqlDatabase& db, const ConnectionParams& params);

// The host the client library is given for a networked server. "localhost"
// means the client's default Unix socket to the library, which ignores the
// port; with a port other than 3306 the user means TCP on this machine, so
// that case becomes 127.0.0.1.
QString clientHostFor(const QString& host, int port);
// The QMYSQL connect options of `params` (time-outs, and the private server's
// socket).
QString connectOptionsFor(const ConnectionParams& params);

// True for the client errors of a link that is gone (server gone away, lost
// during a query, no longer reachable): the connection must be opened anew.
// A statement that met one has an unknown outcome: the server may have done
// all of it, part of it or nothing.
bool isLostLinkError(const QString& nativeCode);
// True for statements that only read (SELECT, SHOW, DESCRIBE, EXPLAIN): after
// a lost link they may run again without doing anything twice.
bool repeatsSafely(const QString& sql);

// The session every connection of the program runs with: sql_mode
// NO_ENGINE_SUBSTITUTION and time_zone '+00:00', plus `more` (further
// "name=value" session assignments) in the same statement.
bool prepareSession(QSqlDatabase& db, QString* error = nullptr, const QString& more = QString());

// Opens connections with one set of parameters.
class ConnectionFactory {
public:
    ConnectionFactory() = default;
    explicit ConnectionFactory(ConnectionParams params) : m_params(std::move(params)) {}

    const ConnectionParams& params() const { return m_params; }
    void setParams(const ConnectionParams& params) { m_params = params; }

    // Adds connection `name` in the calling thread, opens it and prepares the
    // session. On failure the connection is removed again, an invalid
    // QSqlDatabase is returned and *error says why.
    QSqlDatabase openThreadConnection(const QString& name, QString* error = nullptr) const;

    // Closes and removes connection `name`; every QSqlQuery on it must be gone.
    static void closeThreadConnection(const QString& name);

    // "<prefix>_<n>": a connection name no other caller gets.
    static QString uniqueName(const QString& prefix);

private:
    ConnectionParams m_params;
};

// A connection of the calling thread for the lifetime of this object.
//
// db() is the path to it for every statement: a link the server has closed
// meanwhile (its wait_timeout ran out while a question waited for the user,
// a killed connection) is opened anew with the program's session before it
// is handed out, quietly, as the main connection is; session settings a
// caller added after opening are not set again. A link this process cut
// (the close) stays cut. Take db() again after anything that may wait.
class ScopedConnection {
public:
    ScopedConnection(const ConnectionParams& params, const QString& prefix);
    // A connection named exactly `name` (made with uniqueName by another
    // thread, which may cut it by that name, data/open_links.h).
    struct Named {
        QString name;
    };
    ScopedConnection(const ConnectionParams& params, Named exact);
    ~ScopedConnection();
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;

    bool isOpen() const { return m_open; }
    // The connection (invalid when it never opened); when it could not be
    // opened again, closed, with error() saying why.
    QSqlDatabase db();
    const QString& error() const { return m_error; }
    const QString& name() const { return m_name; }

private:
    QString m_name;
    QString m_error;
    bool m_open = false;
};

// A new connection of the calling thread with the parameters of `db`
// (QSqlDatabase::cloneDatabase), session prepared, for the lifetime of this
// object. After a statement lost its link, what it did is looked at on one.
// By name it may be made on any thread (a worker's copy of a connection of
// the main thread).
class ClonedConnection {
public:
    explicit ClonedConnection(const QSqlDatabase& db);
    explicit ClonedConnection(const QString& connectionName);
    ~ClonedConnection();
    ClonedConnection(const ClonedConnection&) = delete;
    ClonedConnection& operator=(const ClonedConnection&) = delete;

    bool isOpen() const { return m_open; }
    QSqlDatabase db() const;
    const QString& error() const { return m_error; }

private:
    void open(QSqlDatabase again);

    QString m_name;
    QString m_error;
    bool m_open = false;
};

}  // namespace corvane
