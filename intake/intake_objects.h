#pragma once
// What the decoders read and keep of the tracked objects. The objects
// directory provides it (through an adapter owned by the composition root);
// tests use a plain list. Used on the main thread only.
#include <QString>
#include <QtGlobal>

#include "data/gps_fix.h"

namespace corvane {

// The last known position of an object (the leading point of its entry).
using LivePosition = PlacedFix;

struct LiveObjectState {
    LivePosition pos;
    int fuelNow1 = -1;  // litres in tank 1, negative: no value
    int fuelNow2 = -1;
    double fuelNowTime = 0;
    bool objectBusy = false;
};

class IntakeObjects {
public:
    virtual ~IntakeObjects() = default;

    // Index of the first object with this id (`ind_from_id_obj`), -1: none.
    virtual int ind_from_id_obj(int idObj) const = 0;
    // Index of the last object whose `imei` equals the text exactly, -1: none.
    virtual int ind_from_imei(const QString& imei) const = 0;
    virtual int idObjAt(int index) const = 0;
    virtual int carPictureSet(int index) const = 0;
    // The object's fuel coefficient (consumption sensor factor).
    virtual double fuelCoefficient(int index) const = 0;
    virtual LiveObjectState& live(int index) = 0;

    // Whole litres in tank 1 / tank 2 of the object with that id for a raw
    // level-sensor value.
    virtual int calc_fuel(qint64 raw, int idObj) const = 0;
    virtual int calc_fuel2(qint64 raw, int idObj) const = 0;

    // The n-th input name (0..2) of the object selected in the main window.
    virtual QString selInputName(int n) const = 0;
};

}  // namespace corvane
