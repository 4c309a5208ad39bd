/*
 * Deletes message rows stamped later than the database server's UTC clock plus a tolerance, one
 * run at a time on a worker. A request becomes a BadTimeRequest that either starts at once or
 * waits in m_pending. The worker's BadTimeOutcome is handed back to onFinished, which starts the
 * waiting request before it announces the end. m_running, m_pending and the failure counts are
 * touched only outside the worker's job, so they need no lock.
 */
#include "data/bad_time_cleaner.h"

#include "data/sql_names.h"
#include "platform/worker_call.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>

namespace corvane {

BadTimeCleaner::BadTimeCleaner(DataConnections& connections, QObject* parent)
    : QObject(parent), m_connections(connections)
{
}

BadTimeCleaner::~BadTimeCleaner()
{
    // The worker drops what has not started and waits for a running deletion.
    m_pending.reset();
}

void BadTimeCleaner::refresh_bads(const QVector<qint32>& objectIds, DataSource dataSource)
{
    BadTimeRequest request;
    request.objectIds = objectIds;
    request.dataSource = dataSource;
    request.params = m_connections.connection();
    if (m_running) {
        m_pending = std::move(request);
        return;
    }
    start(std::move(request));
}

void BadTimeCleaner::closeBegins()
{
    // Only the first call sets the baseline; a repeated one must not hide failures counted since
    // then.
    if (!m_failedBeforeClose)
        m_failedBeforeClose = m_failedRuns;
}

bool BadTimeCleaner::finishBeforeExit(int timeoutMs)
{
    const int failedBefore = m_failedBeforeClose.value_or(m_failedRuns);
    // With a request waiting, onFinished has set m_running again by the time finished is emitted,
    // so the wait goes on through that run too.
    const bool ended = waitForSignal(this, &BadTimeCleaner::finished, [this] { return !m_running; }, timeoutMs);
    return ended && m_failedRuns == failedBefore;
}

void BadTimeCleaner::start(BadTimeRequest request)
{
    m_running = true;
    // Copied out first, because the same call moves request into the job.
    const ConnectionParams params = request.params;
    m_worker.post(params, [this, request = std::move(request)](DbWorkerLink& link) {
        BadTimeOutcome outcome;
        if (!link.isOpen())
            outcome.errors << link.openError;
        else
            outcome = deleteFutureMessages(link.db, request);
        DbWorker::handBack(this, [this, outcome] { onFinished(outcome); });
    });
}

void BadTimeCleaner::onFinished(const BadTimeOutcome& outcome)
{
    // Cleared before start() below, which sets it again for the waiting request.
    m_running = false;
    if (!outcome.errors.isEmpty() || !outcome.connected)
        ++m_failedRuns;
    if (m_pending) {
        BadTimeRequest next = std::move(*m_pending);
        m_pending.reset();
        start(std::move(next));
    }
    emit finished(outcome);
}

BadTimeOutcome BadTimeCleaner::deleteFutureMessages(QSqlDatabase& db, const BadTimeRequest& request)
{
    BadTimeOutcome outcome;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT DATE_FORMAT(UTC_TIMESTAMP(), '%Y-%m-%d %H:%i:%s')")) || !q.next()) {
        outcome.errors << QStringLiteral("UTC_TIMESTAMP: ") + q.lastError().text();
        return outcome;
    }
    QDateTime now = QDateTime::fromString(q.value(0).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Relabels the parsed clock reading as UTC without shifting it; left as local time, toUTC()
    // would move the limit by the machine's offset.
    now.setTimeZone(QTimeZone::utc());
    return deleteFutureMessages(db, request, now);
}

BadTimeOutcome BadTimeCleaner::deleteFutureMessages(QSqlDatabase& db, const BadTimeRequest& request,
                                                    const QDateTime& nowUtc)
{
    BadTimeOutcome outcome;
    outcome.connected = db.isOpen();
    // At 23:55:00 the limit is 00:05:00 of the next day, so date and time are both taken from the
    // sum. A row at exactly 00:05:00 stays, one at 00:05:01 goes.
    const QDateTime limit = nowUtc.toUTC().addSecs(kToleranceSeconds);
    const QString limitDate = limit.toString(QStringLiteral("yyyy-MM-dd"));
    const QString limitTime = limit.toString(QStringLiteral("HH:mm:ss"));
    const QString limitText = limitDate + QLatin1Char(' ') + limitTime;

    // The shared table is cleaned whole, whatever objectIds holds.
    if (!perObjectTables(request.dataSource)) {
        // Written on the columns as they stand so that the (date, time) index serves it.
        QSqlQuery q(db);
        q.prepare(QStringLiteral("DELETE FROM gps_coords WHERE `date` > :d1 OR (`date` = :d2 AND `time` > :t)"));
        q.bindValue(QStringLiteral(":d1"), limitDate);
        q.bindValue(QStringLiteral(":d2"), limitDate);
        q.bindValue(QStringLiteral(":t"), limitTime);
        if (q.exec())
            outcome.rowsDeleted += q.numRowsAffected();
        else
            outcome.errors << QStringLiteral("gps_coords: ") + q.lastError().text();
        return outcome;
    }
    // A failing table adds its error and the loop goes on, so rowsDeleted can be above zero
    // alongside errors.
    for (qint32 id : request.objectIds) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("DELETE FROM ") + quoteIdentifier(perObjectTable(id))
                  + QStringLiteral(" WHERE mtime > :lim"));
        q.bindValue(QStringLiteral(":lim"), limitText);
        if (q.exec())
            outcome.rowsDeleted += q.numRowsAffected();
        else
            outcome.errors << perObjectTable(id) + QStringLiteral(": ") + q.lastError().text();
    }
    return outcome;
}

}  // namespace corvane
