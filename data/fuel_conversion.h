#pragma once
// Litres in a tank from a raw level-sensor value: linear between the
// sensor values of the empty and the full tank, scaled to the capacity, or
// by the tank's calibration table (linear between points, clamped at the
// ends). A pure function of the value and the tank: nothing is copied
// anywhere.
#include "data/object_options_blob.h"

#include <QVector>
#include <QtGlobal>

#include <vector>

namespace corvane {

struct obj;

struct TankParams {
    qint32 minfuel = 0;   // sensor value of the empty tank
    qint32 maxfuel = 0;   // sensor value of the full tank (may be below minfuel)
    qint32 capacity = 0;  // litres
    QVector<CalibrationPoint> calibration;
};

TankParams tank1Of(const obj& o);
TankParams tank2Of(const obj& o);

// The litres for `raw`. min = max gives 0 without a table. With a table,
// raw values are taken as unsigned 16-bit numbers (values beyond are
// clamped to 0..65535).
qint32 fuelLitres(qint64 raw, const TankParams& tank);

// fuelLitres of one tank for many values: the table is put in sensor order
// once.
class FuelScale {
public:
    explicit FuelScale(const TankParams& tank);
    qint32 litres(qint64 raw) const;

private:
    struct Point {
        quint16 raw;
        qint64 litres;
    };
    TankParams tank_;
    bool table_ = false;
    std::vector<Point> points_;  // the empty and full values and the table, along the sensor
};

// Bit 5 of the low byte of `satellite` in a both-tanks message: tank 2 is
// fitted.
inline constexpr qint64 kSecondTankFlag = 0x20;

// The raw values of a both-tanks level message (code 6): `speed` carries
// tank 2 in its upper 16 bits and tank 1 in its lower 16 bits, both
// unsigned; tank 2 counts only when the satellite flags say it is fitted.
struct TankRaw {
    qint32 tank1 = 0;
    qint32 tank2 = 0;
    bool hasTank2 = false;
};
TankRaw splitTanks(qint64 speed, qint64 satellite);

}  // namespace corvane
