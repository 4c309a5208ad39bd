#pragma once
// The values one device message carries, as the decoders, the objects'
// last positions and the stored rows pass them on. The moment is kept the
// way it is stored: the date (whole day count) and the time of day
// (fraction) apart, so that a date and a time read back from a table or a
// status text keep their exact values.
#include <QString>
#include <QtGlobal>

#include <cmath>

namespace corvane {

struct GpsFix {
    double date = 0;  // whole days of the stored time
    double time = 0;  // its fraction
    double lat = 0;   // degrees; 255 in both: no position
    double lon = 0;
    qint64 height = 0;     // metres; sensor messages: the sensor number
    qint64 speed = 0;      // knots; events: their parameter; sensor messages: the value
    qint64 satellite = 0;  // satellites in use; sensor kinds 6 and 7: packed flags
    qint32 message = 0;    // message code, 255 a position
    qint32 starter = 0;    // ignition key: 0 on, 1 off
    qint32 online = 0;     // 1 received online, 0 from the device's memory
    qint32 system = 0;     // 0 GPS, 1 GLONASS, 2 both
    qint32 angle = 0;      // course in degrees, negative: none
    qint32 sim = 0;        // SIM card in use: 0 first, 1 second

    // The stored moment as one day count. setMoment splits it so that
    // moment() gives back exactly the value set (any day count not between
    // -1 and 0).
    double moment() const { return date + time; }
    void setMoment(double t)
    {
        date = std::floor(t);
        time = t - date;
    }

    // The fix part of a record built on it, to copy as a whole.
    GpsFix& fix() { return *this; }
    const GpsFix& fix() const { return *this; }

    bool operator==(const GpsFix&) const = default;
};

// A fix with the control point it lies at: the last position of an object.
struct PlacedFix : GpsFix {
    static constexpr int kContrLength = 64;

    QString contr;           // control-point name, at most kContrLength characters
    bool contrFlag = false;  // contr names a real place (not "-" and not "NOP")
    double lcontr = 0;       // distance to the control point

    PlacedFix& placed() { return *this; }
    const PlacedFix& placed() const { return *this; }

    bool operator==(const PlacedFix&) const = default;
};

}  // namespace corvane
