#pragma once
// The options text of a mode-6 download: the service's text merged with the
// object in memory. The groups of items the service's text still holds are
// taken from it (and read into the object); those it no longer holds are
// written from the object. The password and the message counter always
// come from the object; the device-number line is copied from the service
// when it is there but not read; the object's new id is the service's when
// its line is there, else the object's id. An input name beginning with
// "#base64#" (any case) carries the object's description in Base64.
#include "data/group_row.h"
#include "data/objects.h"

#include <QByteArray>
#include <QString>
#include <QVector>

namespace corvane {

struct MergedOptions {
    QByteArray text;          // the new options text for the row
    qint32 newId = 0;         // the id the service gives the object
    int serviceItems = 0;     // how many items the service's text held
    QVector<GroupRow> groups; // the service's group list (when it held one)
    bool hasGroups = false;
    bool hasDescription = false;  // the description came with the input names
    QString description;
};

// Merges `service` into `o` (updated in memory). `groups` is the download's
// group list, written when the service's text has none.
MergedOptions merge_service_options(const QByteArray& service, obj& o, const QVector<GroupRow>& groups);

}  // namespace corvane
