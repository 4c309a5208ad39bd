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

// The first stage: record by record in input order, each kept record
// written at `k` (a later record may take back the place of the one kept
// before it).
class RecordPass {
public:
    RecordPass(const TrackPoints& points, const FilterContext& ctx, std::vector<TrackPoint>& out)
        : f_(ctx.filter), on_(ctx.gpsFilterOn), ctx_(ctx), points_(points), out_(out)
    {
        prev_.t = ctx.todayStart;
    }

    void run(double t1, double t2)
    {
        const auto& in = points_.records();
        const size_t n = in.size();
        for (size_t idx = 0; idx < n; ++idx) {
            const TrackPoint& r = in[idx];
            if (r.t < t1 || r.t > t2)
                continue;
            take(r, idx + 1 < n ? &in[idx + 1] : nullptr);
        }
        out_.resize(size_t(k_));
    }

    // The ignition state of the last valid position.
    int lastStarter() const { return last_.starter; }

private:
    // What the tests decide about one record.
    struct Verdict {
        bool keep = true;
        bool droppedForGood = false;  // invalid or a jump: nothing takes it back
    };
    // What the tests read of the record and the state before it.
    struct Seen {
        bool position = false;
        int ignition = kNone;    // of the last valid position, this one included
        int satellites = kNone;
        bool samePlace = false;  // at the previous kept record's coordinates
    };

    void take(const TrackPoint& r, const TrackPoint* next)
    {
        Verdict v;
        Seen seen;
        seen.position = r.isPosition();
        if (seen.position)
            checkPosition(r, v);
        seen.ignition = last_.starter;
        seen.satellites = last_.satellites;
        seen.samePlace = r.lon == prev_.lon && r.lat == prev_.lat;
        dropNoise(r, next, seen, v);
        dropRepeats(r, seen, v);
        dropBeyondLimits(r, seen, v);
        k_ = std::max<qsizetype>(k_, 0);
        if (v.keep)
            keep(r, seen);
    }

    // An invalid position, and one reached faster than twice the
    // speedometer's maximum, are dropped for good; a valid one becomes the
    // last valid position.
    void checkPosition(const TrackPoint& r, Verdict& v)
    {
        const bool valid = isValidPosition(r);
        if (valid) {
            last_.place = r.place;
            last_.satellites = r.satellite;
            last_.starter = r.starter;
        }
        if (on_ && prev_.lon < kUnsetCoordinate && prev_.lat < kUnsetCoordinate && prev_.code == kCodePosition) {
            const double d = length_coords(prev_.lon, prev_.lat, r.lon, r.lat);
            const qint64 s = timetosec(std::fabs(prev_.t - r.t));
            const double h = double(s) / 3600.0;
            if (h == 0) {
                v.keep = false;
                v.droppedForGood = true;
            } else if (ctx_.gaugeMaxSpeed > 0 && d / h > 2.0 * ctx_.gaugeMaxSpeed) {
                v.keep = false;
                v.droppedForGood = true;
            }
        }
        if (!valid) {
            v.keep = false;
            v.droppedForGood = true;
        }
    }

    // The ignition-off repeats, the radius test and the false jumps.
    void dropNoise(const TrackPoint& r, const TrackPoint* next, const Seen& seen, Verdict& v)
    {
        const int curIgn = seen.ignition;
        const int curSat = seen.satellites;
        if (on_ && f_.ignitionOffRepeats && seen.position && curIgn == 1 && prev_.starter == 1)
            v.keep = false;

        if (f_.falseJumps && on_ && f_.radiusFilter && seen.position && next) {
            const double d1 = 1000.0 * length_coords(prev_.lon, prev_.lat, r.lon, r.lat);
            const double d2 = 1000.0 * length_coords(r.lon, r.lat, next->lon, next->lat);
            if (f_.radiusMeters > d1 && f_.radiusMeters > d2 && r.speed < 10) {
                v.keep = false;
                if (k_ > 0) {
                    out_[size_t(k_ - 1)].speed = 0;
                    out_[size_t(k_ - 1)].starter = 1;
                }
            }
        }

        if (f_.falseJumps && on_ && seen.position && (curIgn == 1 || f_.jumpsAnyIgnition) && curSat != kNone
            && curSat < int(f_.jumpSatThreshold)) {
            if ((r.speed == 0 && r.height == 0 && curSat == 0)
                || (prev_.speed == 0 && r.speed == 0 && !seen.samePlace && curIgn == 1 && prev_.starter == 1
                    && f_.ignitionOffRepeats)
                || (r.speed > 2 && kmh(r.speed) < 7.0) || (r.lat == 0 && r.lon == 0)
                || (f_.satelliteFilters && curSat > 0 && curSat < int(f_.minSatellites)) || r.t > ctx_.nowStored)
                v.keep = false;
        }
    }

