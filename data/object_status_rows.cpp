/*
 * Splits a state save in two: blobs are made from the live objects into rows that own their data,
 * and a separate call writes those rows through a worker's link. The rows hold no pointer back to
 * the objects, so these may change in between.
 */
#include "data/object_status_rows.h"

#include "data/blob_store.h"
#include "data/db_error.h"
#include "data/db_worker.h"
#include "data/object_blobs.h"
#include "data/objects.h"

namespace corvane {

QVector<ObjectStatusRow> objectStatusRows(const Objects& objects)
{
    QVector<ObjectStatusRow> rows;
    rows.reserve(qsizetype(objects.allObjects.size()));
    for (const all_obj& o : objects.allObjects)
        rows.push_back(ObjectStatusRow{o.obj.row_id, o.obj.id_obj, writeStatusBlob(o)});
    return rows;
}

ObjectStatusWrite writeObjectStatusRows(DbWorkerLink& link, const QVector<ObjectStatusRow>& rows,
                                        bool stopAtFirstFailure)
{
    ObjectStatusWrite out;
    if (!link.isOpen()) {
        out.failed = int(rows.size());
        out.error = link.openError.isEmpty() ? QStringLiteral("нет соединения с базой") : link.openError;
        return out;
    }
    for (const ObjectStatusRow& s : rows) {
        // A failed write arrives as an exception, and catching it inside the loop lets the later
        // rows still be tried. With three rows and a failing second one the result is written 2,
        // failed 1.
        try {
            SaveToBlob(link.db, BlobRow{QStringLiteral("gps_objects"), QStringLiteral("id"), s.rowId},
                       QStringLiteral("status"), s.blob);
            ++out.written;
        } catch (const DbError& e) {
            ++out.failed;
            if (out.error.isEmpty())
                out.error = QStringLiteral("Object %1: %2").arg(s.idObj).arg(e.text());
            link.noteError(QSqlError(e.text(), QString(), QSqlError::StatementError, e.nativeCode()));
            if (stopAtFirstFailure)
                break;
        }
    }
    return out;
}

}  // namespace corvane
