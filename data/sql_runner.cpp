#include "data/sql_runner.h"

#include "data/bound_statement.h"
#include "data/db_error.h"
#include "data/write_waits.h"

#include "platform/worker_call.h"

#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <memory>

namespace corvane {
namespace {

// The outcome of a statement cut short or refused because the program is
// ending: while the waits give up (platform/worker_call.h) a call waiting
// for its worker returns at once and no new statement is run.
SqlResult givenUp()
{
    SqlResult r;
    r.error = QStringLiteral("Операция прервана: программа закрывается");
    return r;
}

// A worker of runJobOnWorker as the main thread sees it.
struct WorkerLink {
    std::atomic<qint64> connectionId{0};  // its connection on the server, once known
    std::atomic<bool> cutShort{false};    // the wait for it gave up
};

// The flag of the runJobOnWorker worker running on this thread, for
// workerCutShort().
thread_local const std::atomic<bool>* t_cutShort = nullptr;

// The worker told first: one that has not sent its statement yet sends
// none; one that has (its connection id is known by then) is ended on the
// server, so that a statement waiting for another workstation's lock does
// not run after the program has ended.
void endCutShortWorker(WorkerLink& link, QSqlDatabase db)
{
    link.cutShort.store(true);
    const qint64 id = link.connectionId.load();
    if (id > 0 && db.isOpen())
        SqlRunner::exec(db, QStringLiteral("KILL CONNECTION ") + QString::number(id));
}

}  // namespace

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

bool SqlRunner::reopenIfLost(const QSqlError& failure)
{
    return m_connections && m_connections->reopenIfLost(failure);
}

ConnectionParams SqlRunner::workerParams() const
{
    return m_connections ? m_connections->connection() : ConnectionParams();
}

bool SqlRunner::workerCutShort()
{
    return t_cutShort && t_cutShort->load();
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
        r.error = userErrorText(q.lastError());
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
    if (NestedWaits::givingUp())
        return givenUp();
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
    if (NestedWaits::givingUp())
        return givenUp();
    const ConnectionParams params = workerParams();  // copied on the main thread
    beginWait(caption);
    emit workerStarted();
    auto link = std::make_shared<WorkerLink>();
    const SqlResult result = waitForWorker(
        [params, job = std::move(job), link] {
            SqlResult r;
            ScopedConnection connection(params, QStringLiteral("exe_sql"));
            if (!connection.isOpen()) {
                r.error = connection.error();
                return r;
            }
            {
                QSqlDatabase db = connection.db();
                QSqlQuery id(db);
                if (id.exec(QStringLiteral("SELECT CONNECTION_ID()")) && id.next())
                    link->connectionId.store(id.value(0).toLongLong());
                if (link->cutShort.load())
                    return givenUp();
                // Listed while it runs, as a database worker's jobs are, so
                // that a write of it waiting on a held table is told.
                const quint64 listed = WriteWaits::jobStarted(params, (unsigned long)link->connectionId.load());
                t_cutShort = &link->cutShort;
                r = job(db);
                t_cutShort = nullptr;
                WriteWaits::jobEnded(listed);
            }
            r.connected = true;
            return r;
        },
        QThread::LowPriority, givenUp());
    if (NestedWaits::givingUp())
        endCutShortWorker(*link, mainDb());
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
