/*
 * Turns settings into connection parameters, applies them to Qt's named QMYSQL connections and
 * follows each successful open with the session statement. Parameters go from local() or remote()
 * through configureConnection into openThreadConnection, on which ScopedConnection builds;
 * ClonedConnection copies an existing connection instead. Links opened through the factory are
 * listed in OpenLinks under their name and leave that list before they are closed. Qt's registry
 * of connections is global, so the handles to a name must be gone before it is removed.
 */
#include "data/connection.h"

#include "data/main_link.h"
#include "data/open_links.h"
#include "platform/private_db_server.h"
#include "shell/settings.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <atomic>

namespace corvane {

namespace {
// Atomic because workers draw names concurrently; a repeated name would replace the connection
// that already holds it in Qt's registry.
std::atomic<quint64> g_connectionCounter{0};
}

ConnectionParams ConnectionParams::local(const Settings& settings, const QString& privateSocketPath)
{
    ConnectionParams p;
    p.privateServer = settings.useEmbeddedServer;
    p.database = settings.dbName;
    if (p.privateServer) {
        p.socketPath = privateSocketPath;
        p.host = QStringLiteral("localhost");
        p.user = QStringLiteral("root");
        p.password.clear();
    } else {
        p.host = settings.dbHost;
        // Falls back without telling the caller: 0, -1 or 70000 become 3306, while 3307 is kept.
        p.port = settings.dbPort > 0 && settings.dbPort <= 65535 ? settings.dbPort : 3306;
        p.user = settings.dbUser;
        p.password = settings.dbPassword;
    }
    return p;
}

ConnectionParams ConnectionParams::remote(const Settings& settings, bool* portOk)
{
    ConnectionParams p;
    p.privateServer = false;
    p.host = settings.remoteDbHost;
    p.user = settings.remoteDbUser;
    p.password = settings.remoteDbPassword;
    p.database = settings.remoteDbName;
    p.limitReads = true;
    p.readTimeoutSeconds = kRemoteReadSeconds;
    bool ok = false;
    const int port = settings.remoteDbPort.trimmed().toInt(&ok);
    // Parsing alone is not enough: " 3307 " is accepted after trimming, but "70000" parses and is
    // still refused, so it gives port 3306 with *portOk false, as an empty field does.
    ok = ok && port > 0 && port <= 65535;
    p.port = ok ? port : 3306;
    if (portOk)
        *portOk = ok;
    return p;
}

QString clientHostFor(const QString& host, int port)
{
    if (port != 3306 && host.trimmed().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("127.0.0.1");
    return host;
}

QString connectOptionsFor(const ConnectionParams& params)
{
    QString options = QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_WRITE_TIMEOUT=%2")
                          .arg(params.connectTimeoutSeconds)
                          .arg(params.writeTimeoutSeconds);
    // Without limitReads no read option is written at all. A limit of 0 or less is raised to one
    // second.
    if (params.limitReads)
        options += QStringLiteral(";MYSQL_OPT_READ_TIMEOUT=%1").arg(qMax(1, params.readTimeoutSeconds));
    if (params.privateServer)
        options = PrivateDbServer::connectOptions(params.socketPath) + QLatin1Char(';') + options;
    return options;
}

void configureConnection(QSqlDatabase& db, const ConnectionParams& params)
{
    if (params.privateServer) {
        PrivateDbServer::configureConnection(db, params.socketPath);
    } else {
        db.setHostName(clientHostFor(params.host, params.port));
        db.setPort(params.port);
    }
    db.setUserName(params.user);
    db.setPassword(params.password);
    // Qt reads the options when the connection opens, so calling this on an open one changes
    // nothing until it is opened again.
    db.setConnectOptions(connectOptionsFor(params));
    db.setDatabaseName(params.database);
}

bool isLostLinkError(const QString& nativeCode)
{
    // CR_SERVER_GONE_ERROR, CR_SERVER_LOST, CR_SERVER_LOST_EXTENDED,
    // ER_CONNECTION_KILLED, and the server's idle disconnect.
    static const QStringList codes{QStringLiteral("2006"), QStringLiteral("2013"), QStringLiteral("2055"),
                                   QStringLiteral("1927"), QStringLiteral("4031")};
    // An error without a native code gives an empty string, which matches none of these and so
    // does not count as a lost link.
    return codes.contains(nativeCode.trimmed());
}

bool repeatsSafely(const QString& sql)
{
    // The first word ends at a space: "select * from t" gives SELECT. A statement starting with
    // "(SELECT" or WITH is not recognised and counts as not repeatable, which costs a retry but
    // repeats no write.
    const QString head = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    return head == QLatin1String("SELECT") || head == QLatin1String("SHOW") || head == QLatin1String("DESCRIBE")
           || head == QLatin1String("EXPLAIN");
}

bool prepareSession(QSqlDatabase& db, QString* error, const QString& more)
{
    // One statement, one round trip to the server for every connection made.
    QString sql = QStringLiteral("SET SESSION sql_mode='NO_ENGINE_SUBSTITUTION', SESSION time_zone='+00:00'");
    // `more` goes in as it stands, so it must already be valid SQL: "wait_timeout=60" ends the
    // statement with ", SESSION wait_timeout=60".
    if (!more.isEmpty())
        sql += QStringLiteral(", SESSION ") + more;
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(sql, q.lastError().text());
        return false;
    }
    return true;
}

QSqlDatabase ConnectionFactory::openThreadConnection(const QString& name, QString* error) const
{
    QString why;
    bool ok = false;
    {
        // This handle is confined to the inner block, because removeDatabase below must not run
        // while a QSqlDatabase still refers to the name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        configureConnection(db, m_params);
        if (!db.open()) {
            why = db.lastError().text();
        } else {
            // Listed before its first statement: a server that stops
            // answering now can be cut already.
            OpenLinks::add(name, db);
            ok = prepareSession(db, &why);
        }
        if (!ok) {
            OpenLinks::remove(name);
            db.close();
        }
    }
    if (!ok) {
        QSqlDatabase::removeDatabase(name);
        if (error)
            *error = why.isEmpty() ? QStringLiteral("Cannot connect to the database server") : why;
        return QSqlDatabase();
    }
    // With false Qt returns the connection as it is instead of opening it when closed.
    return QSqlDatabase::database(name, false);
}

void ConnectionFactory::closeThreadConnection(const QString& name)
{
    OpenLinks::remove(name);
    // Lets callers pass names that were not registered, as DataModule's destructor may do.
    if (!QSqlDatabase::contains(name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QString ConnectionFactory::uniqueName(const QString& prefix)
{
    // One counter serves all prefixes; the first name drawn ends in _1.
    return prefix + QLatin1Char('_') + QString::number(++g_connectionCounter);
}

ScopedConnection::ScopedConnection(const ConnectionParams& params, const QString& prefix)
    : m_name(ConnectionFactory::uniqueName(prefix))
{
    // A valid handle is enough as a test: the factory returns one only after both the open and the
    // session statement succeeded.
    m_open = ConnectionFactory(params).openThreadConnection(m_name, &m_error).isValid();
}

ScopedConnection::ScopedConnection(const ConnectionParams& params, Named exact) : m_name(std::move(exact.name))
{
    m_open = ConnectionFactory(params).openThreadConnection(m_name, &m_error).isValid();
}

ScopedConnection::~ScopedConnection()
{
    // After a failed open the factory has already removed the name.
    if (m_open)
        ConnectionFactory::closeThreadConnection(m_name);
}

QSqlDatabase ScopedConnection::db()
{
    if (!m_open)
        return QSqlDatabase();
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!mainLinkDropped(db) || OpenLinks::wasCut(m_name))
        return db;
    // The old link's entry goes before the new link is listed. m_open stays true even if the
    // reopening fails, so the destructor still removes the name.
    OpenLinks::remove(m_name);
    db.close();
    if (!db.open()) {
        m_error = db.lastError().text();
        return db;
    }
    OpenLinks::add(m_name, db);
    if (!prepareSession(db, &m_error)) {
        OpenLinks::remove(m_name);
        db.close();
    }
    return db;
}

ClonedConnection::ClonedConnection(const QSqlDatabase& db)
    : m_name(ConnectionFactory::uniqueName(db.connectionName() + QStringLiteral("_again")))
{
    open(QSqlDatabase::cloneDatabase(db, m_name));
}

ClonedConnection::ClonedConnection(const QString& connectionName)
    : m_name(ConnectionFactory::uniqueName(connectionName + QStringLiteral("_again")))
{
    open(QSqlDatabase::cloneDatabase(connectionName, m_name));
}

void ClonedConnection::open(QSqlDatabase again)
{
    if (!again.open())
        m_error = again.lastError().text();
    else
        m_open = prepareSession(again, &m_error);
}

ClonedConnection::~ClonedConnection()
{
    // Unconditional, unlike ScopedConnection: cloneDatabase registers the name even if the open or
    // the session statement then fails.
    ConnectionFactory::closeThreadConnection(m_name);
}

QSqlDatabase ClonedConnection::db() const
{
    return m_open ? QSqlDatabase::database(m_name, false) : QSqlDatabase();
}

}  // namespace corvane
