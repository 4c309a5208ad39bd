#pragma once
// The texts of the hint targets on the map, one function per source, and
// the records the sources hand over for them. The records carry what the
// texts need; the subsystems that own the data (track, positions of all
// vehicles, stops, fuel events, photo points, the security program) fill
// them on request.
#include "data/gps_fix.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

#include "shell/settings.h"

namespace corvane {

// Hint kinds (the icon drawn before a line).
enum HintKind : quint8 {
    kHintTrackPoint = 0,
    kHintControlPoint = 1,
    kHintParking = 2,
    kHintStop = 3,
    kHintVehicle = 6,  // an object of the all-vehicles view, or the header line
    kHintPhotoBookmark = 7,
    kHintHalvornObject = 10,
    kHintHalvornEvent = 11,
    kHintSignBookmark = 12,
    kHintPlainBookmark = 13,
    kHintPhotoPoint = 14,
    kHintWikiPolygon = 15,
    kHintFuelEvent = 16,
    kHintPeopleMap = 17,
    kHintUserMap = 18,
};

// Longest hint text; longer texts are cut.
inline constexpr int kHintTextMax = 255;

// The settings and clock the texts read.
struct HintTextContext {
    bool infoTime = true;
    bool infoCoords = true;
    bool showUncontrolledCoords = true;
    bool infoSpeed = true;
    bool infoHeight = true;
    bool infoSatellites = false;
    bool infoCourse = false;
    bool infoIgnition = false;
    bool infoSimNumber = false;
    bool infoOnlineStatus = false;
    bool speedInKmh = false;
    bool seasonalTime = false;
    double tzOffset = 0;  // days, UTC minus local
    double now = 0;       // local now (day count), for the daylight correction
    // The sim_id of SIM profile 1 (sim 0) or 2 (sim 1) of an object's second
    // device settings blob; none when the object is not in allObjects.
    std::function<std::optional<int>(qint32 idObj, int sim)> simProfileId;

    static HintTextContext fromSettings(const Settings& s, double tzOffset, double now);
    // Local time of a stored date and time: whole days of the date + time -
    // whole days of the time - tzOffset, then the daylight correction.
    double local(double date, double time) const;
};

// What the position part and the values of a point's text need: the
// message itself, whose place (`contr`) is the text the hint names it by and
// `lcontr` the metres to that control point.
struct HintPointValues {
    PlacedFix fix;
    bool controlPoint = false;  // the place is a control point: its distance is shown
    qint32 idObj = 0;           // the point's object
};

// A message of the loaded track (trackPoints).
struct HintTrackPoint : HintPointValues {
    bool position = false;  // message code 255
};

// The last position of an object in the all-vehicles view (idObj is the
// object's number).
struct HintVehicle : HintPointValues {
    bool shown = true;
    QString name;
    QString plate;
    int iconType = 0;  // pngCar icon type
};

// A ready-made hint item a layer appends while it draws (`hintItems`), such
// as the car at the last position before the period: its text is complete.
struct HintItem {
    double lon = 0;
    double lat = 0;
    QString text;
    bool named = false;
    double date = 0;  // whole days
    double time = 0;  // fraction of a day
};

// A parking or stop mark: its end (stored moment) and duration (days).
struct HintStandstill {
    double lon = 0;
    double lat = 0;
    double end = 0;
    double duration = 0;
};

// A fuel fill (amount > 0) or drain (amount < 0), litres.
struct HintFuelEvent {
    double lon = 0;
    double lat = 0;
    double moment = 0;  // stored
    double amount = 0;
};

struct HintPhotoPoint {
    double lon = 0;
    double lat = 0;
    QString name;
    QString snippet;  // the second text
};

struct HintHalvornEvent {
    double lon = 0;
    double lat = 0;
    double moment = 0;  // stored
    qint32 object = 0;
    qint32 partition = 0;
    qint32 code = 0;
    QString codeName;  // from halvornEventNames; empty when the code is not there
    bool codeKnown = false;
    QString text1;
    QString text2;
};

struct HintHalvornObject {
    double lon = 0;
    double lat = 0;
    qint32 object = 0;
    qint32 partition = 0;
    QString text1;
    QString text2;
};

// "dd.mm.yyyy" (year unpadded) and "hh:mm:ss" of a day count; the date and
// time text of the program's fixed format ("dd-mm-yyyy hh:mm:ss", the date
// alone at midnight).
QString hintDateText(double t);
QString hintTimeText(double t);
QString hintDateTimeText(double t);

// The navigation system part: " (GPS) ", " (ГЛОНАСС) ", " (GPS+ГЛОНАСС) ".
QString navigationSystemText(quint8 system);

QString trackPointHintText(const HintTrackPoint& p, const HintTextContext& ctx);
// distanceKm: distance from the current point (cut to 1 decimal); pinned:
// the object lies outside the picture and its position was pinned inside.
QString vehicleHintText(const HintVehicle& v, bool pinned, double distanceKm,
                        const HintTextContext& ctx);
QString parkingHintText(const HintStandstill& s, const HintTextContext& ctx);
QString stopHintText(const HintStandstill& s, const HintTextContext& ctx);
QString fuelHintText(const HintFuelEvent& e, const HintTextContext& ctx);
QString photoHintText(const HintPhotoPoint& p);
QString halvornEventHintText(const HintHalvornEvent& e, const HintTextContext& ctx);
QString halvornObjectHintText(const HintHalvornObject& o);

// The header line of the selected object: "Объект" + id + ": \"name\" (plate)".
QString selectedObjectHeader(qint32 idObj, const QString& name, const QString& plate);

// The object number a vehicle line carries between "Объект:" and the next
// blank; none when it cannot be read.
std::optional<qint32> vehicleNumberOfLine(const QString& line);

// A text cut to kHintTextMax characters.
QString cutHintText(const QString& text);

}  // namespace corvane
