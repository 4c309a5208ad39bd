/*
 * Stands in for the program's object list, so that decoders can be tested without real objects. A
 * test fills the list through add(), the lookups turn an object id or IMEI into an index, and the
 * remaining methods take that index. Live state is handed out by reference, so what a decoder
 * writes there can be read back from the list.
 */
#pragma once
// A plain list of tracked objects for the decoder tests: linear fuel
// conversion (litres = raw / 10, tank 2: raw / 20), one input-name list.
#include <QString>
#include <QStringList>
#include <vector>

#include "intake/intake_objects.h"

namespace corvane::test {

struct FakeObject {
    int idObj = 0;
    QString imei;
    int carPictureSet = 0;
    double fuelCoefficient = 1.0;
    LiveObjectState live;
};

class FakeObjects : public IntakeObjects {
public:
    std::vector<FakeObject> list;
    QStringList inputNames{QString(), QString(), QString()};

    // The reference points into the vector and may dangle after the next add(), so set the extra
    // fields before adding another object.
    FakeObject& add(int idObj, const QString& imei = QString())
    {
        FakeObject o;
        o.idObj = idObj;
        o.imei = imei;
        list.push_back(o);
        return list.back();
    }

    // Searches from the front, so the first of two equal ids wins; -1 means not found.
    int ind_from_id_obj(int idObj) const override
    {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].idObj == idObj)
                return int(i);
        return -1;
    }
    // Searches from the back, so with equal IMEIs at 0 and 2 the answer is 2.
    int ind_from_imei(const QString& imei) const override
    {
        for (size_t i = list.size(); i-- > 0;)
            if (list[i].imei == imei)
                return int(i);
        return -1;
    }
    // The index is not checked here or in the accessors below, so test a lookup for -1 first.
    int idObjAt(int index) const override { return list[index].idObj; }
    int carPictureSet(int index) const override { return list[index].carPictureSet; }
    double fuelCoefficient(int index) const override { return list[index].fuelCoefficient; }
    LiveObjectState& live(int index) override { return list[index].live; }
    // Integer division drops the remainder: raw 255 gives 25 here and 12 for tank 2.
    int calc_fuel(qint64 raw, int) const override { return int(raw / 10); }
    int calc_fuel2(qint64 raw, int) const override { return int(raw / 20); }
    // value() returns an empty string for a number outside the list.
    QString selInputName(int n) const override { return inputNames.value(n); }
};

}  // namespace corvane::test
