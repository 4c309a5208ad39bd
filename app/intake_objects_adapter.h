#pragma once
// The tracked objects of the run as the decoders see them: lookups by id
// (the objects' hash) and by IMEI, the picture set, the fuel coefficient
// and calibration of an object, the input names of the selected object,
// and the live state that a decoder updates.
//
// The live state handed out by live() is a working copy taken from the
// object's own last-state fields (`last`, `fuel_now1`, `fuel_now2`,
// `fuel_time`, and `event_state` for the busy flag). What the decoder
// changed in it is written back into the object when the next object's state
// is asked for, at flush(), and at the latest on the next turn of the event
// loop, so every reader of allObjects sees it. Main thread only.
#include "intake/objects_lookup.h"

#include <QObject>

#include <vector>

namespace corvane {

class Objects;

class IntakeObjectsAdapter : public ObjectsLookup {
public:
    explicit IntakeObjectsAdapter(Objects& objects);
    ~IntakeObjectsAdapter() override;
    IntakeObjectsAdapter(const IntakeObjectsAdapter&) = delete;
    IntakeObjectsAdapter& operator=(const IntakeObjectsAdapter&) = delete;

    LiveObjectState& live(int index) override;
    int calc_fuel(qint64 raw, int idObj) const override;
    int calc_fuel2(qint64 raw, int idObj) const override;

    // Writes what the decoder changed in the state handed out last into its
    // object (nothing when that object is gone).
    void flush();
    // The objects were reloaded: a state not yet written is dropped, and
    // the working copies are sized to the new array.
    void objectsReloaded();

private:
    void queueFlush();

    std::vector<LiveObjectState> states_;
    LiveObjectState spare_;  // handed out for an index outside the array
    LiveObjectState taken_;  // the pending state as it was read from the object
    int pending_ = -1;
    qint32 pendingId_ = 0;
    bool flushQueued_ = false;
    QObject timerContext_;  // ends a queued flush with the adapter
};

}  // namespace corvane
