#pragma once
// The objects' states (each object's "status" blob of gps_objects) taken as
// they are on the main thread and written later on a worker's connection:
// by the object-state writer, and by the objects reloader before it reads.
#include <QByteArray>
#include <QString>
#include <QVector>

namespace corvane {

struct DbWorkerLink;
class Objects;

struct ObjectStatusRow {
    qint64 rowId = 0;
    qint32 idObj = 0;
    QByteArray blob;
};

// Every object's state blob as the objects are now.
QVector<ObjectStatusRow> objectStatusRows(const Objects& objects);

struct ObjectStatusWrite {
    int written = 0;
    int failed = 0;    // not written (all of them when the link is not open)
    QString error;     // the first failure, naming its object
};

// Writes the rows on `link`, each failure noted on the link (a lost link
// reconnects before its next job). With `stopAtFirstFailure` the rows after
// a failure are not tried: they would meet the same held table or lost link.
ObjectStatusWrite writeObjectStatusRows(DbWorkerLink& link, const QVector<ObjectStatusRow>& rows,
                                        bool stopAtFirstFailure);

}  // namespace corvane
