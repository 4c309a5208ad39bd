#pragma once
// The fuel-level figures of the movement report: the period's level
// messages (codes 4 and 6) as litre samples, single and double spikes
// smoothed, fills and drains found as lasting jumps of the level, and the
// start level S, the end level Z and the two corrections: W, the litres
// filled, and D, the litres filled less the litres drained. The report then
// states the consumption as S + W - Z counting drains and S + D - Z not
// counting them.
#include "data/objects.h"

#include <QtGlobal>

#include <vector>

namespace corvane {

struct FuelSample {
    qint32 value = 0;  // litres in the tanks
    double time = 0;   // local time, days
};

struct FuelJump {
    qint32 amount = 0;  // the level's change: positive a fill, negative a drain
    qint32 before = 0;  // the level just before the jump
};

struct FuelLevelFigures {
    qint32 S = 0;  // level at the start (mean of the first four samples as read)
    qint32 Z = 0;  // level at the end (mean of the last four as read)
    qint32 W = 0;  // the fills
    qint32 D = 0;  // the fills less the drains
    std::vector<FuelJump> jumps;
    int samples = 0;

    // The consumption lines' figures.
    qint32 withDrains() const { return S + W - Z; }
    qint32 withoutDrains() const { return S + D - Z; }
    bool anyFigure() const { return S > 0 || Z > 0 || W > 0 || D > 0; }
};

// One level message of the period as loaded: stored and local time, code,
// `speed` and `satellite`.
struct LevelMessage {
    double stored = 0;
    double local = 0;
    int message = 0;
    qint64 speed = 0;
    qint64 satellite = 0;
};

// The samples of the rows (in time order) inside [t1, t2] (stored): only
// the first message of a local moment; code 4 tank 1, code 6 the low half
// for tank 1 and, when bit 5 of `satellite` is set, the high half for tank
// 2 added unless negative.
std::vector<FuelSample> fuelSamples(const std::vector<LevelMessage>& rows, double t1, double t2,
                                    const Objects& objects, qint32 idObj);

// The figures of the samples; `threshold` is the object's jump threshold
// (litres), `gapFilter` the filter's 30-minute rule for jumps. The samples
// are smoothed in place.
FuelLevelFigures fuelLevelFigures(std::vector<FuelSample> samples, qint32 threshold, bool gapFilter);

}  // namespace corvane
