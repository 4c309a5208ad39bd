#pragma once
// The stored layer of graphic primitives: every primitive of the active
// groups (tables primitives, sobj_groups, sobj_coords), loaded in one query
// and kept with its hover shapes for the map's hints. The query runs on the
// connection it is given; the list is kept on the main thread.
#include <QSqlDatabase>
#include <QString>
#include <QSqlQuery>

#include <vector>

#include "map/map_hints.h"
#include "map/object_tool_data.h"

namespace corvane {

// The primitives of the active groups by primitive id, each with its
// vertices in id order (a primitive without vertices has none). Values out
// of a field's range are held at its ends (widths at 65535, bytes at 255),
// so they draw what they can. False with *error when the query fails;
// `out` is then empty.
// Appends the primitives of an executed query whose rows are, in this order:
// id, comment, the contour and fill colours (r, g, b, a each), contour width,
// dash, hatch, m1, m2, object type, font size, code, then one vertex's lon
// and lat (NULL for a primitive without vertices), ordered by the id so that
// a primitive's vertices follow one another. Numbers are cut into their
// fields' ranges.
void appendPrimitiveRows(QSqlQuery& q, std::vector<Primitive>& out);

bool readStoredPrimitives(QSqlDatabase db, std::vector<Primitive>& out, QString* error = nullptr);

// The hover shape of a primitive for the map's hints.
HoverPrimitive hoverShape(const Primitive& p);

class StoredPrimitives {
public:
    std::vector<Primitive> grObjects;
    std::vector<HoverPrimitive> hover;  // the same list, for the hints
    bool grObjectsReload = true;         // to be read: the next draw asks for it

    // Replaces the list from the database; a failing query leaves it empty.
    // Clears grObjectsReload.
    void read_grObjects(QSqlDatabase db);
    // Replaces the list with primitives read elsewhere (with their hover
    // shapes). Clears grObjectsReload.
    void replace(std::vector<Primitive> primitives);
};

}  // namespace corvane
