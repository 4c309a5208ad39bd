#include "data/sql_runner.h"

#include "data/bound_statement.h"
#include "data/db_error.h"

#include "platform/worker_call.h"

#include <QSqlError>
#include <QSqlQuery>

namespace corvane {

WorkerJob boundJob(const QString& sql, const QVariantList& values)
{
    return [sql, values](QSqlDatabase& db) {
        SqlResult r;
        r.connected = db.isOpen();
        const BoundResult b = execBound(db, sql, values);
        r.ok = b.ok;
        r.error = b.error;
        r.nativeCode = b.nativeCode;
        if (b.ok) {
            r.rowsAffected = b.affected;
            r.numbers.append(b.insertId);
        }
        return r;
    };
}

SqlRunner::SqlRunner(QObject* parent) : QObject(parent) {}

SqlRunner::~SqlRunner() = default;

QSqlDatabase SqlRunner::mainDb() const
{
    return m_connections ? m_connections->database() : QSqlDatabase();
}

ConnectionParams SqlRunner::workerParams() const
{
    return m_connections ? m_connections->connection() : ConnectionParams();
}

SqlResult SqlRunner::exec(QSqlDatabase& db, const QString& sql)
{
    SqlResult r;
    r.connected = db.isOpen();
    QSqlQuery q(db);
    r.ok = q.exec(sql);
    if (r.ok) {
        r.rowsAffected = q.numRowsAffected();
    } else {
        r.error = q.lastError().text();
        r.nativeCode = q.lastError().nativeErrorCode();
    }
    return r;
}

void SqlRunner::runsql(const QString& sql, int flag, const QString& caption)
{
    if (flag == 0) {
        const SqlResult r = runDirect(sql);
        if (!r.ok)
            throw DbError(r.error, r.nativeCode);
        return;
    }
    runOnWorker(sql, caption);
}

SqlResult SqlRunner::runDirect(const QString& sql)
{
    QSqlDatabase db = mainDb();
    if (!db.isOpen()) {
        SqlResult r;
        r.error = QStringLiteral("The database connection is not open");
        return r;
    }
    SqlResult r = exec(db, sql);
    if (r.ok || !isLostLinkError(r.nativeCode) || !m_connections || !m_connections->canReopenMain())
        return r;
    QString why;
    if (!m_connections->reopenAfterLostLink(&why)) {
        r.error += QStringLiteral("; ") + why;
        return r;
    }
    if (!repeatsSafely(sql))
        return r;  // the connection is back for the next one; this one may have run
    db = mainDb();
    return exec(db, sql);
}

SqlResult SqlRunner::runOnWorker(const QString& sql, const QString& caption)
{
    return runJobOnWorker([sql](QSqlDatabase& db) { return exec(db, sql); }, caption);
}

SqlResult SqlRunner::runJobOnWorker(WorkerJob job, const QString& caption)
{
    const ConnectionParams params = workerParams();  // copied on the main thread
    beginWait(caption);
    emit workerStarted();
    const SqlResult result = waitForWorker(
        [params, job = std::move(job)] {
            SqlResult r;
            ScopedConnection connection(params, QStringLiteral("exe_sql"));
            if (!connection.isOpen()) {
                r.error = connection.error();
                return r;
            }
            {
                QSqlDatabase db = connection.db();
                r = job(db);
            }
            r.connected = true;
            return r;
        },
        QThread::LowPriority);
    endWait();
    emit workerEnded();
    return result;
}

void SqlRunner::beginWait(const QString& caption)
{
    const bool first = m_captions.isEmpty();
    m_captions.append(caption);
    if (!m_indicator)
        return;
    if (!caption.isEmpty())
        m_indicator->setWaitCaption(caption);
    if (first)
        m_indicator->showWait();
}

void SqlRunner::endWait()
{
    const QString caption = m_captions.takeLast();
    if (!m_indicator)
        return;
    if (m_captions.isEmpty())
        m_indicator->hideWait();
    if (!caption.isEmpty()) {
        // Back to the caption of the nearest waiting call that gave one.
        QString restore = defaultWaitCaption();
        for (qsizetype i = m_captions.size() - 1; i >= 0; --i) {
            if (!m_captions[i].isEmpty()) {
                restore = m_captions[i];
                break;
            }
        }
        m_indicator->setWaitCaption(restore);
    }
}

}  // namespace corvane
