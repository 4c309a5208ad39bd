#pragma once
// One row of sgroups_objects, the groups of tracked objects.
#include <QString>
#include <QtGlobal>

namespace corvane {

struct GroupRow {
    qint32 id = 0;
    QString name;
    bool operator==(const GroupRow&) const = default;
};

}  // namespace corvane
