#pragma once
// An object form whose every field Apply asks for holds, with the initial
// tank limits and norms of a new object.
#include "data/object_form.h"

namespace corvane::test {

inline ObjectForm sampleForm(qint32 groupId, const QString& number, const QString& name, const QString& plate)
{
    ObjectForm f;
    f.groupId = groupId;
    f.number = number;
    f.name = name;
    f.gosNumber = plate;
    f.chargeFuel = QStringLiteral("10");
    f.minFuel1 = f.minFuel2 = QStringLiteral("0");
    f.maxFuel1 = f.maxFuel2 = QStringLiteral("4095");
    f.capacity1 = f.capacity2 = QStringLiteral("40");
    f.tolerance1 = f.tolerance2 = QStringLiteral("5");
    f.maxSpeed = QStringLiteral("200");
    f.idleFuel = QStringLiteral("1");
    return f;
}

}  // namespace corvane::test
