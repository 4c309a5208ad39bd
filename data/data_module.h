#pragma once
// The data module: the three connections of the program and what hangs on
// them. "connection_emb" reaches the private server, "connection" a
// networked MySQL/MariaDB server (the one in use is chosen by
// useEmbeddedServer), "sconnection" the remote service database. It owns the
// SQL runner and the deletion of future-stamped messages, lists the program
// databases (FillBases) and keeps the local connection alive (every 180 s).
// Everything here runs on the main thread; workers open their own
// connections with localParams().
#include "data/base_list.h"
#include "data/bad_time_cleaner.h"
#include "data/connection.h"
#include "data/link_watch.h"
#include "data/log_sink.h"
#include "data/sql_runner.h"
#include "shell/database_connection.h"
#include "shell/hook_list.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace corvane {

struct Settings;

// The statement of DataModule::acknowledgeAlarms.
QString acknowledgeAlarmsStatement(const QString& table, double stamp, const QString& login);
struct Session;

// The state of the link to the data source that the intake and the lamps read.
struct LinkState {
    bool sourceConnected = false;
    bool linkFailed = false;
};

struct DataModuleHooks {
    // Whether a host answers (the ping before connecting); default: Reachability::ping.
    std::function<bool(const QString& host)> ping;

    template <class Visit>
    void forEachHook(Visit&& visit) const
    {
        using enum HookUse;
        visit("ping", bool(ping), HasDefault);
    }
};

class DataModule : public QObject, public DataConnections {
    Q_OBJECT
public:
    static constexpr int kKeepAliveMs = 180000;

    DataModule(Settings& settings, Session& session, QObject* parent = nullptr);
    ~DataModule() override;

    void setHooks(DataModuleHooks hooks) { m_hooks = std::move(hooks); }
    // The hooks, for wiring that adds one after setHooks.
    DataModuleHooks& hooks() { return m_hooks; }
    void setLogSink(LogSink sink) { m_log = std::move(sink); }
    // The socket of the private server (set once it runs).
    void setPrivateSocketPath(const QString& path) { m_socketPath = path; }
    const QString& privateSocketPath() const { return m_socketPath; }
    // Where FillBases keeps its cache (default appDir() + "cachebases.txt").
    void setBaseCachePath(const QString& path) { m_cachePath = path; }
    QString baseCachePath() const;

    static QString privateConnectionName() { return QStringLiteral("connection_emb"); }
    static QString serverConnectionName() { return QStringLiteral("connection"); }
    static QString remoteConnectionName() { return QStringLiteral("sconnection"); }

    // The local connection in use (by useEmbeddedServer), the main
    // connection of the program, and its parameters. A link the server has
    // dropped is opened anew before it is handed out (data/main_link.h).
    QSqlDatabase db() const;
    QSqlDatabase database() const override { return db(); }
    // After a statement failed for a lost link: reopenAfterLostLink.
    bool reopenIfLost(const QSqlError& failure) override;
    ConnectionParams localParams() const;
    // Workers of the runner and the cleaner connect with localParams();
    // once the program is closing, with every wait on the server bounded
    // (closingParams).
    ConnectionParams connection() override;
    // The close has begun: the saves it starts before it counts as closing
    // (the bookmark and route states) connect with the closing bounds too,
    // so that a connect to a server that stopped answering does not outlast
    // the close.
    void closeBegins() { m_closeBegun = true; }
    // The runner's reopening after a lost link: reopenMain with a log line.
    bool canReopenMain() const override { return true; }
    bool reopenAfterLostLink(QString* error) override;
    bool isConnected() const;

    // Closes both local connections and opens the one in use from the
    // settings. False with *error when it does not open; *databaseMissing is
    // set when the server answered but has no database of that name.
    bool openLocal(QString* error = nullptr, bool* databaseMissing = nullptr);

