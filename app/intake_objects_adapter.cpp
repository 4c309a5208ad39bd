#include "app/intake_objects_adapter.h"

#include "analysis/fuel_level.h"
#include "data/objects.h"

#include <QTimer>

namespace corvane {

namespace {

bool sameFuel(const LiveObjectState& a, const LiveObjectState& b)
{
    return a.fuelNow1 == b.fuelNow1 && a.fuelNow2 == b.fuelNow2 && a.fuelNowTime == b.fuelNowTime;
}

LiveObjectState stateOf(const all_obj& o)
{
    LiveObjectState s;
    s.pos = o.last.placed();
    s.fuelNow1 = o.fuel_now1;
    s.fuelNow2 = o.fuel_now2;
    s.fuelNowTime = o.fuel_time;
    s.objectBusy = o.event_state != 0;
    return s;
}

}  // namespace

IntakeObjectsAdapter::IntakeObjectsAdapter(Objects& objects) : objects_(objects)
{
    objectsReloaded();
}

IntakeObjectsAdapter::~IntakeObjectsAdapter() = default;

int IntakeObjectsAdapter::ind_from_id_obj(int idObj) const { return objects_.ind_from_id_obj(idObj); }

int IntakeObjectsAdapter::ind_from_imei(const QString& imei) const
{
    // An empty IMEI (a text line without one) names no object, not every
    // object whose IMEI was never entered.
    if (imei.isEmpty())
        return -1;
    for (int i = objects_.size() - 1; i >= 0; --i)
        if (objects_.allObjects[size_t(i)].obj.imei == imei)
            return i;
    return -1;
}

int IntakeObjectsAdapter::idObjAt(int index) const
{
    return objects_.valid(index) ? objects_.allObjects[size_t(index)].obj.id_obj : 0;
}

int IntakeObjectsAdapter::carPictureSet(int index) const
{
    return objects_.valid(index) ? objects_.allObjects[size_t(index)].obj.icon : 0;
}

double IntakeObjectsAdapter::fuelCoefficient(int index) const
{
    return objects_.valid(index) ? objects_.allObjects[size_t(index)].obj.drt_coef : 1.0;
}

LiveObjectState& IntakeObjectsAdapter::live(int index)
{
    if (states_.size() != objects_.allObjects.size())
        objectsReloaded();
    flush();
    if (!objects_.valid(index)) {
        spare_ = LiveObjectState();
        return spare_;
    }
    const all_obj& o = objects_.allObjects[size_t(index)];
    LiveObjectState& s = states_[size_t(index)];
    s = stateOf(o);
    taken_ = s;
    pending_ = index;
    pendingId_ = o.obj.id_obj;
    queueFlush();
    return s;
}

void IntakeObjectsAdapter::flush()
{
    const int index = pending_;
    pending_ = -1;
    if (index < 0 || !objects_.valid(index) || size_t(index) >= states_.size())
        return;
    all_obj& o = objects_.allObjects[size_t(index)];
    if (o.obj.id_obj != pendingId_)
        return;  // the array changed under the state: it belongs to no object now
    // Only what the decoder changed goes back, so a field that someone else
    // wrote meanwhile is not put back to its old value.
    const LiveObjectState& s = states_[size_t(index)];
    if (s.pos != taken_.pos) {
        // The object id and the message row id of `last` stay: a live
        // position has no stored row yet.
        o.last.placed() = s.pos;
        o.last.contr.truncate(gpsPoint::kContrLength);
    }
    if (!sameFuel(s, taken_)) {
        o.fuel_now1 = s.fuelNow1;
        o.fuel_now2 = s.fuelNow2;
        o.fuel_time = s.fuelNowTime;
    }
    if (s.objectBusy != taken_.objectBusy)
        o.event_state = s.objectBusy ? 1 : 0;
}

void IntakeObjectsAdapter::objectsReloaded()
{
    pending_ = -1;
    states_.assign(objects_.allObjects.size(), LiveObjectState());
}

void IntakeObjectsAdapter::queueFlush()
{
    if (flushQueued_)
        return;
    flushQueued_ = true;
    QTimer::singleShot(0, &timerContext_, [this] {
        flushQueued_ = false;
        flush();
    });
}

int IntakeObjectsAdapter::calc_fuel(qint64 raw, int idObj) const { return corvane::calc_fuel(objects_, raw, idObj); }

int IntakeObjectsAdapter::calc_fuel2(qint64 raw, int idObj) const
{
    return corvane::calc_fuel2(objects_, raw, idObj);
}

QString IntakeObjectsAdapter::selInputName(int n) const
{
    return n >= 0 && n < int(objects_.sel.selInputNames.size()) ? objects_.sel.selInputNames[size_t(n)] : QString();
}

}  // namespace corvane
