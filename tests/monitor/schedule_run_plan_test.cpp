// The planned times of a run, the date list of putting on for a period,
// the dated runs, the suggestions and the point list's texts.
#include "monitor/schedule_run_plan.h"
#include "monitor/schedule_run_store.h"
#include "monitor/schedule_runs_control.h"
#include "shell/daycount.h"

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// Exercises the planning functions on plain values, with no database behind them. Moments are day
// counts held in a double: whole days plus the fraction of the day gone, so 100.5 is noon of day
// 100. The helpers build dated moments and bare fractions of a day, and turn results back into
// text for comparing. The tests then go from planned times through acknowledgements, group order
// and dated runs to the dialog suggestions, the date list and the point colours.
double at(int y, int mo, int d, int h, int mi)
{
    return toDayCount(QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC));
}

// A time without a date, as a fraction of a day: 07:45 is 465 / 1440, about 0.3229. Differences
// may go below zero, which the dated runs rely on.
double tod(int h, int mi)
{
    return (h * 60 + mi) / 1440.0;
}

// Cuts the seconds off instead of rounding, so a moment a hair short of a minute reads as the
// minute before.
QString text(double t)
{
    return fromDayCount(t).toString(QStringLiteral("dd.MM HH:mm"));
}

// Entry i of planned and entry i of sources describe the same kept point, so both lists need the
// same length.
struct PlanCase {
    const char* name;
    int startHour;
    int startMinute;
    std::vector<const char*> planned;  // "dd.MM HH:mm"
    std::vector<int> sources;
};

// A point moves to the next day because its time falls below that of the point before it in the
// list, not because it lies before the start. Put on at 10:00, 08:00 is dropped while 01:15, after
// 23:30, becomes 06.03. A point exactly at the start is dropped too, and source keeps the index in
// the full list.
TEST(SchedulePlan, PlannedTimesWrapPastMidnightAndSkipEarlyPoints)
{
    // Points 08:00, 12:00, 23:30 and 01:15 (past midnight).
    const QVector<double> times{tod(8, 0), tod(12, 0), tod(23, 30), tod(1, 15)};
    const PlanCase cases[] = {
        {"put on at 07:00", 7, 0, {"05.03 08:00", "05.03 12:00", "05.03 23:30", "06.03 01:15"}, {0, 1, 2, 3}},
        {"put on at 10:00", 10, 0, {"05.03 12:00", "05.03 23:30", "06.03 01:15"}, {1, 2, 3}},
        {"put on at 12:00 exactly", 12, 0, {"05.03 23:30", "06.03 01:15"}, {2, 3}},
    };
    for (const PlanCase& c : cases) {
        const QVector<PlannedTime> got = plannedTimes(at(2024, 3, 5, c.startHour, c.startMinute), times);
        // Must stop the test on a mismatch, since the loop indexes both expected lists by the size
        // of the result.
        ASSERT_EQ(got.size(), qsizetype(c.planned.size())) << c.name;
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_EQ(text(got[i].planned), QString::fromLatin1(c.planned[i])) << c.name << " #" << i;
            EXPECT_EQ(got[i].source, c.sources[i]) << c.name << " #" << i;
        }
    }
    // At 23:45 a schedule whose points all lie earlier in the day: nothing.
    EXPECT_TRUE(plannedTimes(at(2024, 3, 5, 23, 45), {tod(8, 0), tod(12, 0), tod(18, 0)}).isEmpty());
}

TEST(SchedulePlan, AcknowledgementsAndTheWindowStart)
{
    sched p;
    p.status = SchedMissed;
    p.comment = QStringLiteral("old");
    // With the passed flag 0 the note handed in is dropped and the old comment cleared; with 1
    // below, the note is stored.
    applyAcknowledgement(p, 100.5, 0, QStringLiteral("note"));
    EXPECT_EQ(p.status, SchedAckedNotPassed);
    EXPECT_EQ(p.actual, 100.5);
    EXPECT_TRUE(p.comment.isEmpty());
    EXPECT_EQ(pointPassedText(p), QStringLiteral("! 12:00:00 "));
    applyAcknowledgement(p, 100.25, 1, QStringLiteral("note"));
    EXPECT_EQ(p.status, SchedAckedPassed);
    EXPECT_EQ(pointPassedText(p), QStringLiteral("! 06:00:00 note"));

    QVector<mas_sched> runs(3);
    // Zero stands for no planned point at all. Later runs[1] stays without points and must not
    // pull the minimum of 50, 52 and 49.5 down to zero.
    EXPECT_EQ(earliestPlanned(runs), 0);
    runs[0].points.resize(2);
    runs[0].points[0].planned = 50;
    runs[0].points[1].planned = 52;
    runs[2].points.resize(1);
    runs[2].points[0].planned = 49.5;
    EXPECT_EQ(earliestPlanned(runs), 49.5);

    runs[0].group_id = 3;
    runs[0].id_obj = 1;
    runs[1].group_id = 1;
    runs[1].id_obj = 2;
    runs[2].group_id = 3;
    runs[2].id_obj = 3;
    // Objects 1 and 3 share group 3 and must keep their order, so the sort has to be stable.
    sortByGroup(runs);
    EXPECT_EQ(runs[0].id_obj, 2);
    EXPECT_EQ(runs[1].id_obj, 1);
    EXPECT_EQ(runs[2].id_obj, 3);
}

