#pragma once
// The tracked objects as a download's worker sees them: its own copy of
// allObjects, taken on the main thread at the start, and the live state the
// decoders change in it. The changed states are handed to the main thread
// by object number (LiveUpdate), which puts them into the program's
// objects. Used on the worker's thread only.
#include "data/objects.h"
#include "intake/objects_lookup.h"

#include <QMetaType>
#include <QVector>

#include <functional>
#include <map>

namespace corvane {

struct LiveUpdate {
    qint32 idObj = 0;
    LiveObjectState state;
};
using LiveUpdates = QVector<LiveUpdate>;

// Litres of tank 1 or 2 for a raw level value of the object with this id.
using FuelCalc = std::function<qint32(const Objects& objects, qint64 raw, qint32 idObj)>;

class SnapshotObjects : public ObjectsLookup {
public:
    SnapshotObjects(Objects& objects, FuelCalc tank1, FuelCalc tank2);

    LiveObjectState& live(int index) override;
    int calc_fuel(qint64 raw, int idObj) const override;
    int calc_fuel2(qint64 raw, int idObj) const override;

    // The states changed since the last call, written into the copy too.
    LiveUpdates takeChanges();

private:
    FuelCalc m_tank1;
    FuelCalc m_tank2;
    std::map<int, LiveObjectState> m_states;  // by index, from the first live()
    std::map<int, LiveObjectState> m_taken;   // as they were read
    LiveObjectState m_spare;
};

// The live state as the object's last-state fields hold it.
LiveObjectState liveStateOf(const all_obj& o);
// Writes what differs from `taken` into the object's last-state fields.
void applyLiveState(all_obj& o, const LiveObjectState& state, const LiveObjectState& taken);
// Writes the whole state into the object's last-state fields.
void applyLiveState(all_obj& o, const LiveObjectState& state);

}  // namespace corvane

Q_DECLARE_METATYPE(corvane::LiveUpdates)
