#include "monitor/point_filter.h"

#include "shell/daycount.h"
#include "shell/geo_math.h"
#include "shell/settings.h"

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

constexpr int kNone = -1;  // a value not known yet: every test on it fails

struct PreviousKept {
    double lon = kUnsetCoordinate;
    double lat = kUnsetCoordinate;
    qint64 speed = 555;
    double t = 0;
    int starter = 0;
    int code = kNone;
};

struct LastValid {
    quint32 place = 0;  // empty text before the first valid position
    int satellites = kNone;
    int starter = kNone;
};

bool isValidPosition(const TrackPoint& r)
{
    return std::fabs(r.lat) < 86 && std::fabs(r.lon) < 180 && r.satellite > 2;
}

bool lowSatellites(const TrackPoint* const* group, int count, const gpsFilter& f)
{
    bool allZero = true;
    bool allLow = f.satelliteFilters;
    for (int i = 0; i < count; ++i) {
        const int s = group[i]->satellite;
        if (s != 0)
            allZero = false;
        if (!(s >= 1 && s <= int(f.jumpSatThreshold) - 1))
            allLow = false;
    }
    return allZero || allLow;
}

double kmh(qint64 knots)
{
    return double(knots) * 1.852;
}

// One pattern pass: `match` looks at the record before the cursor (the
// last one kept by this pass) and at the records from the cursor on, and
// returns how many records from the cursor to remove (0: none). After a
// removal the same place is examined again.
template <class Match>
void patternPass(std::vector<TrackPoint>& recs, int width, Match match)
{
    const size_t n = recs.size();
    if (n < 2)
        return;
    size_t out = 1;  // recs[0, out) is the pass's result so far
    size_t in = 1;   // next record to examine
    while (in < n) {
        // The pattern spans the previous record and width - 1 records from
        // `in`; it is tested only where all of them exist.
        if (in + size_t(width) - 1 <= n) {
            const TrackPoint* group[4] = {&recs[out - 1], nullptr, nullptr, nullptr};
            for (int k = 1; k < width; ++k)
                group[k] = &recs[in + size_t(k) - 1];
            const int remove = match(group);
            if (remove > 0) {
                in += size_t(remove);
                continue;
            }
        }
        if (out != in)
            recs[out] = recs[in];
        ++out;
        ++in;
    }
    recs.resize(out);
}

}  // namespace

