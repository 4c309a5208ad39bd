/*
 * Keeps live states for a worker's copy of the objects and reports what changed. live() hands out
 * an editable state and remembers how it looked when first read. takeChanges compares the two,
 * writes differences into the copy, returns them by object id and starts over.
 */
#include "intake/snapshot_objects.h"

namespace corvane {

LiveObjectState liveStateOf(const all_obj& o)
{
    LiveObjectState s;
    s.pos = o.last.placed();
    s.fuelNow1 = o.fuel_now1;
    s.fuelNow2 = o.fuel_now2;
    s.fuelNowTime = o.fuel_time;
    s.objectBusy = o.event_state != 0;
    return s;
}

void applyLiveState(all_obj& o, const LiveObjectState& s, const LiveObjectState& taken)
{
    if (s.pos != taken.pos) {
        o.last.placed() = s.pos;
        o.last.contr.truncate(gpsPoint::kContrLength);
    }
    // The two levels and their time are written as a group, so a change in one of them cannot
    // leave a level beside an older time.
    if (s.fuelNow1 != taken.fuelNow1 || s.fuelNow2 != taken.fuelNow2 || s.fuelNowTime != taken.fuelNowTime) {
        o.fuel_now1 = s.fuelNow1;
        o.fuel_now2 = s.fuelNow2;
        o.fuel_time = s.fuelNowTime;
    }
    // The state keeps only busy or not, so event_state is left alone unless that flips; a nonzero
    // value other than 1 survives.
    if (s.objectBusy != taken.objectBusy)
        o.event_state = s.objectBusy ? 1 : 0;
}

void applyLiveState(all_obj& o, const LiveObjectState& s)
{
    o.last.placed() = s.pos;
    o.last.contr.truncate(gpsPoint::kContrLength);
    o.fuel_now1 = s.fuelNow1;
    o.fuel_now2 = s.fuelNow2;
    o.fuel_time = s.fuelNowTime;
    o.event_state = s.objectBusy ? 1 : 0;
}

SnapshotObjects::SnapshotObjects(Objects& objects, FuelCalc tank1, FuelCalc tank2)
    : ObjectsLookup(objects), m_tank1(std::move(tank1)), m_tank2(std::move(tank2))
{
}

LiveObjectState& SnapshotObjects::live(int index)
{
    // A bad index gets a freshly reset spare, so the caller can write to it without harm and the
    // write is forgotten.
    if (!objects_.valid(index)) {
        m_spare = LiveObjectState();
        return m_spare;
    }
    // std::map does not move its elements, so the returned reference holds while other indexes are
    // added, until takeChanges clears the map.
    auto it = m_states.find(index);
    if (it == m_states.end()) {
        const LiveObjectState s = liveStateOf(objects_.allObjects[size_t(index)]);
        m_taken[index] = s;
        it = m_states.emplace(index, s).first;
    }
    return it->second;
}

int SnapshotObjects::calc_fuel(qint64 raw, int idObj) const { return m_tank1 ? m_tank1(objects_, raw, idObj) : 0; }

int SnapshotObjects::calc_fuel2(qint64 raw, int idObj) const { return m_tank2 ? m_tank2(objects_, raw, idObj) : 0; }

LiveUpdates SnapshotObjects::takeChanges()
{
    LiveUpdates out;
    for (const auto& [index, state] : m_states) {
        if (!objects_.valid(index))
            continue;
        all_obj& o = objects_.allObjects[size_t(index)];
        const LiveObjectState& taken = m_taken[index];
        const bool changed = state.pos != taken.pos || state.fuelNow1 != taken.fuelNow1
            || state.fuelNow2 != taken.fuelNow2 || state.fuelNowTime != taken.fuelNowTime
            || state.objectBusy != taken.objectBusy;
        if (!changed)
            continue;
        applyLiveState(o, state, taken);
        out.append(LiveUpdate{o.obj.id_obj, liveStateOf(o)});
    }
    // The next live() reads the updated copy as its new baseline, so a change is not reported
    // twice.
    m_states.clear();
    m_taken.clear();
    return out;
}

}  // namespace corvane
