#pragma once
// One message of an object as the program keeps it in memory: the last
// position of a tracked object, a loaded track point. Times are stored time
// (as the device reported it), split into the date (whole day count) and
// the time of day (fraction).
#include <QString>
#include <QtGlobal>

namespace corvane {

struct gpsPoint {
    qint32 id_obj = 0;
    QString contr;           // control-point name, at most kContrLength characters
    bool contrFlag = false;  // contr names a real place (not "-" and not "NOP")
    double lcontr = 0;       // distance to the control point
    double date = 0;         // whole days
    double time = 0;         // fraction of a day
    double lat = 0;
    double lon = 0;
    qint64 height = 0;
    qint64 speed = 0;
    qint64 id = 0;           // row id of the message
    qint64 satellite = 0;
    qint32 online = 0;       // 0/1
    qint32 message = 0;      // 255 position, 0 no position
    qint32 starter = 0;      // ignition 0/1
    qint32 angle = 0;        // course
    qint32 system = 0;       // navigation system
    qint32 sim = 0;

    static constexpr int kContrLength = 64;
};

}  // namespace corvane