    // Connects the local connection in use and opens bookmarks, laidroutes,
    // gps_objects, params, granted and races in this order; false at the
    // first failure. When that table is held by another workstation (the
    // statement gave up waiting for its lock), *busyTable gets its name.
    bool connect_to_base(QString* busyTable = nullptr);
    // Closes "connection", then "connection_emb".
    void disconnect_base();

    // Whether the remote database answers: a connection with the remote
    // database settings ("sconnection"), after a ping when
    // pingBeforeConnect is set, opened and closed again on a worker while
    // the window stays alive (the connect and read bounds of
    // ConnectionParams::remote). Failure: link.linkFailed; outside
    // automatic tracking also the message and the released controls. Once
    // the program's end gives the waits up it returns at once.
    void connect_remote(LinkState& link, bool autoTracking);
    void disconnect_remote();
    QSqlDatabase remoteDb() const;

    // Lists the program databases of the server in use and rewrites the
    // cache file; emits basesListed. When the server cannot be reached: the
    // warning, noDatabase and closing set, and the shutdown.
    QStringList FillBases();

    // One keep-alive pass: a row of every table of the current database.
    void keepAliveTick();
    QTimer& keepAliveTimer() { return m_keepAlive; }

    // Closes and opens the main connection anew with the program's session
    // (after a lost link). False with *error.
    bool reopenMain(QString* error);

    // The watch over the local server's link, started with every openLocal.
    LinkWatch& linkWatch() { return m_linkWatch; }
    void setLinkWatchIntervalMs(int ms) { m_linkWatchMs = ms; }

    SqlRunner& runner() { return m_runner; }
    BadTimeCleaner& badTimeCleaner() { return m_badTime; }
    // refresh_bads with the data source of the settings.
    void refresh_bads(const QVector<qint32>& objectIds);
    // Acknowledges every unacknowledged alarm of `table` (gps_coords or an
    // object's sgps_coords<id>) as `login`, stamped with the stored time
    // `stamp` (a day count). Runs on a worker while the main thread keeps
    // processing events; a failure is dropped.
    void acknowledgeAlarms(const QString& table, double stamp, const QString& login);

signals:
    void basesListed(const QStringList& bases);
    // The message balloon: an error and a warning with OK.
    void errorToShow(const QString& title, const QString& text);
    void warningToShow(const QString& title, const QString& text);
    // The orderly shutdown of the program is due.
    void shutdownNeeded();
    // A failed remote connection outside automatic tracking: release the
    // tracking button and enable the selection controls again.
    void trackingControlsReleased();
    // The remote database answered (the link animation is stopped).
    void remoteConnected();
    // The local database server stopped answering at `at` (UTC), and the
    // reason; it answers again since `at`, lost since `lostAt`, and the
    // main connection was reopened (`reopened`) or not (`why`).
    void linkLost(const QDateTime& at, const QString& why);
    void linkRestored(const QDateTime& at, const QDateTime& lostAt, bool reopened, const QString& why);

private:
    void keepAliveNext(QStringList tables);
    // db()'s reopening of a link the server dropped while it lay unused.
    void reopenDropped(QSqlDatabase& connection) const;
    void onLinkLost(const QDateTime& at, const QString& why);
    void onLinkRestored(const QDateTime& at, const QDateTime& lostAt);

    Settings& m_settings;
    Session& m_session;
    DataModuleHooks m_hooks;
    LogSink m_log;
    QString m_socketPath;
    QString m_cachePath;
    SqlRunner m_runner;
    BadTimeCleaner m_badTime;
    QTimer m_keepAlive;
    bool m_keepAliveRunning = false;
    bool m_closeBegun = false;
    LinkWatch m_linkWatch;
    int m_linkWatchMs = LinkWatch::kDefaultIntervalMs;
    // When db()'s last reopening failed; valid while the connection waits
    // to be reopened (not after a close on purpose).
    mutable QElapsedTimer m_reopenFailed;
};

}  // namespace corvane
