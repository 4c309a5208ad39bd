/*
 * Runs a PrivateDbServer that also listens on a TCP port, and gives it an account for clients. The
 * first start() prepares the folder, the port and the server object; later calls reuse them, so
 * data and port survive a stop(). Once the server runs, the account is made through runAsRoot(),
 * which goes over the server's socket and therefore needs a start() before it. m_userMade marks
 * the account as made and from then on also pins the port.
 */
#include "tests/support/networked_server.h"

#include "tests/support/free_port.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <csignal>

namespace corvane::test {
namespace {

// Quotes a value as an SQL string literal. Backslashes are doubled first, since the second
// replacement adds backslashes of its own that must stay single: 7'" becomes '7\'"'.
QString sqlText(const QString& value)
{
    QString out = value;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

}  // namespace

NetworkedServer::NetworkedServer() = default;

NetworkedServer::~NetworkedServer()
{
    // Ends the server while its folder still exists; the members go afterwards, m_server before
    // m_dir, whose destructor removes the folder.
    if (m_server)
        stop();
}

bool NetworkedServer::start(QString* error)
{
    // m_server is set last in this block, so a start() that failed on the folder or the port
    // begins again with a new folder.
    if (!m_server) {
        // The same folder pattern and owner file as the private test server,
        // so a folder left by a test program that died is cleaned up alike.
        m_dir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/cvt-XXXXXX"));
        QFile owner(m_dir->filePath(QStringLiteral("owner.pid")));
        if (!m_dir->isValid() || !owner.open(QIODevice::WriteOnly)
            || owner.write(QByteArray::number(QCoreApplication::applicationPid())) < 0) {
            if (error)
                *error = QStringLiteral("Cannot prepare a folder for the networked test server");
            return false;
        }
        // Closing flushes the process id to disk before the server is launched.
        owner.close();
        m_port = freeLoopbackPort();
        if (m_port <= 0) {
            if (error)
                *error = QStringLiteral("No free loopback port");
            return false;
        }
        m_server = std::make_unique<PrivateDbServer>(m_dir->filePath(QStringLiteral("data")));
        m_server->setTcpPort(m_port);
    }
    // Another server of a test program running alongside can still take the
    // port first: the first start then moves to another free port.
    QString why;
    bool started = m_server->start(&why);
    // Up to eight further launches, nine in all, and only while the error says the port was taken;
    // any other error ends the loop at once. After the account exists the port no longer moves,
    // because clients may already hold it from params().
    for (int retry = 0; !started && !m_userMade && portWasTaken(why) && retry < 8; ++retry) {
        const int port = freeLoopbackPort();
        if (port <= 0)
            break;
        m_port = port;
        m_server->setTcpPort(m_port);
        why.clear();
        started = m_server->start(&why);
    }
    if (!started) {
        if (error)
            *error = why;
        return false;
    }
    if (!m_userMade) {
        const QString who = sqlText(user()) + QStringLiteral("@'127.0.0.1'");
        // If the GRANT fails, m_userMade stays false and the next start() runs both statements
        // again; IF NOT EXISTS lets the first one pass then.
        if (!execAsRoot(QStringLiteral("CREATE USER IF NOT EXISTS %1 IDENTIFIED BY %2").arg(who, sqlText(password())), error)
            || !execAsRoot(QStringLiteral("GRANT ALL ON *.* TO %1").arg(who), error))
            return false;
        m_userMade = true;
    }
    return true;
}

bool NetworkedServer::stop(QString* error)
{
    if (!m_server)
        return true;
    // A process held by SIGSTOP cannot act on a shutdown request until it is continued.
    thaw();
    return m_server->stop(error);
}

bool NetworkedServer::freeze()
{
    const QList<qint64> pids = m_server ? m_server->serverPids() : QList<qint64>();
    // The stopped process keeps its sockets open, so clients wait instead of being refused. The
    // result says whether there was a process to signal.
    for (qint64 pid : pids)
        ::kill(pid_t(pid), SIGSTOP);
    return !pids.isEmpty();
}

bool NetworkedServer::thaw()
{
    const QList<qint64> pids = m_server ? m_server->serverPids() : QList<qint64>();
    // SIGCONT does nothing to a process that is already running, so calling this without a
    // freeze() is harmless.
    for (qint64 pid : pids)
        ::kill(pid_t(pid), SIGCONT);
    return !pids.isEmpty();
}

bool NetworkedServer::execAsRoot(const QString& sql, QString* error) const
{
    return runAsRoot(sql, error, nullptr);
}

QVariant NetworkedServer::valueAsRoot(const QString& sql) const
{
    QVariant value;
    // A statement that gives no row counts as failed here and yields an invalid value too.
    return runAsRoot(sql, nullptr, &value) ? value : QVariant();
}

qint64 NetworkedServer::closedByServer() const
{
    // The counter covers the whole server since it started, so a test compares two readings. An
    // unreadable value fails the conversion and gives -1, distinct from a true 0.
    const QVariant n = valueAsRoot(QStringLiteral(
        "SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS WHERE VARIABLE_NAME = 'ABORTED_CLIENTS'"));
    bool ok = false;
    const qint64 count = n.toLongLong(&ok);
    return ok ? count : -1;
}

bool NetworkedServer::runAsRoot(const QString& sql, QString* error, QVariant* first) const
{
    static int n = 0;
    // A fresh name per call, because addDatabase() replaces a connection that already has the
    // name.
    const QString name = QStringLiteral("networked_root_%1").arg(++n);
    bool ok = false;
    {
        // The inner block destroys the query and the database handle before removeDatabase(),
        // which requires that nothing uses the connection any more.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        PrivateDbServer::configureConnection(db, m_server->socketPath());
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(sql);
            if (!ok && error)
                *error = q.lastError().text();
            if (ok && first) {
                // With no row the result turns false, but *error is left as it was.
                ok = q.next();
                if (ok)
                    *first = q.value(0);
            }
        } else if (error) {
            *error = db.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

ConnectionParams NetworkedServer::params(const QString& database) const
{
    ConnectionParams p;
    p.privateServer = false;
    p.host = host();
    // Zero before the first start(), which may also change the port while retrying, so take the
    // parameters after it has succeeded.
    p.port = m_port;
    p.user = user();
    p.password = password();
    p.database = database;
    return p;
}

}  // namespace corvane::test
