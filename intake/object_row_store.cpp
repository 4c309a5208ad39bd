/*
 * Reads and writes blobs of single gps_objects rows on the worker, each public call only wrapping
 * its statement in a small function for ask. ask numbers the request, posts the function with the
 * current connection parameters, and turns its outcome into one queued signal. A database error
 * travels as text in that answer and does not leave the worker as an exception.
 */
#include "intake/object_row_store.h"

#include "data/blob_store.h"
#include "data/connection.h"
#include "data/db_error.h"

#include <QSqlQuery>

namespace corvane {

namespace {

BlobRow objectRow(qint64 rowId)
{
    return BlobRow{QStringLiteral("gps_objects"), QStringLiteral("id"), rowId};
}

// The first row of object `idObj`, 0 when there is none.
qint64 firstRowOf(QSqlDatabase& db, qint32 idObj)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT id FROM gps_objects WHERE id_obj=? ORDER BY id LIMIT 1"));
    q.addBindValue(idObj);
    if (!q.exec())
        throw DbError(QStringLiteral("gps_objects"), q.lastError());
    return q.next() ? q.value(0).toLongLong() : 0;
}

}  // namespace

ObjectRowStore::ObjectRowStore(QObject* parent) : QObject(parent) {}

ObjectRowStore::~ObjectRowStore() = default;

quint64 ObjectRowStore::ask(bool read, std::function<void(QSqlDatabase& db, RowAnswer& answer)> work)
{
    // Counts up before use, so the first ticket is 1 and a caller can keep 0 for "nothing asked".
    const quint64 ticket = ++lastTicket_;
    auto answer = [this, ticket, read](const RowAnswer& a) {
        if (read)
            emit hardRead(ticket, a.blob, a.error);
        else
            emit saved(ticket, a.error);
    };
    if (!connections_) {
        const RowAnswer none{QByteArray(), QString::fromUtf8(kNoDatabaseText)};
        // Queued even though the answer is known: emitted directly, the signal would reach the
        // asker before ask has returned the ticket to compare it with.
        QMetaObject::invokeMethod(this, [answer, none] { answer(none); }, Qt::QueuedConnection);
        return ticket;
    }
    worker_.post(connections_->connection(), [this, work = std::move(work), answer](DbWorkerLink& link) {
        // Starts with the open error, so when the link did not open, `work` is skipped and this
        // text is the answer.
        RowAnswer a{QByteArray(), link.openError};
        if (link.isOpen()) {
            try {
                work(link.db, a);
            } catch (const DbError& e) {
                // A lost link is opened anew before the next request.
                if (isLostLinkError(e.nativeCode()))
                    link.reopen = true;
                a.error = e.text();
            }
        }
        DbWorker::handBack(this, [answer, a] { answer(a); });
    });
    return ticket;
}

quint64 ObjectRowStore::saveHard(qint64 rowId, const hrd& h)
{
    return ask(false, [rowId, h](QSqlDatabase& db, RowAnswer&) { save_hard_obj(db, rowId, h); });
}

quint64 ObjectRowStore::readHard(qint64 rowId)
{
    return ask(true, [rowId](QSqlDatabase& db, RowAnswer& a) {
        LoadFromBlob(db, objectRow(rowId), QStringLiteral("hard"), &a.blob);
    });
}

quint64 ObjectRowStore::saveOptions(qint32 idObj, qint64 rowId, const SelectedObject& sel)
{
    return ask(false, [idObj, rowId, sel](QSqlDatabase& db, RowAnswer& a) {
        // The fallback lookup runs inside the request, on the worker's connection, so the caller's
        // thread does not wait for it.
        save_f_level(db, rowId > 0 ? rowId : firstRowOf(db, idObj), sel, &a.error);
    });
}

}  // namespace corvane
