#include "data/fuel_conversion.h"

#include "data/objects.h"
#include "shell/numtext.h"

#include <algorithm>
#include <cstdlib>

namespace corvane {

TankParams tank1Of(const obj& o)
{
    return TankParams{o.minfuel1, o.maxfuel1, o.capacity1, o.calibration1};
}

TankParams tank2Of(const obj& o)
{
    return TankParams{o.minfuel2, o.maxfuel2, o.capacity2, o.calibration2};
}

namespace {

qint32 linearLitres(qint64 raw, const TankParams& t)
{
    const qint64 mn = t.minfuel;
    const qint64 mx = t.maxfuel;
    if (mn < mx) {
        const qint64 r = std::clamp(raw, mn, mx);
        return qint32(Round(double(r - mn) / double(mx - mn) * t.capacity));
    }
    if (mn > mx) {
        // A sensor whose value falls as the tank fills.
        const qint64 r = std::clamp(mn + mx - raw, mx, mn);
        return qint32(Round(double(r - mx) / double(mn - mx) * t.capacity));
    }
    return 0;
}

quint16 word(qint64 v)
{
    return quint16(std::clamp<qint64>(v, 0, 65535));
}

}  // namespace

FuelScale::FuelScale(const TankParams& tank) : tank_(tank)
{
    if (tank.calibration.isEmpty())
        return;
    points_.reserve(std::size_t(tank.calibration.size()) + 2);
    points_.push_back({word(tank.minfuel), 0});
    points_.push_back({word(tank.maxfuel), tank.capacity});
    for (const CalibrationPoint& p : tank.calibration)
        points_.push_back({p.raw, p.litres});
    // Along the sensor, equal values in the order above; a sensor whose
    // empty and full values are equal has no direction and reads 0.
    if (tank.minfuel < tank.maxfuel)
        std::stable_sort(points_.begin(), points_.end(), [](const Point& a, const Point& b) { return a.raw < b.raw; });
    else if (tank.minfuel > tank.maxfuel)
        std::stable_sort(points_.begin(), points_.end(), [](const Point& a, const Point& b) { return a.raw > b.raw; });
    else
        points_.clear();
    table_ = true;
}

qint32 FuelScale::litres(qint64 raw) const
{
    if (!table_)
        return linearLitres(raw, tank_);
    if (points_.empty())
        return 0;
    // The value goes before the points equal to it: its neighbours are the
    // last point before it along the sensor and the first one from it on.
    const quint16 q = word(raw);
    const auto at = tank_.minfuel < tank_.maxfuel
        ? std::partition_point(points_.begin(), points_.end(), [q](const Point& p) { return p.raw < q; })
        : std::partition_point(points_.begin(), points_.end(), [q](const Point& p) { return p.raw > q; });
    if (at == points_.begin())
        return qint32(at->litres);
    if (at == points_.end())
        return qint32(points_.back().litres);
    const Point& p = *(at - 1);
    const Point& n = *at;
    const qint64 span = std::llabs(qint64(p.raw) - qint64(n.raw));
    if (span == 0)
        return qint32(p.litres);
    return qint32(Round(double(p.litres)
                        + double(std::llabs(p.litres - n.litres)) / double(span)
                            * double(std::llabs(qint64(p.raw) - qint64(q)))));
}

qint32 fuelLitres(qint64 raw, const TankParams& t)
{
    return FuelScale(t).litres(raw);
}

TankRaw splitTanks(qint64 speed, qint64 satellite)
{
    const quint64 v = quint64(speed);
    TankRaw r;
    r.tank1 = qint32(v & 0xffff);
    r.tank2 = qint32((v >> 16) & 0xffff);
    r.hasTank2 = (satellite & kSecondTankFlag) != 0;
    return r;
}

}  // namespace corvane
