/*
 * Runs a table export or a file of statements on a worker thread and brings its signals back to
 * the thread of the transfer. The public calls only pack their arguments into a callable for
 * start(), which builds the relay and the thread. On the worker the callable opens its own
 * connection, does the work and emits one outcome through the relay. The two threads share the
 * stop flag, held by shared pointer so that it outlives the transfer.
 */
#include "data/sql_table_transfer.h"

#include "data/connection.h"
#include "data/main_link.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#include <utility>

namespace corvane {
QString noConnectionText()
{
    return QStringLiteral("нет подключения к базе данных");
}

namespace {

// Bounds the wait of the opened copy's statements for a held table as the
// main connection's are bounded. The reason when it cannot be used.
QString boundedCopyError(ClonedConnection& copy)
{
    if (!copy.isOpen())
        return noConnectionText() + QStringLiteral(": ") + copy.error();
    // QSqlDatabase is a handle to a shared connection, so the bound set through this one also
    // holds for the handle the caller took from the same copy.
    QSqlDatabase db = copy.db();
    QString error;
    if (!limitLockWait(db, &error))
        return noConnectionText() + QStringLiteral(": ") + error;
    return QString();
}

}  // namespace

SqlTableTransfer::SqlTableTransfer(QObject* parent) : QObject(parent) {}

SqlTableTransfer::~SqlTableTransfer()
{
    // Not joined: the worker may wait on the server, and this may run on the
    // way out of a wait that gave up (rule 2 in platform/worker_call.h).
    stop();
}

template <class Work>
bool SqlTableTransfer::start(Work work)
{
    // m_thread is cleared only when the queued finished signal arrives, which is after the outcome
    // signal: a slot of exported or imported that asks for the next run at once is still refused.
    if (m_thread)
        return false;
    *m_stop = false;
    // Without a parent, so that destroying the transfer does not take the relay from a worker that
    // still emits on it; only the connections below go with the transfer.
    auto* relay = new SqlTableTransferRelay;
    connect(relay, &SqlTableTransferRelay::rowsDone, this, &SqlTableTransfer::rowsDone);
    connect(relay, &SqlTableTransferRelay::linesDone, this, &SqlTableTransfer::linesDone);
    connect(relay, &SqlTableTransferRelay::exported, this, &SqlTableTransfer::exported);
    connect(relay, &SqlTableTransferRelay::imported, this, &SqlTableTransfer::imported);
    m_thread = QThread::create([work = std::move(work), relay]() mutable { work(*relay); });
    connect(m_thread, &QThread::finished, relay, &QObject::deleteLater);
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    // With this as context the call is dropped once the transfer is destroyed, so a late worker
    // never writes to a dead member.
    connect(m_thread, &QThread::finished, this, [this] { m_thread = nullptr; });
    m_thread->start(QThread::LowPriority);
    return true;
}

bool SqlTableTransfer::exportTable(const QString& connectionName, const QString& table, const QString& path)
{
    return start([connectionName, table, path, stopping = m_stop](SqlTableTransferRelay& relay) {
        TableExportResult r;
        // Opened inside the callable because a Qt SQL connection may be used only on the thread
        // that created it.
        ClonedConnection copy(connectionName);
        QSqlDatabase db = copy.db();
        qint64 total = -1;
        r.error = boundedCopyError(copy);
        if (r.error.isEmpty())
            total = countTableRows(db, table, &r.error);
        // An empty table passes with 0: it is told as 0 of 0 and its file is still written.
        if (total >= 0) {
            emit relay.rowsDone(0, total);
            // QSaveFile replaces the target only on commit(), so a stopped or failed run that
            // leaves this scope keeps the old file.
            QSaveFile out(path);
            if (!out.open(QIODevice::WriteOnly)) {
                r.error = out.errorString();
            } else {
                r = writeTableLines(db, table, false, out, [&relay, total, stopping](qint64 done) {
                    emit relay.rowsDone(done, total);
                    return !*stopping;
                });
                if (r.ok && !out.commit()) {
                    r.ok = false;
                    r.error = out.errorString();
                }
            }
        }
        emit relay.exported(r);
    });
}

bool SqlTableTransfer::importFile(const QString& connectionName, const QString& path, const QString& database)
{
    return start([connectionName, path, database, stopping = m_stop](SqlTableTransferRelay& relay) {
        SqlRunResult r;
        QFile in(path);
        if (!QFileInfo(path).isFile() || !in.open(QIODevice::ReadOnly)) {
            r.readError = QFileInfo::exists(path) ? in.errorString() : QStringLiteral("файл не найден");
        } else {
            ClonedConnection copy(connectionName);
            QSqlDatabase db = copy.db();
            r.readError = boundedCopyError(copy);
            if (r.readError.isEmpty()) {
                r = runSqlLines(db, in, database, [&relay, stopping](qint64 lines) {
                    emit relay.linesDone(lines);
                    return !*stopping;
                });
            }
        }
        emit relay.imported(r);
    });
}

}  // namespace corvane
