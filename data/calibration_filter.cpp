/*
 * Turns the tank's three limit texts into numbers and cleans a calibration table by them, sorting
 * first and then dropping points.
 */
#include "data/calibration_filter.h"

#include "shell/numtext.h"

#include <algorithm>

namespace corvane {

TankLimits tankLimits(const QString& minimum, const QString& maximum, const QString& capacity)
{
    bool ok1 = false, ok2 = false, ok3 = false;
    TankLimits t;
    t.minimum = parseInt(minimum, &ok1);
    t.maximum = parseInt(maximum, &ok2);
    t.capacity = parseInt(capacity, &ok3);
    if (!ok1 || !ok2 || !ok3)
        return TankLimits();
    return t;
}

void filterCalibration(QVector<CalibrationPoint>& points, const TankLimits& limits)
{
    const qint64 lo = limits.minimum;
    const qint64 hi = limits.maximum;
    // The sort is stable, so points of equal raw value keep their order. Equal limits give no
    // direction: nothing is sorted and only the capacity is tested.
    if (lo < hi)
        std::stable_sort(points.begin(), points.end(),
                         [](const CalibrationPoint& a, const CalibrationPoint& b) { return a.raw < b.raw; });
    else if (hi < lo)
        std::stable_sort(points.begin(), points.end(),
                         [](const CalibrationPoint& a, const CalibrationPoint& b) { return a.raw > b.raw; });
    // Runs backwards so that a removal does not shift points still to be tested.
    for (int i = int(points.size()) - 1; i >= 0; --i) {
        const qint64 raw = points[i].raw;
        // Limits themselves are kept: with 4000 empty and 100 full, raw 4000 stays and 50 goes.
        bool out = qint64(points[i].litres) > limits.capacity;
        if (lo < hi)
            out = out || raw < lo || raw > hi;
        else if (hi < lo)
            out = out || raw > lo || raw < hi;
        if (out)
            points.removeAt(i);
    }
}

}  // namespace corvane
