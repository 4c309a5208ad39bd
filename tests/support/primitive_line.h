#pragma once
// A two-point line primitive with the given caption, as the primitive
// groups' tests store and load it.
#include "map/object_tool_data.h"

#include <QString>

namespace corvane::test {

inline Primitive primitiveLine(const QString& comment)
{
    Primitive p;
    p.object_type = 2;
    p.comment = comment;
    p.m1 = 1;
    p.m2 = 24;
    p.contour_width = 4;
    p.vertices = {{37.5, 55.75}, {37.625, 55.75}};
    return p;
}

}  // namespace corvane::test
