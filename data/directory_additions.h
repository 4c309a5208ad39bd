#pragma once
// Objects that another workstation added to the shared directory: its
// tracker server met a new device and wrote the row, which this program's
// own server never announced. They are the directory's ids that the user may
// see and that allObjects does not hold yet.
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

namespace corvane {

class NewObjectsQueue;
class ObjectRights;
class Objects;

// The ids in gps_objects missing from `objects` that `rights` lets the user
// see, in directory order. False with *error when the directory cannot be read.
bool objectsNotLoaded(QSqlDatabase db, const Objects& objects, const ObjectRights& rights, QVector<qint32>* ids,
                      QString* error = nullptr);
// The same with the ids the array holds given (a worker's copy).
bool objectsNotLoaded(QSqlDatabase db, const QSet<qint32>& known, const ObjectRights& rights, QVector<qint32>* ids,
                      QString* error = nullptr);

// Hands the ids of objectsNotLoaded to `queue`; the number handed, or -1
// with *error.
int queueObjectsNotLoaded(QSqlDatabase db, const Objects& objects, const ObjectRights& rights, NewObjectsQueue& queue,
                          QString* error = nullptr);

}  // namespace corvane
