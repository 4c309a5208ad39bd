#include "app/intake_objects_adapter.h"

#include "analysis/fuel_level.h"
#include "data/objects.h"
#include "intake/snapshot_objects.h"

#include <QTimer>

namespace corvane {

IntakeObjectsAdapter::IntakeObjectsAdapter(Objects& objects) : ObjectsLookup(objects)
{
    objectsReloaded();
}

IntakeObjectsAdapter::~IntakeObjectsAdapter() = default;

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
    s = liveStateOf(o);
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
    applyLiveState(o, states_[size_t(index)], taken_);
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

}  // namespace corvane
