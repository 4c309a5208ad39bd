#include "data/sql_table_transfer.h"

#include "data/connection.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#include <utility>

namespace corvane {
namespace {

// What the user is told when there is no connection to copy.
QString noConnectionText()
{
    return QStringLiteral("нет подключения к базе данных");
}

}  // namespace

SqlTableTransfer::SqlTableTransfer(QObject* parent) : QObject(parent) {}

SqlTableTransfer::~SqlTableTransfer()
{
    if (m_thread) {
        stop();
        m_thread->wait();
        delete m_thread;
    }
}

template <class Work>
bool SqlTableTransfer::start(Work work)
{
    if (m_thread)
        return false;
    *m_stop = false;
    m_thread = QThread::create(std::move(work));
    connect(m_thread, &QThread::finished, this, [this] {
        m_thread->wait();
        delete std::exchange(m_thread, nullptr);
    });
    m_thread->start(QThread::LowPriority);
    return true;
}

bool SqlTableTransfer::exportTable(const QString& connectionName, const QString& table, const QString& path)
{
    return start([this, connectionName, table, path, stopping = m_stop] {
        TableExportResult r;
        ClonedConnection copy(connectionName);
        QSqlDatabase db = copy.db();
        qint64 total = -1;
        if (!copy.isOpen())
            r.error = noConnectionText() + QStringLiteral(": ") + copy.error();
        else
            total = countTableRows(db, table, &r.error);
        if (total >= 0) {
            emit rowsDone(0, total);
            QSaveFile out(path);
            if (!out.open(QIODevice::WriteOnly)) {
                r.error = out.errorString();
            } else {
                r = writeTableLines(db, table, false, out, [this, total, stopping](qint64 done) {
                    emit rowsDone(done, total);
                    return !*stopping;
                });
                if (r.ok && !out.commit()) {
                    r.ok = false;
                    r.error = out.errorString();
                }
            }
        }
        emit exported(r);
    });
}

bool SqlTableTransfer::importFile(const QString& connectionName, const QString& path, const QString& database)
{
    return start([this, connectionName, path, database, stopping = m_stop] {
        SqlRunResult r;
        QFile in(path);
        if (!QFileInfo(path).isFile() || !in.open(QIODevice::ReadOnly)) {
            r.readError = QFileInfo::exists(path) ? in.errorString() : QStringLiteral("файл не найден");
        } else {
            ClonedConnection copy(connectionName);
            QSqlDatabase db = copy.db();
            if (!copy.isOpen()) {
                r.readError = noConnectionText() + QStringLiteral(": ") + copy.error();
            } else {
                r = runSqlLines(db, in, database, [this, stopping](qint64 lines) {
                    emit linesDone(lines);
                    return !*stopping;
                });
            }
        }
        emit imported(r);
    });
}

}  // namespace corvane
