/*
 * Changes the status of planned points in place, so earlier positions affect how later ones are
 * judged: a missed point can still become early or late, while an early or late one can only turn
 * into on time.
 */
#include "monitor/schedule_judge.h"

#include "shell/daycount.h"
#include "shell/geo_math.h"

#include <cmath>

namespace corvane {

bool judgePosition(QVector<mas_sched>& runs, const JudgedPosition& p, double now, double radiusMetres)
{
    bool alarm = false;
    for (mas_sched& r : runs) {
        if (r.id_obj != p.idObj)
            continue;
        for (sched& point : r.points) {
            if (length_coords(point.lon, point.lat, p.lon, p.lat) * 1000 < radiusMetres && !(now < point.planned)) {
                const double d = point.planned - p.fact;
                const qint64 s = timetosec(std::fabs(d));
                if (s < r.interval1) {
                    point.status = SchedOnTime;
                    point.actual = p.fact;
                }
                // A point just found on time no longer has either status and doesn't enter here.
                // With interval1 60 and interval2 300, s = 120 gives early when d is positive,
                // late when negative.
                if ((point.status == SchedNotJudged || point.status == SchedMissed) && s < r.interval2) {
                    if (d > 0)
                        point.status = SchedEarly;
                    else if (d < 0)
                        point.status = SchedLate;
                    point.actual = p.fact;
                }
                if (s > r.interval2 && point.status == SchedNotJudged)
                    point.status = SchedMissed;
            }
            // Also counts points missed before this call, even when this position is outside their
            // radius.
            if (point.status == SchedMissed)
                alarm = true;
        }
    }
    return alarm;
}

void finishJudging(QVector<mas_sched>& runs, double now)
{
    for (mas_sched& r : runs)
        for (sched& point : r.points)
            if (point.status == SchedNotJudged && point.planned < now)
                point.status = SchedMissed;
}

}  // namespace corvane
