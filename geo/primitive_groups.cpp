/*
 * Keeps groups of primitives in three database tables: sobj_groups holds the groups, primitives
 * points to its group by id_group, and sobj_coords points to its primitive by id_obj. Saving
 * writes a primitive first, because its vertices need the new id; loading joins the two tables
 * again and readActiveMap gathers the active groups. Steps run in sequence and stop at the first
 * failure, which is reported as false or in the SaveReport.
 */
#include "geo/primitive_groups.h"

#include "data/bound_statement.h"
#include "geo/primitive_store.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace corvane {
namespace {

bool run(QSqlQuery& q, QString* error)
{
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

// The table name is joined into the statement because it cannot be bound, so pass only fixed
// names. On MySQL this statement also commits an open transaction.
bool analyze(QSqlDatabase db, const char* table, QString* error)
{
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("ANALYZE TABLE ") + QLatin1String(table)))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

constexpr int kVertexBatch = 500;

// Writes up to 500 vertices per statement: 1200 take batches of 500, 500 and 200, and an empty
// list succeeds without a query. No position is stored and loadGroup sorts by row id, so vertices
// must be inserted in drawing order.
bool insertVertices(QSqlDatabase db, qint64 id, const std::vector<LonLatPoint>& vertices, QString* error)
{
    for (size_t start = 0; start < vertices.size(); start += kVertexBatch) {
        const size_t n = std::min<size_t>(kVertexBatch, vertices.size() - start);
        QString sql = QStringLiteral("INSERT INTO sobj_coords (id_obj, lon, lat) VALUES ");
        for (size_t i = 0; i < n; ++i)
            sql += i ? QStringLiteral(", (?, ?, ?)") : QStringLiteral("(?, ?, ?)");
        QVariantList values;
        values.reserve(qsizetype(n * 3));
        for (size_t i = 0; i < n; ++i) {
            values << id << vertices[start + i].lon << vertices[start + i].lat;
        }
        if (!execBound(db, sql, values, error))
            return false;
    }
    return true;
}

// The comments a group's primitives have.
bool groupComments(QSqlDatabase db, qint64 groupId, QSet<QString>& out, QString* error)
{
    out.clear();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT comment FROM primitives WHERE id_group=?"));
    q.addBindValue(groupId);
    if (!run(q, error))
        return false;
    while (q.next())
        out.insert(q.value(0).toString());
    return true;
}

}  // namespace

bool readGroups(QSqlDatabase db, std::vector<PrimitiveGroupRow>& rows, QString* error)
{
    rows.clear();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT id, name, active FROM sobj_groups ORDER BY id"));
    if (!run(q, error))
        return false;
    while (q.next())
        rows.push_back(PrimitiveGroupRow{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toInt() != 0});
    return true;
}

bool addGroup(QSqlDatabase db, const QString& name, qint64* id, QString* error)
{
    return execBound(db, QStringLiteral("INSERT INTO sobj_groups (name, active) VALUES (?, 1)"), {name}, error, id);
}

// False means either a taken name or a database error; refused tells them apart. The group's own
// row is skipped, so its present name is accepted. Names differing only in case count as
// different.
bool renameGroup(QSqlDatabase db, qint64 id, const QString& name, bool* refused, QString* error)
{
    if (refused)
        *refused = false;
    std::vector<PrimitiveGroupRow> rows;
    if (!readGroups(db, rows, error))
        return false;
    for (const PrimitiveGroupRow& r : rows)
        if (r.id != id && r.name == name) {
            if (refused)
                *refused = true;
            return false;
        }
    return execBound(db, QStringLiteral("UPDATE sobj_groups SET name=? WHERE id=?"), {name, id}, error);
}

bool setGroupActive(QSqlDatabase db, qint64 id, bool active, QString* error)
{
    return execBound(db, QStringLiteral("UPDATE sobj_groups SET active=? WHERE id=?"), {active ? 1 : 0, id}, error);
}

// Vertices go first: they are found through their primitive's id_group, and with the primitives
// gone the join would match nothing. The group's own row stays.
bool clearGroup(QSqlDatabase db, qint64 id, QString* error)
{
    return execBound(db,
                     QStringLiteral("DELETE sobj_coords FROM sobj_coords "
                                    "JOIN primitives ON sobj_coords.id_obj=primitives.id WHERE primitives.id_group=?"),
                     {id}, error) &&
           execBound(db, QStringLiteral("DELETE FROM primitives WHERE id_group=?"), {id}, error);
}

// clearGroup needs only the id, so it still works once the group's row is gone.
bool deleteGroup(QSqlDatabase db, qint64 id, QString* error)
{
    return execBound(db, QStringLiteral("DELETE FROM sobj_groups WHERE id=?"), {id}, error) &&
           analyze(db, "sobj_groups", error) && clearGroup(db, id, error) && analyze(db, "sobj_coords", error) &&
           analyze(db, "primitives", error);
}