    // The speed-0 repeats, the exact repeat and the ignition-off moves; the
    // last two of these keep the record in place of the previous kept one.
    void dropRepeats(const TrackPoint& r, const Seen& seen, Verdict& v)
    {
        const int curIgn = seen.ignition;
        const bool samePlace = seen.samePlace;
        if (f_.zeroSpeedRepeats && on_ && prev_.code == kCodePosition && seen.position) {
            if (prev_.speed == 0 && r.speed == 0 && f_.zeroSpeedAnyIgnition)
                v.keep = false;
            if (prev_.t == r.t && samePlace)
                v.keep = false;
            if (samePlace && prev_.speed == 0 && r.speed == 0
                && ((curIgn != kNone && curIgn == prev_.starter) || f_.jumpsAnyIgnition))
                v.keep = false;
            if (samePlace && prev_.speed == 0 && r.speed == 0 && curIgn != kNone && prev_.starter != kNone
                && curIgn != prev_.starter && !v.droppedForGood) {
                v.keep = true;
                --k_;
            }
        }

        if (!on_ || f_.zeroSpeedRepeats) {
            if (r.t == prev_.t && int(r.message) == prev_.code)
                v.keep = false;
        }

        // Ignition-off moves: the move replaces the previous kept record.
        if (on_ && f_.falseJumps && f_.ignitionOffRepeats && seen.position && !samePlace && curIgn == 1
            && prev_.starter == 1 && prev_.code == kCodePosition && !v.droppedForGood) {
            v.keep = true;
            --k_;
        }
    }

    // The speed and height limits.
    void dropBeyondLimits(const TrackPoint& r, const Seen& seen, Verdict& v) const
    {
        if (f_.speedFilter && on_ && seen.position && r.speed > f_.maxSpeed)
            v.keep = false;
        if (f_.heightFilter && on_ && seen.position && (r.height < f_.minHeight || r.height > f_.maxHeight))
            v.keep = false;
    }

    // The copy at `k` with the place of the last valid position (its own
    // coordinates when that place is "-" or "NOP"); it becomes the previous
    // kept record.
    void keep(const TrackPoint& r, const Seen& seen)
    {
        // Filtering in place, `r` may be the very record written at `k`:
        // everything is read from it before that.
        prev_.lon = r.lon;
        prev_.lat = r.lat;
        prev_.speed = r.speed;
        prev_.t = r.t;
        prev_.code = r.message;
        prev_.starter = seen.ignition;
        TrackPoint c = r;
        const QString& placeText = points_.placeText(last_.place);
        if (placeText != QLatin1String("-") && placeText != QLatin1String("NOP")) {
            c.place = last_.place;
            c.named = 1;
        } else {
            c.place = TrackPoint::kCoordinatesPlace;
            c.named = 0;
        }
        if (size_t(k_) < out_.size())
            out_[size_t(k_)] = c;
        else
            out_.push_back(c);
        ++k_;
    }

    const gpsFilter& f_;
    const bool on_;
    const FilterContext& ctx_;
    const TrackPoints& points_;
    std::vector<TrackPoint>& out_;
    qsizetype k_ = 0;
    PreviousKept prev_;
    LastValid last_;
};

// The second stage: the four pattern passes and the cut of standing
// positions at the end.
void removePatterns(std::vector<TrackPoint>& out, const gpsFilter& f)
{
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

}  // namespace

namespace {

// Both stages over `points`, the kept records written to `out` (which may
// be the input's own list: the pass reads record i after writing at most i
// records).
void filterInto(double t1, double t2, const TrackPoints& points, const FilterContext& ctx,
                std::vector<TrackPoint>& out)
{
    RecordPass pass(points, ctx, out);
    pass.run(t1, t2);
    const gpsFilter& f = ctx.filter;
    if (f.falseJumps && ctx.gpsFilterOn && (f.jumpsAnyIgnition || pass.lastStarter() == 1))
        removePatterns(out, f);
}

}  // namespace

TrackPoints filtered_mas_gps(double t1, double t2, const TrackPoints& points, const FilterContext& ctx)
{
    TrackPoints result = points.emptyLike();
    std::vector<TrackPoint>& out = result.records();
    out.reserve(points.records().size());
    filterInto(t1, t2, points, ctx, out);
    return result;
}

void filter_in_place(double t1, double t2, TrackPoints& points, const FilterContext& ctx)
{
    filterInto(t1, t2, points, ctx, points.records());
}

gpsFilter refresh_filters(const Settings& settings, int selObjFilterPreset)
{
    return filterPreset(settings, std::clamp(selObjFilterPreset, 0, kFilterPresetCount - 1) + 1);
}

}  // namespace corvane
