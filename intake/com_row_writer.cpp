/*
 * Hands rows to a database worker and reports each outcome through a signal. A row gets its ticket
 * and counts as waiting before it is posted, and it stops counting just before its answer is
 * emitted. A failed store leads to a second post only when the connection no longer answers a
 * plain query either.
 */
#include "intake/com_row_writer.h"

#include "intake/row_statement.h"

#include <QSqlQuery>

namespace corvane {

namespace {

// After a failed store: whether the connection itself is gone (a plain
// statement fails too), so that the row is worth a connection opened anew.
bool linkLost(QSqlDatabase& db)
{
    return !QSqlQuery(db).exec(QStringLiteral("SELECT 1"));
}

}  // namespace

ComRowWriter::ComRowWriter(QObject* parent) : QObject(parent) {}

ComRowWriter::~ComRowWriter() = default;

quint64 ComRowWriter::store(const ConnectionParams& params, const pending_row& row, bool simAsZero)
{
    const quint64 ticket = ++lastTicket_;
    ++waiting_;
    post(params, ticket, row, simAsZero, true);
    return ticket;
}

void ComRowWriter::post(const ConnectionParams& params, quint64 ticket, const pending_row& row, bool simAsZero,
                        bool again)
{
    worker_.post(params, [this, params, ticket, row, simAsZero, again](DbWorkerLink& link) {
        QString error = link.openError;
        bool ok = false;
        if (link.isOpen()) {
            ok = store_row(link.db, row, simAsZero, &error);
            // The second post passes again as false, so a row is posted at most twice. It keeps
            // its ticket and is not answered here, so waiting_ still counts it.
            if (!ok && again && linkLost(link.db)) {
                link.reopen = true;
                post(params, ticket, row, simAsZero, false);
                return;
            }
        } else if (error.isEmpty()) {
            error = QStringLiteral("нет соединения с базой");
        }
        DbWorker::handBack(this, [this, ticket, ok, error] {
            --waiting_;
            emit stored(ticket, ok, error);
        });
    });
}

}  // namespace corvane
