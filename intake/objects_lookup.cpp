/*
 * Answers the decoders' questions about objects straight from the shared Objects list, without a
 * copy. Indexes outside the list get a neutral answer instead of an error.
 */
#include "intake/objects_lookup.h"

#include "data/objects.h"

namespace corvane {

int ObjectsLookup::ind_from_id_obj(int idObj) const { return objects_.ind_from_id_obj(idObj); }

int ObjectsLookup::ind_from_imei(const QString& imei) const
{
    if (imei.isEmpty())
        return -1;
    // Runs from the end, so the first hit is already the last of several equal IMEIs.
    for (int i = objects_.size() - 1; i >= 0; --i)
        if (objects_.allObjects[size_t(i)].obj.imei == imei)
            return i;
    return -1;
}

int ObjectsLookup::idObjAt(int index) const
{
    return objects_.valid(index) ? objects_.allObjects[size_t(index)].obj.id_obj : 0;
}

int ObjectsLookup::carPictureSet(int index) const
{
    return objects_.valid(index) ? objects_.allObjects[size_t(index)].obj.icon : 0;
}

double ObjectsLookup::fuelCoefficient(int index) const
{
    // The fallback 1.0 leaves a value multiplied by it unchanged.
    return objects_.valid(index) ? objects_.allObjects[size_t(index)].obj.drt_coef : 1.0;
}

QString ObjectsLookup::selInputName(int n) const
{
    // Both bounds are checked before the conversion to size_t, which would turn a negative n into
    // a huge index.
    return n >= 0 && n < int(objects_.sel.selInputNames.size()) ? objects_.sel.selInputNames[size_t(n)] : QString();
}

}  // namespace corvane
