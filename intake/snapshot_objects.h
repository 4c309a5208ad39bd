#pragma once
// The tracked objects as a download's worker sees them: its own copy of
// allObjects, taken on the main thread at the start, and the live state the
// decoders change in it. The changed states are handed to the main thread
// by object number (LiveUpdate), which puts them into the program's
// objects. Used on the worker's thread only.
#include "data/objects.h"
#include "intake/intake_objects.h"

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

class SnapshotObjects : public IntakeObjects {
public:
    SnapshotObjects(Objects& objects, FuelCalc tank1, FuelCalc tank2);

    int ind_from_id_obj(int idObj) const override;
    int ind_from_imei(const QString& imei) const override;
    int idObjAt(int index) const override;
    int carPictureSet(int index) const override;
    double fuelCoefficient(int index) const override;
    LiveObjectState& live(int index) override;
    int calc_fuel(qint64 raw, int idObj) const override;
    int calc_fuel2(qint64 raw, int idObj) const override;
    QString selInputName(int n) const override;

    // The states changed since the last call, written into the copy too.
    LiveUpdates takeChanges();

private:
    Objects& m_objects;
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