TEST(SchedulePlan, DatedRunsStopOnTheNextDayWhenTheStopValueIsEarlier)
{
    const QDate d(2024, 3, 5);
    auto [start, stop] = datedRun(d, tod(7, 45), tod(18, 15));
    EXPECT_EQ(text(start), "05.03 07:45");
    EXPECT_EQ(text(stop), "05.03 18:15");
    std::tie(start, stop) = datedRun(d, tod(7, 45), tod(0, 30));
    EXPECT_EQ(text(stop), "06.03 00:30");
    // A first point at 00:10 less 15 minutes starts on the day before.
    std::tie(start, stop) = datedRun(d, tod(0, 10) - tod(0, 15), tod(5, 0));
    // 10 less 15 minutes is a negative fraction, -5 / 1440, which added to 5 March gives 23:55 of
    // the day before. The stop value is the greater one, so it stays on 5 March.
    EXPECT_EQ(text(start), "04.03 23:55");
    EXPECT_EQ(text(stop), "05.03 05:00");
}

TEST(SchedulePlan, SuggestionsCountTheMinutesFromTheSchedulesPoints)
{
    const double now = at(2024, 3, 5, 14, 0);
    // With points, the first point's time is set on the day of now and the minutes taken off;
    // without them the 0 is ignored and the minutes come off now itself, 14:00 to 13:45.
    EXPECT_EQ(text(suggestedStart(true, tod(8, 0), 15, now)), "05.03 07:45");
    EXPECT_EQ(text(suggestedStart(false, 0, 15, now)), "05.03 13:45");
    const auto [startValue, stopValue] = periodValues(true, tod(8, 0), tod(18, 0), 15, 30, now);
    // The tolerance of 1e-6 day is about 0.09 s, enough for the slightly short minute used here.
    EXPECT_NEAR(startValue, tod(7, 45), 1e-6);
    EXPECT_NEAR(stopValue, tod(18, 30), 1e-6);
    // The suggestions' minute is 60 of the program's second constant,
    // slightly short of 1/1440 day: 45 of them end 0.03 s early.
    EXPECT_EQ(fromDayCount(suggestedStop(at(2024, 3, 5, 23, 30), 45)).toString(QStringLiteral("dd.MM HH:mm:ss")),
              "06.03 00:14:59");
    // A start exactly at midnight is shown as a date alone.
    EXPECT_EQ(runStartText(at(2024, 3, 5, 0, 0)), "05-03-2024");
    EXPECT_EQ(runStartText(at(2024, 3, 5, 7, 45)), "05-03-2024 07:45:00");
}

// Order goes by date, not by text: as strings "29-02-2024" would come after "07-03-2024". A
// repeated or invalid date returns false and leaves the list as it was.
TEST(SchedulePlan, TheDateListIsSortedAndHoldsNoDateTwice)
{
    QStringList list;
    EXPECT_TRUE(addDateItem(list, QDate(2024, 3, 7)));
    EXPECT_TRUE(addDateItem(list, QDate(2024, 3, 5)));
    EXPECT_FALSE(addDateItem(list, QDate(2024, 3, 7)));
    EXPECT_TRUE(addDateItem(list, QDate(2024, 2, 29)));
    EXPECT_FALSE(addDateItem(list, QDate()));
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0], QString::fromUtf8("29-02-2024  (четверг)"));
    EXPECT_EQ(list[1], QString::fromUtf8("05-03-2024  (вторник)"));
    EXPECT_EQ(list[2], QString::fromUtf8("07-03-2024  (четверг)"));
    EXPECT_EQ(dateOfItem(list[1]), QDate(2024, 3, 5));
}

TEST(SchedulePlan, StatusColoursOfThePointList)
{
    EXPECT_EQ(statusColours(SchedOnTime).first, QColor(0, 255, 0));
    EXPECT_EQ(statusColours(SchedEarly).second, QColor(Qt::white));
    EXPECT_EQ(statusColours(SchedMissed).first, QColor(255, 0, 0));
    EXPECT_EQ(statusColours(SchedAckedNotPassed).first, QColor(196, 63, 4));
    EXPECT_EQ(statusColours(SchedAckedPassed).first, QColor(158, 13, 189));
    EXPECT_EQ(statusColours(SchedNotJudged).first, QColor(Qt::white));
    sched p;
    EXPECT_EQ(pointPassedText(p), "---");
}

}  // namespace
}  // namespace corvane
