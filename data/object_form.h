#pragma once
// What the object properties dialog holds when it is confirmed, as the
// texts and choices of its controls, and how each becomes a column of the
// object's gps_objects row or a selected-object setting: a number field
// that does not parse gives its fallback (for adding and editing alike,
// except the tank-2 maximum: 4096 when adding, 0 when editing).
#include "data/objects.h"
#include "shell/data_source.h"

#include <QString>

#include <array>
#include <optional>

namespace corvane {

struct ObjectForm {
    std::optional<qint32> groupId;  // the chosen group's id; none chosen: empty
    QString number;                 // edid_obj
    QString name;                   // edName
    QString imei;                   // edimei
    QString gosNumber;              // edGos_Number
    QString chargeFuel;             // edCharge_Fuel
    QString description;            // mmDescription
    QString minFuel1, maxFuel1, capacity1, tolerance1;
    QString minFuel2, maxFuel2, capacity2, tolerance2;
    bool twoTanks = false;
    QString maxSpeed;
    QString idleFuel;
    std::array<QString, 3> inputNames;
    int type = 0;                   // cbType position
    QString pass;
    int filterPreset = 0;           // rgFilters
    QString recCounter;             // edCount
    QString drtCoef;                // edDRT
    bool noSatAlarm = false;
    QString noSatSeconds;
    QString fedAddress;
    int fedProtocol = 0;            // cbServer position
    int icon = 0;
    // The odometer: taken only when its dialog was opened.
    bool mileageChanged = false;
    double prtm1 = 0, prtm2 = 0;
    QString prkm1, prkm2;
};

// The columns of a gps_objects row an add or an edit writes.
struct ObjectColumns {
    qint32 idObj = 0;
    qint32 idGroup = 0;
    QString name;
    QString imei;
    QString gosNumber;
    double chargeFuel = 10;
    QString description;
    qint32 minFuel = 0, maxFuel = 0, capacity = 40;
    qint32 maxSpeed = 200;
    QString pass;
    qint32 type = 0;
    double prtm1 = 0, prtm2 = 0, prkm1 = 0, prkm2 = 0;
};

// The object number of the form: a whole number above 0, else empty.
std::optional<qint32> formNumber(const ObjectForm& form);

// The IMEI rule. Stored: in data-source mode 6 a whole (64-bit) number
// becomes its 16 upper-case hexadecimal digits (two's complement for a
// negative one); anything else, and every text in the other modes, stays
// as typed. Shown: in mode 6 a stored text of 16 hexadecimal digits is
// shown as the (signed 64-bit) number it spells in decimal; any other text
// is shown as stored, so that storing the dialog again does not change it.
QString storedImei(const QString& typed, DataSource source);
QString shownImei(const QString& stored, DataSource source);

// The columns of the form; `current` supplies the odometer when the form
// did not change it (editing); adding passes none and stores 0.
ObjectColumns formColumns(const ObjectForm& form, bool adding, DataSource source, const obj* current = nullptr);

// Writes the form's settings into the selected-object values (the
// calibration tables already there are left alone).
void applyFormSettings(const ObjectForm& form, bool adding, DataSource source, SelectedObject& sel);

}  // namespace corvane
