// Judging the planned points by positions: a table of one point and the
// positions that reach it, with the statuses the rules give; the final step.
#include "monitor/schedule_judge.h"
#include "shell/daycount.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvane {
namespace CORVANE_TU {

constexpr double kLon = 37.6;
constexpr double kLat = 55.7;
// Moments are day counts, so a second is 1/86400 of a day and noon adds 12/24 = 0.5.
constexpr double kSec = 1.0 / 86400;
const double kPlanned = EncodeDate(2024, 3, 5) + 12.0 / 24;

struct Pos {
    double offsetSeconds;  // fact - planned
    double metresNorth = 0;
};

struct JudgeCase {
    const char* name;
    quint8 startStatus;
    std::vector<Pos> positions;
    quint8 status;
    double actualOffset;  // seconds from planned; NAN: unchanged
    bool alarm;
    // By default judging happens an hour after the planned time, so the point is already due. The
    // case that needs it still ahead sets its own moment.
    double now = kPlanned + 3600 * kSec;
};

// A run with one point: up to 300 seconds off is on time, beyond that early or late, and past 900
// missed. An actual of -1 means that no arrival is recorded.
mas_sched oneRun(quint8 status)
{
    mas_sched r;
    r.id_obj = 7;
    r.interval1 = 300;
    r.interval2 = 900;
    sched p;
    p.lon = kLon;
    p.lat = kLat;
    p.planned = kPlanned;
    p.status = status;
    p.actual = -1;
    r.points.append(p);
    return r;
}

// Each case sends its positions in order through one run, so a later position meets the status
// left by the earlier ones. The alarm counts if one of them raised it.
TEST(ScheduleJudge, PointStatusesFromPositions)
{
    const JudgeCase cases[] = {
        {"on time", SchedNotJudged, {{-120}}, SchedOnTime, -120, false},
        {"early", SchedNotJudged, {{-600}}, SchedEarly, -600, false},
        {"late", SchedNotJudged, {{600}}, SchedLate, 600, false},
        {"exactly interval2 off stays", SchedNotJudged, {{900}}, SchedNotJudged, NAN, false},
        {"further off is missed", SchedNotJudged, {{901}}, SchedMissed, NAN, true},
        {"missed, then late", SchedNotJudged, {{-2000}, {700}}, SchedLate, 700, true},
        {"on time stays on time", SchedNotJudged, {{10}, {600}, {-600}}, SchedOnTime, 10, false},
        {"early does not become late", SchedNotJudged, {{-600}, {600}}, SchedEarly, -600, false},
        {"late becomes on time", SchedNotJudged, {{600}, {100}}, SchedOnTime, 100, false},
        {"acknowledged, then on time", SchedAckedNotPassed, {{60}}, SchedOnTime, 60, false},
        {"acknowledged, then late: kept", SchedAckedPassed, {{600}}, SchedAckedPassed, NAN, false},
        {"outside the radius", SchedNotJudged, {{0, 150}}, SchedNotJudged, NAN, false},
        {"inside the radius", SchedNotJudged, {{0, 80}}, SchedOnTime, 0, false},
        {"planned time still ahead", SchedNotJudged, {{-60}}, SchedNotJudged, NAN, false, kPlanned - 120 * kSec},
        {"a missed point sounds", SchedMissed, {{5000}}, SchedMissed, NAN, true},
    };
    for (const JudgeCase& c : cases) {
        QVector<mas_sched> runs{oneRun(c.startStatus)};
        bool alarm = false;
        for (const Pos& p : c.positions) {
            JudgedPosition j;
            j.idObj = 7;
            j.lon = kLon;
            // A degree of latitude is about 111195 metres, so 150 metres north fall outside the
            // radius of 100 passed below and 80 metres inside.
            j.lat = kLat + p.metresNorth / 111195.0;
            j.fact = kPlanned + p.offsetSeconds * kSec;
            // The call stands on the left of the || on purpose. The other way round, a raised
            // alarm would skip the remaining positions, and "missed, then late" would stay missed.
            alarm = judgePosition(runs, j, c.now, 100) || alarm;
        }
        const sched& point = runs[0].points[0];
        EXPECT_EQ(point.status, c.status) << c.name;
        // NAN compares unequal even to itself, so it has to be tested with isnan.
        if (std::isnan(c.actualOffset))
            EXPECT_EQ(point.actual, -1) << c.name;
        else
            EXPECT_NEAR((point.actual - kPlanned) / kSec, c.actualOffset, 0.01) << c.name;
        EXPECT_EQ(alarm, c.alarm) << c.name;
    }
}

TEST(ScheduleJudge, PositionsOfOtherObjectsAndTheFinalStep)
{
    QVector<mas_sched> runs{oneRun(SchedNotJudged), oneRun(SchedNotJudged)};
    runs[1].id_obj = 8;
    // Two hours after kPlanned, while judging happens one hour after it: a position right on the
    // spot must leave this point alone.
    runs[1].points[0].planned = kPlanned + 7200 * kSec;
    JudgedPosition j;
    j.idObj = 8;
    j.lon = kLon;
    j.lat = kLat;
    j.fact = kPlanned;
    EXPECT_FALSE(judgePosition(runs, j, kPlanned + 3600 * kSec, 100));
    EXPECT_EQ(runs[0].points[0].status, SchedNotJudged);
    EXPECT_EQ(runs[1].points[0].status, SchedNotJudged);  // still ahead
    // No position of object 7 came, so its overdue point is marked missed here. The point still
    // ahead is passed over.
    finishJudging(runs, kPlanned + 3600 * kSec);
    EXPECT_EQ(runs[0].points[0].status, SchedMissed);
    EXPECT_EQ(runs[1].points[0].status, SchedNotJudged);
}

}  // namespace
}  // namespace corvane
