/*
 * Finds directory rows that the program has not loaded and that the user may see, and can pass
 * them on to a queue. The overload taking objects only collects their ids; the one taking a set
 * does the query and the filtering, so it can work without the live object list.
 */
#include "data/directory_additions.h"

#include "data/new_objects_queue.h"
#include "data/object_rights.h"
#include "data/objects.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace corvane {

bool objectsNotLoaded(QSqlDatabase db, const Objects& objects, const ObjectRights& rights, QVector<qint32>* ids,
                      QString* error)
{
    QSet<qint32> known;
    for (const all_obj& o : objects.allObjects)
        known.insert(o.obj.id_obj);
    return objectsNotLoaded(db, known, rights, ids, error);
}

bool objectsNotLoaded(QSqlDatabase db, const QSet<qint32>& loaded, const ObjectRights& rights, QVector<qint32>* ids,
                      QString* error)
{
    ids->clear();
    QSet<qint32> known = loaded;
    QSet<qint32> allowed;
    // The allowed ids are gathered only for a restricted user; otherwise the set stays empty and
    // is not consulted.
    const bool all = rights.seesAllObjects();
    if (!all)
        for (qint32 id : rights.allowedObjects())
            allowed.insert(id);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT id_obj FROM gps_objects ORDER BY id"))) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    while (q.next()) {
        const qint32 id = q.value(0).toInt();
        if (!known.contains(id) && (all || allowed.contains(id))) {
            // Marking the id as known keeps a second row with the same id_obj from being listed
            // again.
            known.insert(id);
            ids->push_back(id);
        }
    }
    return true;
}

int queueObjectsNotLoaded(QSqlDatabase db, const Objects& objects, const ObjectRights& rights, NewObjectsQueue& queue,
                          QString* error)
{
    QVector<qint32> ids;
    // On failure nothing has been queued yet.
    if (!objectsNotLoaded(db, objects, rights, &ids, error))
        return -1;
    for (qint32 id : ids)
        queue.add(id);
    return int(ids.size());
}

}  // namespace corvane
