#pragma once
// Groups of primitives in the database (sobj_groups, primitives,
// sobj_coords): the list with each row's id, adding, renaming (refused when
// another group has exactly the name), activating, deleting with the
// primitives and vertices, saving the editor's primitives into a group and
// loading a group, and the active groups as a map file's content. Every
// value is bound; new ids come from the insert itself; names and comments
// are compared exactly (the tables' collation would take "a" for "A").
#include <QSqlDatabase>
#include <QString>

#include <vector>

#include "geo/kvq_file.h"
#include "map/object_tool_data.h"

namespace corvane {

struct PrimitiveGroupRow {
    qint64 id = 0;
    QString name;
    bool active = false;
};

// Every group in id order.
bool readGroups(QSqlDatabase db, std::vector<PrimitiveGroupRow>& rows, QString* error = nullptr);
// A new active group; its id in *id.
bool addGroup(QSqlDatabase db, const QString& name, qint64* id = nullptr, QString* error = nullptr);
// Renames a group; false without a statement when another group has
// exactly that name (*refused is then true).
bool renameGroup(QSqlDatabase db, qint64 id, const QString& name, bool* refused = nullptr,
                 QString* error = nullptr);
bool setGroupActive(QSqlDatabase db, qint64 id, bool active, QString* error = nullptr);
// The group's vertices, primitives and row, then ANALYZE of the three tables.
bool deleteGroup(QSqlDatabase db, qint64 id, QString* error = nullptr);
// Deletes the primitives of a group with their vertices (the group stays).
bool clearGroup(QSqlDatabase db, qint64 id, QString* error = nullptr);

// Inserts one primitive with its vertices (vertices in multi-row inserts);
// its new id in *id.
bool insertPrimitive(QSqlDatabase db, qint64 groupId, const Primitive& p, qint64* id = nullptr,
                     QString* error = nullptr);

// Saving the editor's primitives into a group.
struct SaveReport {
    bool ok = true;
    QString error;
    int saved = 0;
    // The primitives not saved because the group already has one with the
    // same comment (or the one before in the list had it), kept for the
    // editor, in their order.
    std::vector<Primitive> kept;
};
// The group becomes active; with `overwrite` its primitives are deleted
// first. A failing statement stops the save: what was saved stays saved,
// the rest is kept.
SaveReport saveIntoGroup(QSqlDatabase db, qint64 groupId, const std::vector<Primitive>& figures, bool overwrite);

// The primitives of a group in id order, vertices in id order.
bool loadGroup(QSqlDatabase db, qint64 groupId, std::vector<Primitive>& out, QString* error = nullptr);

// The active groups with their primitives, for a map file.
bool readActiveMap(QSqlDatabase db, KvqMap& map, QString* error = nullptr);

}  // namespace corvane