TrackPoints filtered_mas_gps(double t1, double t2, const TrackPoints& points, const FilterContext& ctx)
{
    const gpsFilter& f = ctx.filter;
    const bool on = ctx.gpsFilterOn;
    TrackPoints result = points.emptyLike();
    std::vector<TrackPoint>& out = result.records();
    out.reserve(points.records().size());
    qsizetype k = 0;

    PreviousKept prev;
    prev.t = ctx.todayStart;
    LastValid last;
    const auto& in = points.records();
    const size_t n = in.size();

    for (size_t idx = 0; idx < n; ++idx) {
        const TrackPoint& r = in[idx];
        const double T = r.t;
        if (T < t1 || T > t2)
            continue;
        bool keep = true;
        bool droppedForGood = false;
        const bool position = r.isPosition();

        if (position) {
            const bool valid = isValidPosition(r);
            if (valid) {
                last.place = r.place;
                last.satellites = r.satellite;
                last.starter = r.starter;
            }
            if (on && prev.lon < kUnsetCoordinate && prev.lat < kUnsetCoordinate && prev.code == kCodePosition) {
                const double d = length_coords(prev.lon, prev.lat, r.lon, r.lat);
                const qint64 s = timetosec(std::fabs(prev.t - T));
                const double h = double(s) / 3600.0;
                if (h == 0) {
                    keep = false;
                    droppedForGood = true;
                } else if (ctx.gaugeMaxSpeed > 0 && d / h > 2.0 * ctx.gaugeMaxSpeed) {
                    keep = false;
                    droppedForGood = true;
                }
            }
            if (!valid) {
                keep = false;
                droppedForGood = true;
            }
        }
        const int curIgn = last.starter;
        const int curSat = last.satellites;
        const bool samePlace = r.lon == prev.lon && r.lat == prev.lat;

        // Ignition-off repeats.
        if (on && f.ignitionOffRepeats && position && curIgn == 1 && prev.starter == 1)
            keep = false;

        // Radius.
        if (f.falseJumps && on && f.radiusFilter && position && idx + 1 < n) {
            const TrackPoint& next = in[idx + 1];
            const double d1 = 1000.0 * length_coords(prev.lon, prev.lat, r.lon, r.lat);
            const double d2 = 1000.0 * length_coords(r.lon, r.lat, next.lon, next.lat);
            if (f.radiusMeters > d1 && f.radiusMeters > d2 && r.speed < 10) {
                keep = false;
                if (k > 0) {
                    out[size_t(k - 1)].speed = 0;
                    out[size_t(k - 1)].starter = 1;
                }
            }
        }

        // False jumps.
        if (f.falseJumps && on && position && (curIgn == 1 || f.jumpsAnyIgnition) && curSat != kNone
            && curSat < int(f.jumpSatThreshold)) {
            if ((r.speed == 0 && r.height == 0 && curSat == 0)
                || (prev.speed == 0 && r.speed == 0 && !samePlace && curIgn == 1 && prev.starter == 1
                    && f.ignitionOffRepeats)
                || (r.speed > 2 && kmh(r.speed) < 7.0) || (r.lat == 0 && r.lon == 0)
                || (f.satelliteFilters && curSat > 0 && curSat < int(f.minSatellites)) || T > ctx.nowStored)
                keep = false;
        }

        // Speed-0 repeats.
        if (f.zeroSpeedRepeats && on && prev.code == kCodePosition && position) {
            if (prev.speed == 0 && r.speed == 0 && f.zeroSpeedAnyIgnition)
                keep = false;
            if (prev.t == T && samePlace)
                keep = false;
            if (samePlace && prev.speed == 0 && r.speed == 0 && ((curIgn != kNone && curIgn == prev.starter) || f.jumpsAnyIgnition))
                keep = false;
            if (samePlace && prev.speed == 0 && r.speed == 0 && curIgn != kNone && prev.starter != kNone
                && curIgn != prev.starter && !droppedForGood) {
                keep = true;
                --k;
            }
        }

        // Exact repeat.
        if (!on || f.zeroSpeedRepeats) {
            if (T == prev.t && int(r.message) == prev.code)
                keep = false;
        }

        // Ignition-off moves: the move replaces the previous kept record.
        if (on && f.falseJumps && f.ignitionOffRepeats && position && !samePlace && curIgn == 1
            && prev.starter == 1 && prev.code == kCodePosition && !droppedForGood) {
            keep = true;
            --k;
        }

        if (f.speedFilter && on && position && r.speed > f.maxSpeed)
            keep = false;
        if (f.heightFilter && on && position && (r.height < f.minHeight || r.height > f.maxHeight))
            keep = false;

        k = std::max<qsizetype>(k, 0);
        if (keep) {
            TrackPoint c = r;
            const QString& placeText = points.placeText(last.place);
            if (placeText != QLatin1String("-") && placeText != QLatin1String("NOP")) {
                c.place = last.place;
                c.named = 1;
            } else {
                c.place = TrackPoint::kCoordinatesPlace;
                c.named = 0;
            }
            if (size_t(k) < out.size())
                out[size_t(k)] = c;
            else
                out.push_back(c);
            prev.lon = r.lon;
            prev.lat = r.lat;
            prev.speed = r.speed;
            prev.t = T;
            prev.code = r.message;
            prev.starter = curIgn;
            ++k;
        }
    }
    out.resize(size_t(k));

    if (f.falseJumps && on && (f.jumpsAnyIgnition || last.starter == 1)) {
        // Drift triple: standing, creeping, standing.
        patternPass(out, 3, [&f](const TrackPoint* const* g) {
            if (g[0]->isPosition() && g[1]->isPosition() && g[2]->isPosition() && g[0]->speed == 0
                && kmh(g[1]->speed) < 18.0 && g[2]->speed == 0 && lowSatellites(g, 3, f))
                return 2;
            return 0;
        });
        // Ignition blip: off, on, off.
        patternPass(out, 3, [](const TrackPoint* const* g) {
            return (g[0]->starter == 1 && g[1]->starter == 0 && g[2]->starter == 1) ? 1 : 0;
        });
        // Standing pair.
        patternPass(out, 2, [&f](const TrackPoint* const* g) {
            if (g[0]->isPosition() && g[1]->isPosition() && g[0]->speed == 0 && g[1]->speed == 0
                && lowSatellites(g, 2, f))
                return 1;
            return 0;
        });
        // Drift quadruple.
        patternPass(out, 4, [&f](const TrackPoint* const* g) {
            if (!(g[0]->isPosition() && g[1]->isPosition() && g[2]->isPosition() && g[3]->isPosition()))
                return 0;
            if (g[0]->speed != 0 || g[3]->speed != 0)
                return 0;
            const double a = kmh(g[1]->speed);
            const double b = kmh(g[2]->speed);
            if (!((a < 20 && b < 10) || (a < 10 && b < 20)))
                return 0;
            return lowSatellites(g, 4, f) ? 3 : 0;
        });
        // Standing positions at the end are cut down to one.
        while (out.size() > 1) {
            const TrackPoint& a = out[out.size() - 2];
            const TrackPoint& b = out[out.size() - 1];
            if (a.isPosition() && b.isPosition() && a.speed == 0 && b.speed == 0)
                out.pop_back();
            else
                break;
        }
    }
    return result;
}

gpsFilter refresh_filters(const Settings& settings, int selObjFilterPreset)
{
    return filterPreset(settings, std::clamp(selObjFilterPreset, 0, kFilterPresetCount - 1) + 1);
}

}  // namespace corvane
