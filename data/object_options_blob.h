#pragma once
// The per-object settings text kept in blob `options` of gps_objects
// ("flevel.blb"): fuel calibration of both tanks, input names, idle
// consumption, icon, filter preset, SMS notification, forwarding to an
// outside server and the no-satellite alarm. One value per line, cp1251,
// CR LF. Other workstations and the remote service read these bytes, so
// the writer keeps them exact; the reader is tolerant of older, shorter
// layouts, LF line ends and a missing final line end.
#include "data/group_row.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include <array>

namespace corvane {

struct CalibrationPoint {
    quint16 raw = 0;
    quint16 litres = 0;
    bool operator==(const CalibrationPoint&) const = default;
};

// SMS notification settings of one object. The ten events, in order: loss
// of on-board power, power restored, built-in battery low, alarm button
// pressed, released, car alarm triggered, restored, input triggered,
// restored, built-in battery restored.
struct smservice {
    std::array<QString, 10> names;
    std::array<bool, 10> enabled{};
    QString login;
    QString password;
    bool translit = false;
    QString text;   // the message template
    QString phone;
    bool operator==(const smservice&) const = default;
};

// Address of the forwarding server that earlier versions used by default;
// the reader recognises it when it converts the old forwarding layout.
inline constexpr char kFormerForwardingServer[] = "198.51.100.23";

// The twenty items of the text, in file order.
struct ObjectOptions {
    QVector<CalibrationPoint> calibration1;  // 1
    std::array<QString, 3> inputNames;       // 2
    double idleFuel = 1.0;                   // 3 litres per hour
    qint32 fuelJump1 = 5;                    // 4 litres
    qint32 icon = 0;                         // 5
    qint32 minFuel2 = 0;                     // 6
    qint32 maxFuel2 = 4096;
    qint32 capacity2 = 40;
    qint32 fuelJump2 = 5;
    QVector<CalibrationPoint> calibration2;
    bool twoTanks = false;                   // 7
    QString imei;                            // 8 (written, skipped by the reader)
    qint32 filterPreset = 0;                 // 9
    qint32 groupId = 0;                      // 10 (the loader takes the group from its column)
    QVector<GroupRow> groups;
    QString pass;                            // 11 (written, skipped by the reader)
    qint32 recCounter = 0;                   // 12
    double fuelCoef = 1.0;                   // 13
    smservice sms;                           // 14, 15
    bool fedEnabled = false;                 // 16
    QString fedAddress;                      // 17: "address:port"
    qint32 fedProtocol = 0;                  //     0 none, 1 Winalon, 2 Nis, 3 EGTS
    qint32 idObj = 0;                        // 18 (written, skipped by the reader)
    bool noSatAlarm = false;                 // 19
    qint32 noSatSeconds = 3600;              // 20
};

// The complete text, items 1 to 20. Every line of text has its CR and LF
// replaced by a blank, so no value can shift the lines after it.
QByteArray writeObjectOptions(const ObjectOptions& o);

struct OptionsReadResult {
    bool ok = true;
    // The text ended right after item 9: a layout older than the group list.
    bool oldLayout = false;
    // The last item read (1..20); 0 for an empty text.
    int items = 0;
    QString error;  // why the text was refused
    // The lines the reader does not take into `o`, as they stood (empty
    // when the text ended before them): the device number (item 8) and
    // the object's number (item 18).
    QString imeiLine;
    QString idObjLine;
};

// Reads the text into `o`. Item 1 is read when the text is not empty; each
// later item only when the text has not ended before it; an item that is
// missing keeps the value `o` held. Items 3 to 5 fall back to 1.0, 5 and 0
// when they do not parse. Any other value that does not parse, or an item
// that ends halfway, refuses the text: ok is false, `error` says where,
// and `o` is left exactly as it was.
OptionsReadResult readObjectOptions(const QByteArray& bytes, ObjectOptions& o);

// " 2.50000000000000E+0000": sign or blank, one digit, ".", 14 digits, "E",
// sign, 4 exponent digits. The form of item 3.
QString optionsRealText(double x);

}  // namespace corvane
