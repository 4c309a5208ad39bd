#pragma once
// The device models a tracked object's `type` names, by index: the list of
// the object properties dialog and the "Тип" column of the objects
// directory.
#include <QStringList>

namespace corvane {

inline QStringList deviceModelNames()
{
    return {QStringLiteral("Tarvisk-1..4"), QStringLiteral("Tarvisk-5")};
}

}  // namespace corvane
