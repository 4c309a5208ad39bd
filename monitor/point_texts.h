#pragma once
// The texts of loaded records: the point list's lines, the labels of
// checked positions on the map and the car picture's hint. Each is built
// from named texts and values joined exactly as the lists and the map have
// always shown them.
#include "map/hint_texts.h"
#include "monitor/gps_point.h"

#include <QString>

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

// The text of a device message (decode_mess) with the objects' data.
class DeviceMessageTexts {
public:
    virtual ~DeviceMessageTexts() = default;
    virtual QString messageText(const TrackPoint& p) = 0;
};

// The shown-text switches and what the texts need besides the record: the
// hints' switches, clock and SIM profiles, and the list's own parts.
struct PointTextContext : HintTextContext {
    int coordFormat = 1;
    // Where device message texts come from; none: the intake's texts
    // without object data.
    DeviceMessageTexts* messages = nullptr;

    static PointTextContext fromSettings(const Settings& s, double tzOffset, double now);
    // Local time of a stored day count.
    double local(double stored) const;
    using HintTextContext::local;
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
