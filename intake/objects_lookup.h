#pragma once
// The lookups that every view of the run's objects gives the decoders: by id
// (the objects' hash) and by IMEI, an object's picture set and fuel
// coefficient, and the input names of the selected object. The views differ
// only in where the live state goes (the program's objects at once, or a
// worker's copy handed over later).
#include "intake/intake_objects.h"

namespace corvane {

class Objects;

class ObjectsLookup : public IntakeObjects {
public:
    explicit ObjectsLookup(Objects& objects) : objects_(objects) {}

    int ind_from_id_obj(int idObj) const override;
    // An empty IMEI (a text line without one) names no object, not every
    // object whose IMEI was never entered; of two with one IMEI, the last.
    int ind_from_imei(const QString& imei) const override;
    int idObjAt(int index) const override;
    int carPictureSet(int index) const override;
    double fuelCoefficient(int index) const override;
    QString selInputName(int n) const override;

protected:
    Objects& objects_;
};

}  // namespace corvane
