#pragma once
// One message of an object as the program keeps it in memory: the last
// position of a tracked object. Times are stored time (as the device
// reported it), split into the date (whole day count) and the time of day
// (fraction).
#include "data/gps_fix.h"

namespace corvane {

struct gpsPoint : PlacedFix {
    qint32 id_obj = 0;
    qint64 id = 0;  // row id of the message
};

}  // namespace corvane
