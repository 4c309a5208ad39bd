#pragma once
// The groups of tracked objects (table sgroups_objects): the list the
// groups directory shows and its three changes. Names are bound, so any
// text, quotes included, is stored as typed. Failures throw DbError.
#include "data/group_row.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>

namespace corvane {

// Every group in id order.
QVector<GroupRow> readGroups(QSqlDatabase& db);

// Adds a group; returns its id.
qint32 addGroup(QSqlDatabase& db, const QString& name);
void renameGroup(QSqlDatabase& db, qint32 id, const QString& name);
// Objects of a deleted group keep their id_group; their group name is
// empty after the next load.
void deleteGroup(QSqlDatabase& db, qint32 id);

}  // namespace corvane
