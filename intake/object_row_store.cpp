#include "intake/object_row_store.h"

#include "data/blob_store.h"
#include "data/connection.h"
#include "data/db_error.h"

namespace corvane {

namespace {

BlobRow objectRow(qint64 rowId)
{
    return BlobRow{QStringLiteral("gps_objects"), QStringLiteral("id"), rowId};
}

// A failed statement: its text, and the link reopened before the next job
// when it was lost.
QString failure(DbWorkerLink& link, const DbError& e)
{
    if (isLostLinkError(e.nativeCode()))
        link.reopen = true;
    return e.text();
}

}  // namespace

ObjectRowStore::ObjectRowStore(QObject* parent) : QObject(parent) {}

ObjectRowStore::~ObjectRowStore() = default;

quint64 ObjectRowStore::saveHard(qint64 rowId, const hrd& h)
{
    const quint64 ticket = nextTicket();
    if (!connections_) {
        QMetaObject::invokeMethod(
            this, [this, ticket] { emit saved(ticket, QString::fromUtf8(kNoDatabaseText)); }, Qt::QueuedConnection);
        return ticket;
    }
    worker_.post(connections_->connection(), [this, ticket, rowId, h](DbWorkerLink& link) {
        QString error = link.openError;
        if (link.isOpen()) {
            try {
                save_hard_obj(link.db, rowId, h);
            } catch (const DbError& e) {
                error = failure(link, e);
            }
        }
        DbWorker::handBack(this, [this, ticket, error] { emit saved(ticket, error); });
    });
    return ticket;
}

quint64 ObjectRowStore::readHard(qint64 rowId)
{
    const quint64 ticket = nextTicket();
    if (!connections_) {
        QMetaObject::invokeMethod(
            this, [this, ticket] { emit hardRead(ticket, QByteArray(), QString::fromUtf8(kNoDatabaseText)); },
            Qt::QueuedConnection);
        return ticket;
    }
    worker_.post(connections_->connection(), [this, ticket, rowId](DbWorkerLink& link) {
        QString error = link.openError;
        QByteArray blob;
        if (link.isOpen()) {
            try {
                LoadFromBlob(link.db, objectRow(rowId), QStringLiteral("hard"), &blob);
            } catch (const DbError& e) {
                error = failure(link, e);
            }
        }
        DbWorker::handBack(this, [this, ticket, blob, error] { emit hardRead(ticket, blob, error); });
    });
    return ticket;
}

}  // namespace corvane
