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

qint32 fuelLitres(qint64 raw, const TankParams& t)
{
    if (t.calibration.isEmpty())
        return linearLitres(raw, t);

    struct Pair {
        quint16 raw;
        qint64 litres;
    };
    const quint16 q = word(raw);
    std::vector<Pair> pairs;
    pairs.reserve(std::size_t(t.calibration.size()) + 3);
    pairs.push_back({q, 0});  // the queried value itself, first of its equals
    pairs.push_back({word(t.minfuel), 0});
    pairs.push_back({word(t.maxfuel), t.capacity});
    for (const CalibrationPoint& p : t.calibration)
        pairs.push_back({p.raw, p.litres});

    if (t.minfuel < t.maxfuel)
        std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.raw < b.raw; });
    else if (t.minfuel > t.maxfuel)
        std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.raw > b.raw; });

    std::size_t k = 0;
    while (pairs[k].raw != q)
        ++k;
    if (k == 0)
        return qint32(pairs[1].litres);
    if (k == pairs.size() - 1)
        return qint32(pairs[k - 1].litres);
    const Pair& p = pairs[k - 1];
    const Pair& n = pairs[k + 1];
    const qint64 span = std::llabs(qint64(p.raw) - qint64(n.raw));
    if (span == 0)
        return qint32(p.litres);
    return qint32(Round(double(p.litres)
                        + double(std::llabs(p.litres - n.litres)) / double(span)
                            * double(std::llabs(qint64(p.raw) - qint64(q)))));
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
