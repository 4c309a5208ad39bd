/*
 * Moves one object's settings between the obj record in allObjects, the working copy in
 * Objects::sel and the stored options text. refresh_f_level fills sel through selectedFrom;
 * save_f_level goes the other way, turning a SelectedObject into ObjectOptions and then into the
 * row's text. Both mappings are written out field by field, so a setting left out of one of them
 * is dropped there without any error.
 */
#include "data/selected_object.h"

#include "data/blob_store.h"
#include "data/db_error.h"
#include "data/object_groups.h"
#include "data/objects.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace corvane {

SelectedObject selectedFrom(const obj& o)
{
    SelectedObject s;
    s.selChargeFuel = o.charge_fuel;
    s.selMinFuel1 = o.minfuel1;
    s.selMaxFuel1 = o.maxfuel1;
    s.selCapacity1 = o.capacity1;
    s.selFuelJump1 = o.level_tolerance1;
    s.selMinFuel2 = o.minfuel2;
    s.selMaxFuel2 = o.maxfuel2;
    s.selCapacity2 = o.capacity2;
    s.selFuelJump2 = o.level_tolerance2;
    s.selCalib1 = o.calibration1;
    s.selCalib2 = o.calibration2;
    s.selInputNames = o.input_names;
    s.selIdleFuel = o.idle_fuel;
    s.selIcon = o.icon;
    s.selTwoTanks = o.two_tanks;
    s.selImei = o.imei;
    s.selPass = o.pass;
    s.selObjFilterPreset = o.filter_preset;
    s.selGroupId = o.id_group;
    s.selRecordCounter = o.rec_counter;
    s.selFuelCoef = o.drt_coef;
    s.selPrtm1 = o.prtm1;
    s.selPrkm1 = o.prkm1;
    s.selPrtm2 = o.prtm2;
    s.selPrkm2 = o.prkm2;
    s.selSms = o.sms;
    s.selFederalServer = o.fed_enabled;
    s.selServerAddress = o.fed_address;
    s.selServerType = o.fed_protocol;
    s.selNoSatAlarm = o.nosat_alarm;
    s.selNoSatSeconds = o.nosat_seconds;
    return s;
}

bool refresh_f_level(Objects& objects, int position)
{
    if (!objects.valid(position))
        return false;
    // The valid() check has to come first: position is signed, and a -1 cast to size_t would
    // become a huge index.
    objects.sel = selectedFrom(objects.allObjects[std::size_t(position)].obj);
    return true;
}

// The group list and idObj come from the caller because SelectedObject holds only the id of a
// group. The charge fuel, the first tank's minimum, maximum and capacity, and the prtm and prkm
// values are not passed on here.
ObjectOptions optionsFrom(const SelectedObject& s, qint32 idObj, const QVector<GroupRow>& groups)
{
    ObjectOptions o;
    o.calibration1 = s.selCalib1;
    o.inputNames = s.selInputNames;
    o.idleFuel = s.selIdleFuel;
    o.fuelJump1 = s.selFuelJump1;
    o.icon = s.selIcon;
    o.minFuel2 = s.selMinFuel2;
    o.maxFuel2 = s.selMaxFuel2;
    o.capacity2 = s.selCapacity2;
    o.fuelJump2 = s.selFuelJump2;
    o.calibration2 = s.selCalib2;
    o.twoTanks = s.selTwoTanks;
    o.imei = s.selImei;
    o.filterPreset = s.selObjFilterPreset;
    o.groupId = s.selGroupId;
    o.groups = groups;
    o.pass = s.selPass;
    o.recCounter = s.selRecordCounter;
    o.fuelCoef = s.selFuelCoef;
    o.sms = s.selSms;
    o.fedEnabled = s.selFederalServer;
    o.fedAddress = s.selServerAddress;
    o.fedProtocol = s.selServerType;
    o.idObj = idObj;
    o.noSatAlarm = s.selNoSatAlarm;
    o.noSatSeconds = s.selNoSatSeconds;
    return o;
}

bool save_f_level(QSqlDatabase& db, qint64 rowId, const SelectedObject& sel, QString* error)
{
    try {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select id_obj from gps_objects where id=?"));
        q.addBindValue(rowId);
        if (!q.exec())
            throw DbError(QStringLiteral("Reading gps_objects"), q.lastError());
        // A missing row ends here, before anything is written.
        if (!q.next())
            throw DbError(QStringLiteral("gps_objects has no row with id %1").arg(rowId));
        const qint32 idObj = q.value(0).toInt();
        // The whole text is built before SaveToBlob is called, so a DbError while the groups are
        // read leaves the row untouched.
        const QByteArray text = writeObjectOptions(optionsFrom(sel, idObj, readGroups(db)));
        SaveToBlob(db, BlobRow{QStringLiteral("gps_objects"), QStringLiteral("id"), rowId},
                   QStringLiteral("options"), text);
        return true;
    } catch (const DbError& e) {
        // Only a DbError becomes a false result; other exceptions reach the caller.
        if (error)
            *error = e.text();
        return false;
    }
}

}  // namespace corvane