// Columns and values pair up by position, 18 of each, so a new field must take the same place in
// both lists.
bool insertPrimitive(QSqlDatabase db, qint64 groupId, const Primitive& p, qint64* id, QString* error)
{
    qint64 newId = 0;
    if (!execBound(db,
                   QStringLiteral("INSERT INTO primitives (comment, ccolr, ccolg, ccolb, ccola, pcolr, pcolg, pcolb, "
                                  "pcola, contour_width, contour_dash, paint_hatch, m1, m2, object_type, font_size, "
                                  "code, id_group) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {p.comment, p.contour.r, p.contour.g, p.contour.b, p.contour.a, p.fill.r, p.fill.g, p.fill.b,
                    p.fill.a, p.contour_width, p.contour_dash, p.paint_hatch, p.m1, p.m2, p.object_type, p.font_size,
                    p.code, groupId},
                   error, &newId))
        return false;
    if (id)
        *id = newId;
    return insertVertices(db, newId, p.vertices, error);
}

// Stores the figures whose comment the group does not have yet and hands the others back in kept.
// A failure also keeps the failing figure and those after it: of five figures, with index 1 a
// repeat and a failure at index 3, saved is 2 and kept holds 1, 3 and 4.
SaveReport saveIntoGroup(QSqlDatabase db, qint64 groupId, const std::vector<Primitive>& figures, bool overwrite)
{
    SaveReport r;
    const auto stop = [&](size_t from) {
        r.ok = false;
        for (size_t i = from; i < figures.size(); ++i)
            r.kept.push_back(figures[i]);
        return r;
    };
    if (!setGroupActive(db, groupId, true, &r.error))
        return stop(0);
    if (overwrite &&
        !(clearGroup(db, groupId, &r.error) && analyze(db, "sobj_coords", &r.error) && analyze(db, "primitives", &r.error)))
        return stop(0);
    // Read after the clearing, so with overwrite only repeats within figures are held back.
    QSet<QString> comments;
    if (!groupComments(db, groupId, comments, &r.error))
        return stop(0);
    for (size_t i = 0; i < figures.size(); ++i) {
        const Primitive& f = figures[i];
        if (comments.contains(f.comment)) {
            r.kept.push_back(f);
            continue;
        }
        if (!insertPrimitive(db, groupId, f, nullptr, &r.error))
            return stop(i);
        // Makes repeats within the list count too: of two figures with empty comments, the first
        // is stored and the second kept.
        comments.insert(f.comment);
        ++r.saved;
    }
    return r;
}

bool loadGroup(QSqlDatabase db, qint64 groupId, std::vector<Primitive>& out, QString* error)
{
    out.clear();
    QSqlQuery q(db);
    // Has to be set before the query runs; the rows can then be read only once, from first to
    // last.
    q.setForwardOnly(true);
    // A primitive with three vertices gives three rows with the same first 18 columns. LEFT JOIN
    // keeps one without vertices as a single row with null lon and lat, and the sort keeps each
    // primitive's rows together.
    q.prepare(QStringLiteral(
        "SELECT primitives.id, primitives.comment, primitives.ccolr, primitives.ccolg, primitives.ccolb, "
        "primitives.ccola, primitives.pcolr, primitives.pcolg, primitives.pcolb, primitives.pcola, "
        "primitives.contour_width, primitives.contour_dash, primitives.paint_hatch, primitives.m1, primitives.m2, "
        "primitives.object_type, primitives.font_size, primitives.code, sobj_coords.lon, sobj_coords.lat "
        "FROM primitives LEFT JOIN sobj_coords ON sobj_coords.id_obj=primitives.id "
        "WHERE primitives.id_group=? ORDER BY primitives.id, sobj_coords.id"));
    q.addBindValue(groupId);
    if (!run(q, error))
        return false;
    appendPrimitiveRows(q, out);
    return true;
}

// Replaces only the map's groups. An active group without primitives is still added, and after a
// failure the map holds the groups read so far, so check the result before using it.
bool readActiveMap(QSqlDatabase db, KvqMap& map, QString* error)
{
    map.groups.clear();
    std::vector<PrimitiveGroupRow> rows;
    if (!readGroups(db, rows, error))
        return false;
    for (const PrimitiveGroupRow& g : rows) {
        if (!g.active)
            continue;
        KvqGroup group;
        group.name = g.name;
        if (!loadGroup(db, g.id, group.primitives, error))
            return false;
        map.groups.push_back(std::move(group));
    }
    return true;
}

}  // namespace corvane
