/*
 * Turns level messages into litre samples and works out the fuel balance from them. fuelSamples
 * picks and converts the rows, and fuelLevelFigures relies on them staying in time order. There
 * each sample is compared with the one before it: a short excursion is averaged away in place, so
 * later steps see the smoothed level, while a lasting change is recorded as a jump. W and D are
 * summed from the jumps, but S and Z come from readings copied before smoothing.
 */
#include "analysis/report1_fuel.h"

#include "analysis/fuel_level.h"
#include "shell/numtext.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace corvane {
namespace {

// Samples around a change closer than this belong to one jump (just under
// 15 minutes), and with the gap filter a jump needs its two samples closer
// than just under 30 minutes.
constexpr double kJumpStepDays = 0.010416;
constexpr double kGapDays = 0.020832;

qint32 half(qint64 a, qint64 b)
{
    return qint32(Round(double(a + b) / 2.0));
}

}  // namespace

std::vector<FuelSample> fuelSamples(const std::vector<LevelMessage>& rows, double t1, double t2,
                                    const Objects& objects, qint32 idObj)
{
    std::vector<FuelSample> out;
    double lastLocal = 0;
    for (const LevelMessage& r : rows) {
        if (r.stored < t1 || r.stored > t2)
            continue;
        // Only an accepted sample sets lastLocal, so a row with another code does not use up its
        // moment. The initial 0 also drops leading rows whose local time is 0.
        if (r.local == lastLocal)
            continue;
        qint32 value = 0;
        if (r.message == 4) {
            value = calc_fuel(objects, r.speed, idObj);
        } else if (r.message == 6) {
            // Two tank readings share one number: 131172 is 2 * 65536 + 100, so hi is 2 and lo is
            // 100.
            const qint32 raw = qint32(r.speed);
            const qint32 hi = raw / 65536;
            const qint32 lo = raw - hi * 65536;
            value = calc_fuel(objects, lo, idObj);
            if (r.satellite & 32) {
                const qint32 value2 = calc_fuel2(objects, hi, idObj);
                if (value2 >= 0)
                    value += value2;
            }
        } else {
            continue;
        }
        out.push_back({value, r.local});
        lastLocal = r.local;
    }
    return out;
}

FuelLevelFigures fuelLevelFigures(std::vector<FuelSample> s, qint32 thr, bool gapFilter)
{
    FuelLevelFigures f;
    const int n = int(s.size());
    f.samples = n;
    if (n == 0)
        return f;
    // The levels as read, before smoothing.
    std::array<qint64, 4> first{}, last{};
    for (int i = 0; i < n; ++i) {
        if (i < 4)
            first[size_t(i)] = s[size_t(i)].value;
        else {
            // A sliding window over the samples from index 4 on. It holds four real readings only
            // once n reaches 8, which is why S and Z stay 0 below that.
            last = {last[1], last[2], last[3], s[size_t(i)].value};
        }
    }
    const auto v = [&s](int i) -> qint64 { return s[size_t(i)].value; };
    const auto t = [&s](int i) { return s[size_t(i)].time; };
    // Called with the sample before a change: the level must still differ by more than thr at each
    // of the samples 5 to 8 places later. Too near the end to look that far, the change counts as
    // lasting.
    const auto persists = [&](int i) {
        if (i + 8 > n - 1)
            return true;
        for (int j = 5; j <= 8; ++j)
            if (std::llabs(v(i) - v(i + j)) <= thr)
                return false;
        return true;
    };
    int lastEnd = 0;
    if (n >= 5) {
        // Stopping at n - 4 keeps v(d + 3) in range.
        for (int d = 1; d <= n - 4; ++d) {
            const qint64 p = v(d - 1);
            if (!(std::llabs(p - v(d)) > thr || v(d) == 0))
                continue;
            // One stray sample: with thr 10 the levels 100, 40, 104 become 100, 102, 104. A zero
            // in the next sample is not accepted as a return to the level.
            if (std::llabs(p - v(d + 1)) <= thr && v(d + 1) > 0) {
                s[size_t(d)].value = half(p, v(d + 1));
                continue;
            }
            // Two stray samples: 100, 40, 42, 104 become 100, 102, 102, 104.
            if (std::llabs(p - v(d + 2)) <= thr) {
                s[size_t(d)].value = half(p, v(d + 2));
                s[size_t(d + 1)].value = s[size_t(d)].value;
                continue;
            }
            // The test against lastEnd lets a new jump start from the sample where the last one
            // ended but no earlier, so no step is counted in two jumps.
            if (!(std::llabs(p - v(d + 3)) > thr && d - 1 > lastEnd && persists(d - 1)
                  && (!gapFilter || std::abs(t(d - 1) - t(d)) < kGapDays)))
                continue;
            int k = d;
            int e = d;
            // Follows the change to where it settles. With thr 10 and samples 5 minutes apart,
            // 100, 150, 200, 201, 202 starts at 150, moves on to 200 and ends at 201, giving an
            // amount of 101.
            for (;;) {
                if (k == n - 1) {
                    e = k;
                    break;
                }
                const bool jumpy = std::llabs(v(k) - v(k + 1)) > thr
                    || (k + 2 <= n - 1 && std::llabs(v(k + 1) - v(k + 2)) > thr);
                const bool close = std::abs(t(k) - t(k + 1)) <= kJumpStepDays;
                if (jumpy && close) {
                    ++k;
                    continue;
                }
                e = close ? k + 1 : k;
                break;
            }
            FuelJump j;
            j.amount = qint32(v(e) - v(d - 1));
            j.before = d >= 2 ? qint32(v(d - 2)) : qint32(v(d - 1));
            f.jumps.push_back(j);
            lastEnd = e - 1;
        }
    }
    // The corrections: every fill adds to both, a drain takes from D.
    for (const FuelJump& j : f.jumps) {
        if (j.amount > 0)
            f.W += j.amount;
        f.D += j.amount;
    }
    if (n >= 8) {
        f.S = qint32(Round(double(first[0] + first[1] + first[2] + first[3]) / 4.0));
        f.Z = qint32(Round(double(last[0] + last[1] + last[2] + last[3]) / 4.0));
    }
    return f;
}

}  // namespace corvane
