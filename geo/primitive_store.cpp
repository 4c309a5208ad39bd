/*
 * Loads graphic primitives and their vertices from the database and derives a hover shape from
 * each. The joined query gives one row per vertex, and appendPrimitiveRows folds consecutive rows
 * of one id into one Primitive. read_grObjects fills a local list and hands it to replace, which
 * rebuilds both member lists in the same order, so an index means the same primitive in either.
 */
#include "geo/primitive_store.h"

#include <QPointF>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <utility>

namespace corvane {
namespace {

// Clamps in 64 bits before narrowing, so 300 becomes 255 and -5 becomes 0 instead of wrapping;
// NULL converts to 0.
quint8 clampedByte(const QVariant& v)
{
    return quint8(std::clamp<qint64>(v.toLongLong(), 0, 255));
}

quint16 clampedWord(const QVariant& v)
{
    return quint16(std::clamp<qint64>(v.toLongLong(), 0, 65535));
}

}  // namespace

void appendPrimitiveRows(QSqlQuery& q, std::vector<Primitive>& out)
{
    qint64 current = -1;
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        // The empty test makes the first row start a primitive even if its id is -1, so out.back()
        // below has an element.
        if (out.empty() || id != current) {
            current = id;
            Primitive p;
            p.comment = q.value(1).toString();
            p.contour = {clampedByte(q.value(2)), clampedByte(q.value(3)), clampedByte(q.value(4)), clampedByte(q.value(5))};
            p.fill = {clampedByte(q.value(6)), clampedByte(q.value(7)), clampedByte(q.value(8)), clampedByte(q.value(9))};
            p.contour_width = clampedWord(q.value(10));
            p.contour_dash = clampedByte(q.value(11));
            p.paint_hatch = clampedByte(q.value(12));
            p.m1 = clampedByte(q.value(13));
            p.m2 = clampedByte(q.value(14));
            p.object_type = clampedByte(q.value(15));
            p.font_size = clampedWord(q.value(16));
            p.code = clampedWord(q.value(17));
            out.push_back(std::move(p));
        }
        // Rows with ids 7, 7, 9, the last with NULL coordinates, give two primitives with two and
        // zero vertices.
        if (!q.value(18).isNull() && !q.value(19).isNull())
            out.back().vertices.push_back(LonLatPoint{q.value(18).toDouble(), q.value(19).toDouble()});
    }
}

bool readStoredPrimitives(QSqlDatabase db, std::vector<Primitive>& out, QString* error)
{
    out.clear();
    QSqlQuery q(db);
    // The rows are walked once with next(), so the driver need not cache them for going back.
    q.setForwardOnly(true);
    // Two tables carry an id: the primitive's is named explicitly.
    const bool ok = q.exec(QStringLiteral(
        "SELECT primitives.id AS pid, primitives.comment, primitives.ccolr, primitives.ccolg, "
        "primitives.ccolb, primitives.ccola, primitives.pcolr, primitives.pcolg, primitives.pcolb, "
        "primitives.pcola, primitives.contour_width, primitives.contour_dash, primitives.paint_hatch, "
        "primitives.m1, primitives.m2, primitives.object_type, primitives.font_size, primitives.code, "
        "sobj_coords.lon, sobj_coords.lat "
        "FROM primitives JOIN sobj_groups ON primitives.id_group=sobj_groups.id "
        "LEFT JOIN sobj_coords ON sobj_coords.id_obj=primitives.id "
        "WHERE sobj_groups.active=1 ORDER BY primitives.id, sobj_coords.id"));
    if (!ok) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    appendPrimitiveRows(q, out);
    return true;
}

HoverPrimitive hoverShape(const Primitive& p)
{
    HoverPrimitive h;
    h.object_type = p.object_type;
    h.comment = p.comment;
    h.lonLat.reserve(p.vertices.size());
    for (const LonLatPoint& v : p.vertices)
        h.lonLat.emplace_back(v.lon, v.lat);
    return h;
}

void StoredPrimitives::read_grObjects(QSqlDatabase db)
{
    std::vector<Primitive> list;
    // With an invalid connection or a failed query the list stays empty, and replace still clears
    // the reload flag, so the failure alone does not cause another read.
    if (db.isValid())
        readStoredPrimitives(db, list);
    replace(std::move(list));
}

void StoredPrimitives::replace(std::vector<Primitive> primitives)
{
    grObjects = std::move(primitives);
    hover.clear();
    hover.reserve(grObjects.size());
    for (const Primitive& p : grObjects)
        hover.push_back(hoverShape(p));
    grObjectsReload = false;
}

}  // namespace corvane
