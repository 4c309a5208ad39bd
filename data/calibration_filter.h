#pragma once
// The cleaning of a fuel tank's calibration table: the points sorted along
// the sensor's direction (rising when the empty value is below the full
// one, falling when above) and every point dropped whose raw value lies
// outside the tank's limits or whose litres exceed its capacity.
#include "data/object_options_blob.h"

#include <QString>
#include <QVector>

namespace corvane {

struct TankLimits {
    qint64 minimum = 0;
    qint64 maximum = 4096;
    qint64 capacity = 40;
    bool operator==(const TankLimits&) const = default;
};

// The limits as the properties dialog holds them; when any of the three
// texts is not a whole number all three fall back to 0, 4096 and 40.
TankLimits tankLimits(const QString& minimum, const QString& maximum, const QString& capacity);

// filter_f_level / filter_f_level2 on one table.
void filterCalibration(QVector<CalibrationPoint>& points, const TankLimits& limits);

}  // namespace corvane
