#include "data/db_worker.h"

#include <QMutexLocker>
#include <QSqlDriver>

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
    wait();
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
            link.reopen = false;
            link.openError.clear();
            link.db = ConnectionFactory(task.params).openThreadConnection(name, &link.openError);
            openedWith = task.params;
            ++m_opened;
        }
        task.job(link);
        --m_pending;
    }
    link.db = QSqlDatabase();
    ConnectionFactory::closeThreadConnection(name);
}

}  // namespace corvane
