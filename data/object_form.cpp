/*
 * Turns the texts and choices of a confirmed object form into stored values. formColumns builds
 * the gps_objects row and applyFormSettings fills the selected-object settings; both pass the IMEI
 * through storedImei and use the same fallbacks for the fields they share, so row and settings
 * agree. A bad number field is replaced without notice, so a caller that must refuse a bad object
 * number asks formNumber first: formColumns turns it into 0.
 */
#include "data/object_form.h"

#include "shell/numtext.h"

#include <limits>

namespace corvane {
namespace {

qint32 intOr(const QString& text, qint32 fallback)
{
    return StrToIntDef(text, fallback);
}

}  // namespace

std::optional<qint32> formNumber(const ObjectForm& form)
{
    bool ok = false;
    const qint64 n = parseInt(form.number, &ok);
    // The range is checked on the 64-bit value before it is narrowed, so 2147483648 is refused
    // instead of wrapping to a negative number.
    if (!ok || n <= 0 || n > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(n);
}

QString storedImei(const QString& typed, DataSource source)
{
    if (!perObjectTables(source))
        return typed;
    bool ok = false;
    const qint64 n = parseInt(typed, &ok);
    if (!ok)
        return typed;
    // The cast to unsigned gives a negative number its two's complement digits: 255 becomes
    // 00000000000000FF and -1 becomes sixteen F.
    return QStringLiteral("%1").arg(quint64(n), 16, 16, QLatin1Char('0')).toUpper();
}

QString shownImei(const QString& stored, DataSource source)
{
    if (!perObjectTables(source) || stored.size() != 16)
        return stored;
    // Only what the rule wrote reads back as a number: any other text
    // would come back changed the next time the object is stored.
    bool ok = false;
    const quint64 v = stored.toULongLong(&ok, 16);
    if (!ok)
        return stored;
    // Going back through qint64 restores the sign: sixteen F shows as -1, which storedImei turns
    // into the same digits again.
    return QString::number(qint64(v));
}

ObjectColumns formColumns(const ObjectForm& form, bool adding, DataSource source, const obj* current)
{
    ObjectColumns c;
    c.idObj = formNumber(form).value_or(0);
    c.idGroup = form.groupId.value_or(0);
    c.name = form.name;
    c.imei = storedImei(form.imei, source);
    c.gosNumber = form.gosNumber;
    c.chargeFuel = StrToFloatDef(form.chargeFuel, 10);
    c.description = form.description;
    c.minFuel = intOr(form.minFuel1, 0);
    c.maxFuel = intOr(form.maxFuel1, 0);
    c.capacity = intOr(form.capacity1, 40);
    c.maxSpeed = intOr(form.maxSpeed, 200);
    c.pass = form.pass;
    c.type = form.type < 0 ? 0 : form.type;
    // Adding wins over mileageChanged, so a new object starts at 0 even if the odometer was
    // edited. An edit with neither a change nor `current` keeps the zeros ObjectColumns starts
    // with.
    if (adding) {
        c.prtm1 = c.prtm2 = c.prkm1 = c.prkm2 = 0;
    } else if (form.mileageChanged) {
        c.prtm1 = form.prtm1;
        c.prtm2 = form.prtm2;
        c.prkm1 = StrToFloatDef(form.prkm1, 0);
        c.prkm2 = StrToFloatDef(form.prkm2, 0);
    } else if (current) {
        c.prtm1 = current->prtm1;
        c.prtm2 = current->prtm2;
        c.prkm1 = current->prkm1;
        c.prkm2 = current->prkm2;
    }
    return c;
}

void applyFormSettings(const ObjectForm& form, bool adding, DataSource source, SelectedObject& sel)
{
    sel.selInputNames = form.inputNames;
    sel.selImei = storedImei(form.imei, source);
    sel.selPass = form.pass;
    sel.selChargeFuel = StrToFloatDef(form.chargeFuel, 10);
    sel.selMinFuel1 = intOr(form.minFuel1, 0);
    sel.selMaxFuel1 = intOr(form.maxFuel1, 0);
    sel.selCapacity1 = intOr(form.capacity1, 40);
    sel.selIdleFuel = StrToFloatDef(form.idleFuel, 1.0);
    sel.selFuelJump1 = intOr(form.tolerance1, 5);
    sel.selFuelJump2 = intOr(form.tolerance2, 5);
    sel.selMinFuel2 = intOr(form.minFuel2, 0);
    sel.selMaxFuel2 = intOr(form.maxFuel2, adding ? 4096 : 0);
    sel.selCapacity2 = intOr(form.capacity2, 40);
    sel.selTwoTanks = form.twoTanks;
    sel.selRecordCounter = intOr(form.recCounter, 0);
    sel.selFuelCoef = StrToFloatDef(form.drtCoef, 1.0);
    sel.selNoSatAlarm = form.noSatAlarm;
    sel.selNoSatSeconds = intOr(form.noSatSeconds, 3600);
    sel.selServerAddress = form.fedAddress;
    sel.selServerType = form.fedProtocol < 0 ? 0 : form.fedProtocol;
    // Derived from the clamped type, so it must come after it: position 0 and no choice (-1) both
    // leave this off.
    sel.selFederalServer = sel.selServerType > 0;
    sel.selIcon = form.icon;
    sel.selGroupId = form.groupId.value_or(0);
    // The clamp comes before the narrowing, as -1 cast straight to quint8 would give 255.
    sel.selObjFilterPreset = quint8(form.filterPreset < 0 ? 0 : form.filterPreset);
}

}  // namespace corvane
