/*
 * Keeps the program's main database connection open and usable, and checks whether the remote one
 * can be reached. openLocal configures the main connection and starts the link watch; statements
 * then get it through db(), which on the main thread reopens a link dropped while idle. A
 * statement that failed goes through reopenIfLost, and an outage seen by the watch ends in
 * onLinkRestored, both by way of reopenMain. These paths share m_reopenFailed, which is valid only
 * after a quiet reopening failed and is cleared by a successful opening or a deliberate close.
 */
#include "data/data_module.h"

#include "data/closing_links.h"
#include "data/main_link.h"
#include "data/sql_names.h"
#include "platform/appdir.h"
#include "platform/reachability.h"
#include "platform/worker_call.h"
#include "shell/daycount.h"
#include "shell/session.h"
#include "shell/settings.h"
#include "shell/strings.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>


namespace corvane {

namespace {

// restr4 / restr5
const char16_t kRemoteTitle[] = u"ВНИМАНИЕ!";
const char16_t kRemoteText[] = u"Невозможно подключиться к удаленной базе данных. Проверьте настройки подключения к базе!";
// restr169 / restr170
const char16_t kServerTitle[] = u"ВНИМАНИЕ!";
const char16_t kServerText[] = u"Невозможно подключиться к серверу БД. Проверьте настройки сервера MySQL!";

// Registers the name once and reuses it afterwards, since a second addDatabase with the same name
// would replace the connection and invalidate handles still held elsewhere.
QSqlDatabase connectionNamed(const QString& name)
{
    if (!QSqlDatabase::contains(name))
        QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
    return QSqlDatabase::database(name, false);
}


}  // namespace

DataModule::DataModule(Settings& settings, Session& session, QObject* parent)
    : QObject(parent),
      m_settings(settings),
      m_session(session),
      m_badTime(*this)
{
    m_runner.setConnections(this);
    m_keepAlive.setInterval(kKeepAliveMs);
    connect(&m_keepAlive, &QTimer::timeout, this, &DataModule::keepAliveTick);
    // May run before there is a connection: a tick does nothing until isConnected() holds.
    m_keepAlive.start();
    connect(&m_linkWatch, &LinkWatch::lost, this, &DataModule::onLinkLost);
    connect(&m_linkWatch, &LinkWatch::restored, this, &DataModule::onLinkRestored);
}

DataModule::~DataModule()
{
    // The timer and the watch stop first, so that neither starts work on connections that are
    // about to be removed.
    m_keepAlive.stop();
    m_linkWatch.stop();
    for (const QString& name : {serverConnectionName(), privateConnectionName(), remoteConnectionName()})
        ConnectionFactory::closeThreadConnection(name);
}

QString DataModule::baseCachePath() const
{
    return m_cachePath.isEmpty() ? appDir() + QStringLiteral("cachebases.txt") : m_cachePath;
}

QSqlDatabase DataModule::db() const
{
    const QString name = m_settings.useEmbeddedServer ? privateConnectionName() : serverConnectionName();
    if (!QSqlDatabase::contains(name))
        return QSqlDatabase();
    QSqlDatabase connection = QSqlDatabase::database(name, false);
    // Qt allows a connection to be used only from its own thread, so neither the drop check nor a
    // reopening may run for a caller on another one.
    if (QThread::currentThread() != thread())
        return connection;
    // After a reopening that failed the connection is closed: it is tried
    // again after the pause.
    if (m_reopenFailed.isValid() ? !connection.isOpen() : mainLinkDropped(connection))
        reopenDropped(connection);
    return connection;
}

void DataModule::reopenDropped(QSqlDatabase& connection) const
{
    // A server that is gone is the link watch's: it reopens once the server
    // answers again.
    if (!m_linkWatch.linkUp())
        return;
    // Within the pause callers get the closed connection back, so their statements fail at once
    // instead of each holding the window for another connect time-out.
    if (m_reopenFailed.isValid() && !m_reopenFailed.hasExpired(kReopenPauseMs))
        return;
    // A short connect time-out: the window waits for this.
    ConnectionParams quick = localParams();
    // The default of 10 seconds becomes 3; a shorter one would be kept.
    quick.connectTimeoutSeconds = qMin(quick.connectTimeoutSeconds, 3);
    connection.setConnectOptions(connectOptionsFor(quick));
    QString why;
    const bool ok = reopenMainLink(connection, &why);
    // The connection keeps its options for later openings, so the usual time-out is put back
    // whether or not this attempt succeeded.
    connection.setConnectOptions(connectOptionsFor(localParams()));
    // A connection closed for idling (the server's wait_timeout) is no
    // outage: reopened, it is not worth a line. Only a failure is told.
    if (ok) {
        m_reopenFailed.invalidate();
        return;
    }
    m_reopenFailed.start();
    logLine(m_log, QStringLiteral("Подключение к базе данных закрыто сервером и не открылось: %1").arg(why));
}

bool DataModule::reopenIfLost(const QSqlError& failure)
{
    // Other failures, such as a syntax error, leave the connection and its session alone. True
    // means only that the connection is open again: the failed statement is not repeated here.
    if (!isLostLinkError(failure.nativeErrorCode()))
        return false;
    QString why;
    return reopenAfterLostLink(&why);
}

ConnectionParams DataModule::localParams() const
{
    return ConnectionParams::local(m_settings, m_socketPath);
}

ConnectionParams DataModule::connection()
{
    // The flags are read when a worker asks for its parameters; one that copied them before the
    // close began keeps the unbounded waits.
    return m_session.closing || m_closeBegun ? closingParams(localParams()) : localParams();
}

bool DataModule::isConnected() const
{
    // Goes through db(), so on the main thread this question may itself reopen a dropped link and
    // wait for the connect.
    return db().isOpen();
}

bool DataModule::openLocal(QString* error, bool* databaseMissing)
{
    // Closes both connections, not just the chosen one, because useEmbeddedServer may have changed
    // since the last opening.
    disconnect_base();
    QSqlDatabase db = connectionNamed(m_settings.useEmbeddedServer ? privateConnectionName() : serverConnectionName());
    configureConnection(db, localParams());
    QString why;
    if (databaseMissing)
        *databaseMissing = false;
    if (!db.open()) {
        why = db.lastError().text();
        // ER_BAD_DB_ERROR: logged in, but no such database.
        if (databaseMissing)
            *databaseMissing = db.lastError().nativeErrorCode() == QLatin1String("1049");
    } else if (!prepareMainSession(db, &why)) {
        // Left open, it would pass for connected in isConnected() while running without the
        // program's session settings.
        db.close();
    } else {
        m_reopenFailed.invalidate();
        // disconnect_base above stopped the watch, so it starts again here with the parameters of
        // the server now in use.
        m_linkWatch.start(localParams(), m_linkWatchMs);
        return true;
    }
    if (error)
        *error = why;
    return false;
}

bool DataModule::connect_to_base(QString* busyTable)
{
    if (!isConnected() && !openLocal())
        return false;
    QSqlDatabase connection = db();
    for (const char* table : {"bookmarks", "laidroutes", "gps_objects", "params", "granted", "races"}) {
        QSqlQuery q(connection);
        // LIMIT 0 makes the server open the table without sending rows, which is enough to bring
        // out a missing table, a refused right or a lock.
        if (!q.exec(QStringLiteral("SELECT * FROM ") + QLatin1String(table) + QStringLiteral(" LIMIT 0"))) {
            // Written only for a lock wait; after other failures *busyTable keeps what the caller
            // put there.
            if (busyTable && isLockWaitError(q.lastError().nativeErrorCode()))
                *busyTable = QLatin1String(table);
            return false;
        }
    }
    return true;
}

void DataModule::disconnect_base()
{
    m_reopenFailed.invalidate();  // closed on purpose: nothing to reopen
    m_linkWatch.stop();
    // Closed but left registered, so connectionNamed finds the same connections at the next
    // openLocal.
    for (const QString& name : {serverConnectionName(), privateConnectionName()}) {
        if (QSqlDatabase::contains(name))
            QSqlDatabase::database(name, false).close();
    }
}

// Works in two stages, the optional ping and then a trial connection; a failed ping skips the
// second. If the waits are given up, sourceConnected is false and linkFailed keeps its earlier
// value. A failure during automatic tracking is reported through linkFailed alone.
void DataModule::connect_remote(LinkState& link, bool autoTracking)
{
    link.sourceConnected = false;
    bool failed = false;
    if (m_settings.pingBeforeConnect) {
        auto probe = m_hooks.ping ? m_hooks.ping : [](const QString& host) { return Reachability::ping(host); };
        failed = !Reachability::askKeepingEventsAlive(probe, m_settings.remoteDbHost);
        // Asked before `failed` is acted on, because a wait that was given up has no real answer
        // and must not raise the error message.
        if (NestedWaits::givingUp())
            return;  // the program is ending
    }
    if (!failed) {
        bool portOk = false;
        const ConnectionParams params = ConnectionParams::remote(m_settings, &portOk);
        // An unusable port counts as a failure without a connection attempt; the 3306 that
        // remote() fills in could otherwise reach a server the user did not mean.
        if (portOk) {
            // Connected on a worker, within the remote connection's bounds,
            // while the window stays alive: a remote server that takes the
            // connection and does not answer keeps no event waiting.
            failed = !waitForWorker(
                [params] {
                    // A name of its own, as this connection belongs to the worker's thread. The
                    // handle returned by the open is a temporary that is gone by the end of its
                    // statement, so the name can be removed right after.
                    const QString name = ConnectionFactory::uniqueName(remoteConnectionName());
                    const bool open = ConnectionFactory(params).openThreadConnection(name).isValid();
                    ConnectionFactory::closeThreadConnection(name);
                    return open;
                },
                QThread::InheritPriority, false);
            if (NestedWaits::givingUp())
                return;  // the program is ending
        } else {
            failed = true;
        }
        if (!failed) {
            link.sourceConnected = true;
            link.linkFailed = false;
            emit remoteConnected();
        }
    }
    if (!failed)
        return;
    link.linkFailed = true;
    if (autoTracking)
        return;  // no message may interrupt the tracking loop
    link.sourceConnected = false;
    emit trackingControlsReleased();
    emit errorToShow(QString::fromUtf16(kRemoteTitle), QString::fromUtf16(kRemoteText));
}

void DataModule::disconnect_remote()
{
    if (QSqlDatabase::contains(remoteConnectionName()))
        QSqlDatabase::database(remoteConnectionName(), false).close();
}

QSqlDatabase DataModule::remoteDb() const
{
    return QSqlDatabase::contains(remoteConnectionName()) ? QSqlDatabase::database(remoteConnectionName(), false)
                                                           : QSqlDatabase();
}

QStringList DataModule::FillBases()
{
    const FillBasesResult result = fillBases(localParams(), baseCachePath(), db());
    for (const QString& note : result.notes)
        logLine(m_log, note);
    if (!result.connected) {
        logLine(m_log, QStringLiteral("FillBases: ") + result.error);
        emit warningToShow(QString::fromUtf16(kServerTitle), QString::fromUtf16(kServerText));
        m_session.noDatabase = true;
        // Both flags are set before the signal, so slots called directly see the closing state and
        // connection() already gives the closing bounds.
        m_session.closing = true;
        emit shutdownNeeded();
        return {};
    }
    emit basesListed(result.bases);
    return result.bases;
}

void DataModule::keepAliveTick()
{
    // A pass that takes longer than the 180 s interval is not joined by a second one.
    if (m_keepAliveRunning || !isConnected())
        return;
    const QStringList tables = db().tables(QSql::Tables);
    if (tables.isEmpty())
        return;
    m_keepAliveRunning = true;
    keepAliveNext(tables);
}

// Works through its own copy of the list, one name a turn: 40 tables take 40 queries, and the 41st
// call finds the list empty and clears the flag. A lost connection ends the pass early in the same
// way, so the next tick can start afresh.
void DataModule::keepAliveNext(QStringList tables)
{
    if (tables.isEmpty() || !isConnected()) {
        m_keepAliveRunning = false;
        return;
    }
    const QString table = tables.takeFirst();
    {
        QSqlDatabase connection = db();
        QSqlQuery q(connection);
        // Gives 0 to 999. With 250 the statement ends in LIMIT 250, 1, and a table of 100 rows
        // returns nothing; the row is not read, and a failure, say for a table dropped since the
        // list was made, is ignored.
        const int r = int(QRandomGenerator::global()->bounded(1000));
        q.exec(QStringLiteral("SELECT * FROM ") + quoteIdentifier(table) + QStringLiteral(" LIMIT %1, 1").arg(r));
    }
    // One table per turn of the event loop, so the window stays alive.
    QTimer::singleShot(0, this, [this, tables] { keepAliveNext(tables); });
}

void DataModule::onLinkLost(const QDateTime& at, const QString& why)
{
    logLine(m_log, QStringLiteral("Связь с сервером базы данных потеряна в %1: %2")
                       .arg(at.toLocalTime().toString(QStringLiteral("HH:mm:ss")), why));
    emit linkLost(at, why);
}

bool DataModule::reopenAfterLostLink(QString* error)
{
    // `error` must not be null here: the log line reads it after a failure.
    const bool ok = reopenMain(error);
    logLine(m_log, ok ? QStringLiteral("Подключение к базе данных потеряно и открыто заново")
                      : QStringLiteral("Подключение к базе данных потеряно и не открылось: %1").arg(*error));
    return ok;
}

bool DataModule::reopenMain(QString* error)
{
    // Taken from Qt directly, since db() could first try a quiet reopening of its own.
    QSqlDatabase connection = QSqlDatabase::database(
        m_settings.useEmbeddedServer ? privateConnectionName() : serverConnectionName(), false);
    if (!reopenMainLink(connection, error))
        return false;
    m_reopenFailed.invalidate();
    return true;
}

void DataModule::onLinkRestored(const QDateTime& at, const QDateTime& lostAt)
{
    // The main connection's session ended with the link: it is opened anew
    // (once) so that the next statement runs with the program's session.
    QString why;
    // The outcome is passed on with the signal either way: a server that answers again does not
    // guarantee an open connection.
    const bool reopened = reopenMain(&why);
    const QString when = at.toLocalTime().toString(QStringLiteral("HH:mm:ss"));
    const QString since = lostAt.toLocalTime().toString(QStringLiteral("HH:mm:ss"));
    if (reopened)
        logLine(m_log, QStringLiteral("Связь с сервером базы данных восстановлена в %1 (потеряна в %2); подключение открыто заново")
                           .arg(when, since));
    else
        logLine(m_log, QStringLiteral("Сервер базы данных отвечает с %1 (потерян в %2), но подключение не открылось: %3")
                           .arg(when, since, why));
    emit linkRestored(at, lostAt, reopened, why);
}

// Builds the time text from the day count: a fraction of .25 gives 06:00:00, each part padded to
// two digits and the milliseconds dropped. `table` is inserted unquoted and must be a plain table
// name. WHERE kvit=0 keeps the time and login of alarms acknowledged earlier, so running it twice
// does not overwrite them.
QString acknowledgeAlarmsStatement(const QString& table, double stamp, const QString& login)
{
    int h = 0;
    int m = 0;
    int s = 0;
    int ms = 0;
    DecodeTime(stamp, h, m, s, ms);
    const QString when = dec_date(stamp) + QLatin1Char(' ')
                         + QStringLiteral("%1:%2:%3")
                               .arg(h, 2, 10, QLatin1Char('0'))
                               .arg(m, 2, 10, QLatin1Char('0'))
                               .arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("UPDATE ") + table + QStringLiteral(" SET kvit=1, timek=") + sqlQuote(when)
           + QStringLiteral(", namek=") + sqlQuote(login) + QStringLiteral(" WHERE kvit=0");
}

void DataModule::refresh_bads(const QVector<qint32>& objectIds)
{
    m_badTime.refresh_bads(objectIds, m_settings.source());
}

void DataModule::acknowledgeAlarms(const QString& table, double stamp, const QString& login)
{
    // The statement is complete before it is handed over, so the stamp and login are those of the
    // call, however late it runs.
    m_runner.runsql(acknowledgeAlarmsStatement(table, stamp, login), 1);
}

}  // namespace corvane
