#include "analysis/report1_chart.h"

#include "shell/daycount.h"
#include "shell/geo_math.h"
#include "shell/local_time.h"

namespace corvane {

Report1Chart report1Chart(const TrackPoints& positions, const Report1Speeds& s)
{
    Report1Chart c;
    const auto& r = positions.records();
    const double now = s.now != 0 ? s.now : Now();
    const auto local = [&s, now](const TrackPoint& p) { return storedToLocal(p.t, s.tzOffset, s.seasonalTime, now); };
    const TrackPoint* older = nullptr;
    for (auto it = r.rbegin(); it != r.rend(); ++it) {
        const TrackPoint& p = *it;
        const double v = double(p.speed) * s.factor;
        if (!older) {
            c.points.push_back(QPointF(local(p), v));
        } else {
            const double vo = double(older->speed) * s.factor;
            if (vo > s.speedLimit && v > s.speedLimit)
                c.overLimitKm += length_coords(older->lon, older->lat, p.lon, p.lat);
            if (vo == 0)
                c.points.push_back(QPointF(local(*older), 0));
            c.points.push_back(QPointF(local(p), vo));
        }
        older = &p;
    }
    return c;
}

}  // namespace corvane
