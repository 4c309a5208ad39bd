#include "data/db_worker.h"

#include "data/closing_links.h"
#include "data/write_waits.h"

#include <QMutexLocker>
#include <QSqlDriver>
#include <QSqlQuery>

#include <memory>

#include <mysql.h>

namespace corvane {
namespace {

bool sameServer(const ConnectionParams& a, const ConnectionParams& b)
{
    return a.privateServer == b.privateServer && a.socketPath == b.socketPath && a.host == b.host
        && a.port == b.port && a.user == b.user && a.password == b.password && a.database == b.database
        && a.connectTimeoutSeconds == b.connectTimeoutSeconds && a.readTimeoutSeconds == b.readTimeoutSeconds
        && a.writeTimeoutSeconds == b.writeTimeoutSeconds && a.limitReads == b.limitReads;
}

// Whether the server still answers on `db`: a link that went away while
// the connection lay unused (a restarted server) is opened anew rather than
// failing the next job.
bool answers(QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (handle.metaType() != QMetaType::fromType<MYSQL*>())
        return db.isOpen();
    MYSQL* mysql = handle.value<MYSQL*>();
    return mysql && mysql_ping(mysql) == 0;
}

// The server's id of the connection's session; 0 when it is not known.
unsigned long serverThreadId(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (handle.metaType() != QMetaType::fromType<MYSQL*>())
        return 0;
    MYSQL* mysql = handle.value<MYSQL*>();
    return mysql ? mysql_thread_id(mysql) : 0;
}

// How often the destructor looks at the running job's statement.
constexpr unsigned long kLockLookMs = 100;

// The destructor's own session, opened when the running job does not end at
// once: it cuts the job's statement while that waits for a lock.
class LockWaitCutter {
public:
    void cutIfWaiting(const ConnectionParams& params, unsigned long threadId)
    {
        if (threadId == 0)
            return;
        // Its waits are bounded: a server that stopped answering keeps the
        // caller (the main thread, the close) no more than a few seconds in
        // the connect or the look, however long the job's own waits are.
        if (!session_)
            session_ = std::make_unique<ScopedConnection>(closingParams(params), QStringLiteral("db_worker_end"));
        if (!session_->isOpen())
            return;
        QSqlQuery look(session_->db());
        look.prepare(QStringLiteral("SELECT STATE FROM information_schema.PROCESSLIST WHERE ID=?"));
        look.addBindValue(qulonglong(threadId));
        if (!look.exec() || !look.next())
            return;
        // "Waiting for table level lock", "... metadata lock", "... global
        // read lock": held by someone else, for as long as they like.
        if (look.value(0).toString().startsWith(QLatin1String("Waiting for")))
            QSqlQuery(session_->db()).exec(QStringLiteral("KILL QUERY %1").arg(qulonglong(threadId)));
    }

private:
    std::unique_ptr<ScopedConnection> session_;
};

}  // namespace

void DbWorkerLink::noteError(const QSqlError& error)
{
    if (error.type() != QSqlError::NoError && isLostLinkError(error.nativeErrorCode()))
        reopen = true;
}

DbWorker::DbWorker(const QString& prefix, QObject* parent) : QThread(parent), m_prefix(prefix) {}

DbWorker::~DbWorker()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_tasks.clear();
        m_wake.wakeAll();
    }
    LockWaitCutter cutter;
    while (!wait(kLockLookMs)) {
        ConnectionParams params;
        unsigned long threadId = 0;
        {
            QMutexLocker lock(&m_mutex);
            params = m_linkParams;
            threadId = m_linkThreadId;
        }
        cutter.cutIfWaiting(params, threadId);
    }
}

void DbWorker::post(const ConnectionParams& params, Job job)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_stopping)
            return;
        m_tasks.push_back(Task{params, std::move(job)});
        ++m_pending;
        m_wake.wakeAll();
    }
    if (!isRunning())
        start(QThread::LowPriority);
}

void DbWorker::dropWaiting()
{
    QMutexLocker lock(&m_mutex);
    m_pending -= int(m_tasks.size());
    m_tasks.clear();
}

void DbWorker::run()
{
    const QString name = ConnectionFactory::uniqueName(m_prefix);
    ConnectionParams openedWith;
    DbWorkerLink link;
    for (;;) {
        Task task;
        {
            QMutexLocker lock(&m_mutex);
            while (m_tasks.empty() && !m_stopping)
                m_wake.wait(&m_mutex);
            if (m_stopping)
                break;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        if (link.isOpen() && (link.reopen || !sameServer(openedWith, task.params) || !answers(link.db))) {
            link.db = QSqlDatabase();
            ConnectionFactory::closeThreadConnection(name);
        }
        if (!link.isOpen()) {
            {
                // The session the destructor would look at is gone: while
                // the new one opens there is nothing of it to cut on the
                // server, and no connection of its own to open for that.
                QMutexLocker lock(&m_mutex);
                m_linkThreadId = 0;
            }
            link.reopen = false;
            link.openError.clear();
            link.db = ConnectionFactory(task.params).openThreadConnection(name, &link.openError);
            openedWith = task.params;
            ++m_opened;
            QMutexLocker lock(&m_mutex);
            m_linkParams = task.params;
            m_linkThreadId = link.isOpen() ? serverThreadId(link.db) : 0;
        }
        // Listed while it runs, so that a write of it that waits on a held
        // table is told to the dispatcher.
        const quint64 listed = link.isOpen() ? WriteWaits::jobStarted(openedWith, serverThreadId(link.db)) : 0;
        task.job(link);
        WriteWaits::jobEnded(listed);
        --m_pending;
    }
    link.db = QSqlDatabase();
    ConnectionFactory::closeThreadConnection(name);
}

}  // namespace corvane
