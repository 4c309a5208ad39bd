#pragma once
// The private database server: a mariadbd of our own, with its data folder
// under the data root, reached only through its Unix socket. The program
// starts it itself (initialising the data folder on first use), reuses one
// that already answers on the socket, and shuts it down when it ends.
#include <QDeadlineTimer>
#include <QList>
#include <QString>

class QSqlDatabase;

namespace corvane {

class PrivateDbServer {
public:
    // dataDir: the server's data folder (the program passes
    // appDir() + "mysql/data"); it is created when missing.
    explicit PrivateDbServer(QString dataDir);

    // Initialises the data folder when it holds no system tables yet, then
    // starts the server (it outlives this object, not this process) and
    // waits until it answers. A server of this data folder whose launching
    // process still runs, or one that answers on the socket, is reused
    // instead of starting another; one left by a process that has ended (a
    // crash, a kill) is shut down cleanly first and replaced. *launched (when
    // given) tells whether this call launched the server itself.
    bool start(QString* error = nullptr, bool* launched = nullptr);

    // Sends SHUTDOWN and waits until the server process is gone. True when no
    // server of this data folder is left (also when none was running).
    bool stop(QString* error = nullptr);
    // As stop(), ended by `deadline`: a server still there then (one that
    // hangs takes neither SHUTDOWN nor SIGTERM) is killed (SIGKILL), and
    // *killed says so; the call waits a moment more for it to go. A server
    // that does not greet at all is killed a second after its SIGTERM when
    // the deadline is later.
    bool stopWithin(QDeadlineTimer deadline, QString* error = nullptr, bool* killed = nullptr);

    // A server that this process launched and has not stopped is ended with
    // SIGTERM (mariadbd's own clean shutdown) when the process leaves through
    // exit() without its orderly shutdown, for instance when Qt ends the
    // program because its X server went away. On a crash or SIGKILL the
    // kernel sends it SIGTERM (it is a child that asked to be told of its
    // parent's death), and the next start replaces one still ending.

    // The pids of the servers this process launched and has not seen stop.
    static QList<qint64> launchedPids();
    // What the exit hook does, callable directly: ends every launched server
    // still running and waits up to `timeoutMs` for each. True when none is
    // left.
    static bool stopLaunchedServers(int timeoutMs);

    // True when a MariaDB server greets a client on socketPath(). The probe
    // hangs up before logging in, which the server notes in its error log as
    // an aborted connection.
    bool isAnswering() const;

    QString socketPath() const { return m_socketPath; }
    QString dataDir() const { return m_dataDir; }
    QString pidFilePath() const;
    QString errorLogPath() const;
    // The server's own temporary folder beside its data folder: internal
    // temporary tables never meet those of another server in /tmp.
    QString tmpDirPath() const;
    // The launching process of the server ("<pid> <start ticks>"), beside
    // the data folder.
    QString ownerFilePath() const;

    // The pids of the mariadbd processes running on this data folder (found by
    // their --datadir argument and by the pid file).
    QList<qint64> serverPids() const;

    // Listen on 127.0.0.1:port as well as on the socket (default 0: the
    // socket only). Used to stand in for a networked server.
    void setTcpPort(int port) { m_tcpPort = port; }
    int tcpPort() const { return m_tcpPort; }

    // How long start() waits for the server to answer (default 30 s).
    void setStartTimeoutMs(int ms) { m_startTimeoutMs = ms; }

    // Sets a QMYSQL connection up for the server on `socketPath`: user "root",
    // empty password, UNIX_SOCKET option. The database name is left alone.
    static void configureConnection(QSqlDatabase& db, const QString& socketPath);
    // The QMYSQL connect options for `socketPath` ("UNIX_SOCKET=...").
    static QString connectOptions(const QString& socketPath);

    // The socket path used for `dataDir`: "mysql.sock" next to the data folder,
    // or /tmp/corvane-<uid>-<hash8>.sock when that path would not fit into a
    // Unix socket address (107 bytes).
    static QString socketPathFor(const QString& dataDir);

    // Where the programs are found: $CORVANE_MARIADBD, PATH, /usr/sbin.
    static QString serverProgram();
    // mariadb-install-db from PATH, /usr/bin or /usr/sbin.
    static QString installProgram();

    // True when a MariaDB server greets a client on `socketPath` within
    // `timeoutMs` (reads the server's first packet).
    static bool answers(const QString& socketPath, int timeoutMs = 1000);

    // Longest path that fits into sockaddr_un::sun_path with its terminating zero.
    static constexpr int kMaxSocketPathBytes = 107;

private:
    // Creates tmpDirPath(); false with *error when it cannot.
    bool makeTmpDir(QString* error) const;
    bool isInitialised() const;
    bool initialise(QString* error);
    void removeAbandonedInitFolders() const;
    bool waitUntilAnswering(qint64 startedPid, qint64 logOffset, QString* error);
    bool sendShutdown(QString* error) const;
    bool stopBy(QDeadlineTimer deadline, bool kill, QString* error, bool* killed);
    void writeOwner() const;
    // True while the process that launched the running server still runs.
    bool ownerIsAlive() const;
    QString errorLogTail(qint64 fromOffset) const;

    QString m_dataDir;
    QString m_socketPath;
    int m_startTimeoutMs = 30000;
    int m_tcpPort = 0;
};

}  // namespace corvane
