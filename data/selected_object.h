#pragma once
// The working copy of one object's settings: the object being shown or
// edited. The fuel, report and device code read it; the objects directory
// and the properties dialog fill it before they store an object's options
// text. refresh_f_level copies an object into it; save_f_level writes it as
// the options text of a gps_objects row.
#include "data/object_options_blob.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include <array>

namespace corvane {

class Objects;
struct obj;

struct SelectedObject {
    double selChargeFuel = 0;  // litres per 100 km
    qint32 selMinFuel1 = 0;
    qint32 selMaxFuel1 = 4096;
    qint32 selCapacity1 = 40;
    qint32 selFuelJump1 = 5;
    qint32 selMinFuel2 = 0;
    qint32 selMaxFuel2 = 4096;
    qint32 selCapacity2 = 40;
    qint32 selFuelJump2 = 5;
    QVector<CalibrationPoint> selCalib1;
    QVector<CalibrationPoint> selCalib2;
    std::array<QString, 3> selInputNames;
    double selIdleFuel = 1.0;  // litres per hour
    qint32 selIcon = 0;
    bool selTwoTanks = false;
    QString selImei;
    QString selPass;
    quint8 selObjFilterPreset = 0;
    qint32 selGroupId = 0;
    qint32 selRecordCounter = 0;
    double selFuelCoef = 1.0;
    double selPrtm1 = 0;
    double selPrkm1 = 0;
    double selPrtm2 = 0;
    double selPrkm2 = 0;
    smservice selSms;
    bool selFederalServer = false;
    QString selServerAddress;  // "address:port"
    qint32 selServerType = 0;  // 0 "Не передавать", 1 "Winalon", 2 "Nis", 3 "EGTS"
    bool selNoSatAlarm = false;
    qint32 selNoSatSeconds = 3600;
};

// The settings of one object as selected-object values.
SelectedObject selectedFrom(const obj& o);

// refresh_f_level: copies object `position` (from 0) of allObjects into
// objects.sel. False, with sel unchanged, for a position outside the array.
// The caller applies the object's filter preset afterwards (refresh_filters).
bool refresh_f_level(Objects& objects, int position);

// The options text items of selected-object values, for the row of object
// `idObj` and the given group list.
ObjectOptions optionsFrom(const SelectedObject& sel, qint32 idObj, const QVector<GroupRow>& groups);

// save_f_level: writes `sel` as the options text of the gps_objects row
// with this id (its id_obj is read from the row, the group list from
// sgroups_objects). False with *error when the row is missing or a
// statement fails; the stored text is then unchanged.
bool save_f_level(QSqlDatabase& db, qint64 rowId, const SelectedObject& sel, QString* error = nullptr);

}  // namespace corvane
