/*
 * Filters a track in two stages that share the result array and its count k. The main loop takes
 * the input in order, lets numbered steps switch keep on or off for each record, and writes
 * survivors at k; a step may also lower k so that the current record takes the place of the last
 * one. Two sets of state feed the steps: the p values of the previous kept record and the lv
 * values of the last valid position. Afterwards pattern passes thin out standing and slow
 * stretches in place, and the array is cut to k.
 */
#pragma once
// The point filter written step by step as the filter has always been
// described: a result array with a count k, records removed by moving the
// later ones down, the pattern passes re-examining the same place after a
// removal, the place text written out for every kept record. Slow and
// plain; the tests hold the fast filter against it. It carries the same
// corrections as the fast one (no return of a record dropped as invalid or
// as a jump, no hemisphere test, the present in stored time).
#include "monitor/gps_point.h"
#include "monitor/point_filter.h"
#include "shell/daycount.h"
#include "shell/geo_math.h"

#include <QString>

#include <cmath>
#include <optional>
#include <vector>

namespace corvane::test {

struct OracleRecord {
    TrackPoint p;
    QString contr;  // the input's place text, or the written-out text in a result
};

inline std::vector<OracleRecord> oracleFilter(double t1, double t2, const std::vector<OracleRecord>& input,
                                              const FilterContext& ctx, int coordFormat)
{
    const gpsFilter& F = ctx.filter;
    const bool on = ctx.gpsFilterOn;
    // Sized for the whole input, so writing at k stays in bounds as long as k is not negative.
    std::vector<OracleRecord> result(input.size());
    int k = 0;

    // The previous kept record.
    double pLon = 255.0, pLat = 255.0, pT = ctx.todayStart;
    qint64 pSpeed = 555;
    std::optional<int> pStarter = 0, pCode;
    // The last valid position.
    QString lvPlace;
    // Updated by each valid position in range, even one that is dropped later, and inherited by
    // the messages that follow.
    std::optional<int> lvSat, lvIgn;

    for (size_t idx = 0; idx < input.size(); ++idx) {
        const TrackPoint& r = input[idx].p;
        // T drops whole days from the time part, T2 keeps them: date 45000 with time 1.25 gives
        // 45000.25 and 45001.25. The range uses T, the search for repeats T2.
        const double T = r.date() + r.time() - std::trunc(r.time());
        const double T2 = r.date() + r.time();
        if (T < t1 || T > t2)
            continue;  // step 1
        bool keep = true;  // step 2
        // Set when step 3 drops a record; steps 7 and 9, which can turn keep on again, must leave
        // such a record out.
        bool forGood = false;
        const bool pos = r.message == 255;
        if (pos) {  // step 3
            const bool valid = std::fabs(r.lat) < 86 && std::fabs(r.lon) < 180 && r.satellite > 2;
            if (valid) {
                lvPlace = input[idx].contr;
                lvSat = r.satellite;
                lvIgn = r.starter;
            }
            if (on && pLon < 255 && pLat < 255 && pCode == 255) {
                const double d = length_coords(pLon, pLat, r.lon, r.lat);
                const qint64 s = timetosec(std::fabs(pT - T));
                // Hours, so d / h is in km/h. With a gauge maximum of 100, 5 km in 60 seconds is
                // 300, above twice the maximum, and the record is dropped.
                const double h = s / 3600.0;
                if (h == 0) {
                    keep = false;
                    forGood = true;
                } else if (ctx.gaugeMaxSpeed > 0 && d / h > 2 * ctx.gaugeMaxSpeed) {
                    keep = false;
                    forGood = true;
                }
            }
            if (!valid) {
                keep = false;
                forGood = true;
            }
        }
        const bool samePlace = r.lon == pLon && r.lat == pLat;
        // step 4
        if (on && F.ignitionOffRepeats && pos && lvIgn == 1 && pStarter == 1)
            keep = false;
        // step 5
        if (F.falseJumps && on && F.radiusFilter && pos && idx + 1 < input.size()) {
            // The raw next input record, which may itself be out of range or invalid.
            const TrackPoint& nx = input[idx + 1].p;
            const double d1 = 1000 * length_coords(pLon, pLat, r.lon, r.lat);
            const double d2 = 1000 * length_coords(r.lon, r.lat, nx.lon, nx.lat);
            if (F.radiusMeters > d1 && F.radiusMeters > d2 && r.speed < 10) {
                keep = false;
                if (k > 0) {
                    // Marks the last kept record as standing with ignition off. Only the stored
                    // copy changes; pSpeed and pStarter keep the old values for later comparisons.
                    result[size_t(k - 1)].p.speed = 0;
                    result[size_t(k - 1)].p.starter = 1;
                }
            }
        }
        // step 6
        if (F.falseJumps && on && pos && (lvIgn == 1 || F.jumpsAnyIgnition) && lvSat && *lvSat < F.jumpSatThreshold) {
            if (r.speed == 0 && r.height == 0 && *lvSat == 0)
                keep = false;
            if (pSpeed == 0 && r.speed == 0 && !samePlace && lvIgn == 1 && pStarter == 1 && F.ignitionOffRepeats)
                keep = false;
            // Speeds are in knots: 3 is 5.6 km/h and is dropped, 4 is 7.4 and stays.
            if (r.speed > 2 && r.speed * 1.852 < 7.0)
                keep = false;
            if (r.lat == 0 && r.lon == 0)
                keep = false;
            if (F.satelliteFilters && *lvSat > 0 && *lvSat < F.minSatellites)
                keep = false;
            if (T > ctx.nowStored)
                keep = false;
        }
        // step 7
        if (F.zeroSpeedRepeats && on && pCode == 255 && pos) {
            if (pSpeed == 0 && r.speed == 0 && F.zeroSpeedAnyIgnition)
                keep = false;
            if (pT == T2 && samePlace)
                keep = false;
            if (samePlace && pSpeed == 0 && r.speed == 0 && ((lvIgn && lvIgn == pStarter) || F.jumpsAnyIgnition))
                keep = false;
            // Same spot and both standing, but the ignition changed: the new record replaces the
            // previous one. With k = 3 it goes to index 2 and k returns to 3.
            if (samePlace && pSpeed == 0 && r.speed == 0 && lvIgn && pStarter && *lvIgn != *pStarter && !forGood) {
                keep = true;
                k = k - 1;
            }
        }
        // step 8
        if (!on || F.zeroSpeedRepeats)
            if (T2 == pT && pCode == int(r.message))
                keep = false;
        // step 9
        if (on && F.falseJumps && F.ignitionOffRepeats && pos && !samePlace && lvIgn == 1 && pStarter == 1 && pCode == 255
            && !forGood) {
            keep = true;
            // Parked with ignition off but at another spot: the later position takes the earlier
            // one's place, overriding the drop in step 4. Lowering k does not restore the p
            // values, so k can fall below zero, and step 12 corrects that before it is used as an
            // index.
            k = k - 1;
        }
        // steps 10, 11
        if (F.speedFilter && on && pos && r.speed > F.maxSpeed)
            keep = false;
        if (F.heightFilter && on && pos && (r.height < F.minHeight || r.height > F.maxHeight))
            keep = false;
        // step 12
        if (k < 0)
            k = 0;
        if (keep) {
            OracleRecord c{r, QString()};
            // The place comes from the last valid position, so a message gets one too. The two
            // placeholders give way to the record's own coordinates.
            if (lvPlace != QLatin1String("-") && lvPlace != QLatin1String("NOP")) {
                c.contr = lvPlace;
                c.p.named = 1;
            } else {
                c.contr = coordinatesText(r.lon, r.lat, coordFormat);
                c.p.named = 0;
            }
            result[size_t(k)] = c;
            pLon = r.lon;
            pLat = r.lat;
            pSpeed = r.speed;
            pT = T2;
            pCode = r.message;
            // The inherited ignition, not the record's own, because the steps compare it with
            // lvIgn.
            pStarter = lvIgn;
            k = k + 1;
        }
    }

    const auto removeAt = [&](int i) {
        for (int j = i; j < k - 1; ++j)
            result[size_t(j)] = result[size_t(j + 1)];
        k = k - 1;
    };
    // True when no record of the group has satellites or, with satelliteFilters on, when each has
    // from 1 to the threshold less one. With threshold 5, 3 and 4 pass, while 0 and 3 together
    // fail both ways.
    const auto low = [&](std::initializer_list<int> group) {
        bool allZero = true, allLow = F.satelliteFilters;
        for (int i : group) {
            const int s = result[size_t(i)].p.satellite;
            if (s != 0)
                allZero = false;
            if (!(s >= 1 && s <= F.jumpSatThreshold - 1))
                allLow = false;
        }
        return allZero || allLow;
    };
    const auto P = [&](int i) { return result[size_t(i)].p.message == 255; };
    const auto V = [&](int i) { return result[size_t(i)].p.speed; };

    // lvIgn now belongs to the last valid position of the range, so that one value can decide
    // whether the passes run over the whole track.
    if (F.falseJumps && on && (F.jumpsAnyIgnition || lvIgn == 1)) {
        int i = 1;
        while (i < k) {
            if (i + 1 < k && P(i - 1) && P(i) && P(i + 1) && V(i - 1) == 0 && V(i) * 1.852 < 18.0 && V(i + 1) == 0
                && low({i - 1, i, i + 1})) {
                // The higher index goes first, so i still points at its record. i is not advanced:
                // speeds 0, 5, 0, 5, 0 shrink to the first record alone.
                removeAt(i + 1);
                removeAt(i);
            } else {
                ++i;
            }
        }
        i = 1;
        while (i < k) {
            // A single record with ignition on between two with it off is taken out, whatever its
            // message code.
            if (i + 1 < k && result[size_t(i - 1)].p.starter == 1 && result[size_t(i)].p.starter == 0
                && result[size_t(i + 1)].p.starter == 1)
                removeAt(i);
            else
                ++i;
        }
        i = 1;
        while (i < k) {
            if (P(i - 1) && P(i) && V(i - 1) == 0 && V(i) == 0 && low({i - 1, i}))
                removeAt(i);
            else
                ++i;
        }
        i = 1;
        while (i < k) {
            bool match = false;
            if (i + 2 < k && P(i - 1) && P(i) && P(i + 1) && P(i + 2) && V(i - 1) == 0 && V(i + 2) == 0) {
                const double a = V(i) * 1.852, b = V(i + 1) * 1.852;
                // One of the two middle speeds may reach almost 20 km/h if the other is under 10:
                // 10 and 5 knots (18.5 and 9.3) match, 10 and 10 do not.
                match = ((a < 20 && b < 10) || (a < 10 && b < 20)) && low({i - 1, i, i + 1, i + 2});
            }
            if (match) {
                removeAt(i + 2);
                removeAt(i + 1);
                removeAt(i);
            } else {
                ++i;
            }
        }
        // Standing positions at the end are cut back to the first of them, without asking about
        // satellites.
        while (k > 1 && P(k - 2) && P(k - 1) && V(k - 2) == 0 && V(k - 1) == 0)
            k = k - 1;
    }
    // Slots from k on still hold leftovers of removed records.
    result.resize(size_t(k));
    return result;
}

}  // namespace corvane::test
