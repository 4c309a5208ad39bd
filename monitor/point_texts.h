#pragma once
// The texts of loaded records: the point list's lines, the labels of
// checked positions on the map and the car picture's hint. Each is built
// from named texts and values joined exactly as the lists and the map have
// always shown them.
#include "monitor/gps_point.h"

#include <QString>

#include <functional>
#include <optional>

namespace corvane {

struct Settings;

// "dd-mm-yyyy hh:mm:ss" of a day count; only the date at exactly midnight
// (the program's fixed date-time format).
QString DateTimeToStr(double t);
// "dd-mm-yyyy".
QString DateToStr(double t);
// "hh:mm:ss".
QString TimeToStr(double t);

// The shown-text switches and what the texts need besides the record.
struct PointTextContext {
    bool infoTime = true;
    bool infoCoords = true;
    bool showUncontrolledCoords = true;
    bool infoHeight = true;
    bool infoSpeed = true;
    bool infoSatellites = false;
    bool infoCourse = false;
    bool infoIgnition = false;
    bool infoSimNumber = false;
    bool infoOnlineStatus = false;
    bool speedInKmh = false;
    int coordFormat = 1;
    double tzOffset = 0;
    bool seasonalTime = false;
    double now = 0;  // local now, for the daylight correction
    // The id of SIM profile 1 (sim 0) or 2 (sim 1) of the object's settings
    // last reported by the device; none when the object is not loaded.
    std::function<std::optional<int>(qint32 idObj, int sim)> simProfileId;
    // The text of a device message (decode_mess); none: the intake's texts
    // without object data.
    std::function<QString(const TrackPoint& p)> messageText;

    static PointTextContext fromSettings(const Settings& s, double tzOffset, double now);
    double local(double stored) const;
};

class IntakeObjects;

// The text of a device message by the intake's decoder; with `objects` the
// fuel lines read the object's calibration and a sensor line the selected
// object's input name.
QString deviceMessageText(const TrackPoint& p, const IntakeObjects* objects = nullptr);

// One line of the point list. `standstillNumber` is the number the next
// stop or parking line gets; it is counted down by such a line.
QString pointListLine(const TrackPoints& points, const TrackPoint& p, const PointTextContext& ctx,
                      int& standstillNumber);

// The label of a checked record on the map.
QString trackLabelText(const TrackPoints& points, const TrackPoint& p, const PointTextContext& ctx);

// Which named texts a car hint takes: those of a database row, or those of
// the object's last known position.
enum class CarHintSource { Row, LastKnown };
// The car picture's hint. `objectSatellites`: satellites of the object's
// last known position (the satellite part shows only when above 2).
QString carHintText(const QString& contr, const TrackPoint& p, int objectSatellites, CarHintSource source,
                    const PointTextContext& ctx);

// "[cam]" removed whatever its letter case.
QString withoutCamTag(QString s);

}  // namespace corvane
