// The evaluation of a completed schedule run over plain inputs, in both
// countings: kept points, statuses from positions and acknowledgements,
// trips, departure and arrival, layovers, unplanned stops, mileage and fuel,
// the labels, header lines and point rows, and the checked-runs row.
#include "analysis/run_evaluation.h"
#include "shell/daycount.h"
#include "shell/durations.h"

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

constexpr double kDay = 45356;  // 2024-03-05
constexpr double kMinute = 1.0 / 1440;
// About 11 m north per 0.0001 degree: (0, 0.01) is ~1.1 km from (0, 0).
constexpr double kFar = 0.01;

double at(int h, int m, int s = 0)
{
    return kDay + (h * 3600 + m * 60 + s) / 86400.0;
}

SchedulePoint point(const char* name, int h, int m, bool race, double lat = 0)
{
    SchedulePoint p;
    p.name = QString::fromUtf8(name);
    p.time = QTime(h, m);
    p.race = race;
    p.lat = lat;
    p.lon = 0;
    return p;
}

RunPosition pos(double time, double lat = 0, qint64 speed = 20, int starter = 0, qint64 id = 0)
{
    RunPosition p;
    p.id = id;
    p.time = time;
    p.lat = lat;
    p.speed = speed;
    p.starter = starter;
    return p;
}

// A run from 07:00 to 23:50 on four points A (08:00), B (12:00, ends a
// trip), C (18:00, ends a trip), D (01:15, ends a trip, past midnight).
// A tenth of the raw level, asked for the run's object only.
struct TenthLitres : FuelLitres {
    qint32 litres(qint64 raw, qint32 idObj) override
    {
        EXPECT_EQ(idObj, 7);
        return qint32(raw / 10);
    }
} tenthLitres;

RunEvaluationInput baseRun()
{
    RunEvaluationInput in;
    in.run.id = 11;
    in.run.idObj = 7;
    in.run.nameSchedule = QStringLiteral("Маршрут 1");
    in.run.start = at(7, 0);
    in.run.stop = at(23, 50);
    in.gosNumber = QStringLiteral("А123ВС");
    in.chargeFuel = 30;
    in.planFuel = 25;
    in.points = {point("A", 8, 0, true, 0), point("B", 12, 0, true, kFar), point("C", 18, 0, true, 2 * kFar),
                 point("D", 1, 15, true, 3 * kFar)};
    in.litres = &tenthLitres;
    return in;
}

TEST(RunEvaluation, PointsPastMidnightAreDroppedButCountAsPlannedTrips)
{
    const RunEvaluationInput in = baseRun();
    const RunEvaluation e = evaluateRun(in, RunCounting::SingleRun);
    ASSERT_EQ(e.run.points.size(), 3);
    EXPECT_EQ(e.run.points[2].name, QStringLiteral("C"));
    EXPECT_EQ(e.plannedTrips, 4);
    // Strictly inside: a point exactly at the start is not kept.
    RunEvaluationInput edge = in;
    edge.run.start = at(8, 0);
    EXPECT_EQ(evaluateRun(edge, RunCounting::SingleRun).run.points.size(), 2);
}

// Positions against points, in time order (interval1 300 s, interval2
// 900 s, radius 100 m): the table of the status rules.
TEST(RunEvaluation, StatusRulesOverThePositions)
{
    struct Case {
        const char* what;
        QVector<RunPosition> positions;
        int status;
        double actual;
    };
    const Case cases[] = {
        {"on time", {pos(at(8, 3))}, SchedOnTime, at(8, 3)},
        {"early", {pos(at(7, 50))}, SchedEarly, at(7, 50)},
        {"late", {pos(at(8, 10))}, SchedLate, at(8, 10)},
        {"far off in time", {pos(at(9, 0))}, SchedMissed, 0},
        {"exactly interval2 off stays not judged", {pos(at(8, 15))}, SchedNotJudged, 0},
        {"outside the radius", {pos(at(8, 0), 0.002)}, SchedNotJudged, 0},
        {"-10 then +2 minutes ends on time with the second", {pos(at(7, 50)), pos(at(8, 2))}, SchedOnTime, at(8, 2)},
        {"on time stays on time after a late one", {pos(at(8, 1)), pos(at(8, 10))}, SchedOnTime, at(8, 1)},
        {"early does not become late", {pos(at(7, 50)), pos(at(8, 10))}, SchedEarly, at(7, 50)},
        {"missed then late", {pos(at(7, 30)), pos(at(8, 10))}, SchedLate, at(8, 10)},
        // No condition that the planned time has passed: a run evaluated
        // afterwards judges every position of its window.
    };
    for (const Case& c : cases) {
        RunEvaluationInput in = baseRun();
        in.positions = c.positions;
        const RunEvaluation e = evaluateRun(in, RunCounting::SingleRun);
        EXPECT_EQ(e.run.points[0].status, c.status) << c.what;
        if (c.actual > 0)
            EXPECT_DOUBLE_EQ(e.run.points[0].actual, c.actual) << c.what;
    }
}

TEST(RunEvaluation, AcknowledgementsInTheTwoCountings)
{
    RunEvaluationInput in = baseRun();
    in.acks.insert(0, RunAck{at(8, 20), QStringLiteral("oper"), 1, QStringLiteral("пробка")});
    in.acks.insert(1, RunAck{at(12, 30), QStringLiteral("oper"), 0, QStringLiteral("не был")});
    in.acks.insert(2, RunAck{at(18, 5), QStringLiteral("chief"), 1, QString()});
    // A position within interval1 of C overrides its acknowledgement.
    in.positions = {pos(at(18, 2), 2 * kFar)};

    const RunEvaluation single = evaluateRun(in, RunCounting::SingleRun);
    EXPECT_EQ(single.run.points[0].status, SchedAckedPassed);
    EXPECT_EQ(single.run.points[1].status, SchedAckedNotPassed);
    EXPECT_EQ(single.run.points[2].status, SchedOnTime);
    // Passed (6) counts, not passed (5) does not: A is the first point (no
    // trip), C ends one; departure A's acknowledgement, arrival C's position.
    EXPECT_EQ(single.actualTrips, 1);
    EXPECT_DOUBLE_EQ(single.departure, at(8, 20));
    EXPECT_DOUBLE_EQ(single.arrival, at(18, 2));
    const QList<QStringList> rows = runPointRows(single);
    EXPECT_EQ(rows[0], (QStringList{"A", "08:00:00", "! 08:20:00", "oper: пробка"}));
    EXPECT_EQ(rows[1], (QStringList{"B", "12:00:00", "! 12:30:00", "oper: не был"}));
    EXPECT_EQ(rows[2], (QStringList{"C", "18:00:00", "18:02:00", QStringLiteral("Опоздание:") + SecToLen(2 * kMinute)}));

    // The checked-runs counting: every acknowledgement is "not passed" and
    // counts for nothing; the position still makes C count.
    const RunEvaluation checked = evaluateRun(in, RunCounting::CheckedRuns);
    EXPECT_EQ(checked.run.points[0].status, SchedAckedNotPassed);
    EXPECT_TRUE(checked.run.points[0].comment.isEmpty());
    EXPECT_EQ(checked.actualTrips, 1);
    EXPECT_DOUBLE_EQ(checked.departure, at(18, 2));
}

TEST(RunEvaluation, AllAcknowledgedAsPassedCountForOneReportAndNotForTheOther)
{
    RunEvaluationInput in = baseRun();
    for (int n = 0; n < 3; ++n)
        in.acks.insert(n, RunAck{at(8 + 5 * n, 1), QStringLiteral("oper"), 1, QString()});
    const RunEvaluation single = evaluateRun(in, RunCounting::SingleRun);
    EXPECT_EQ(single.actualTrips, 2);  // B and C; A is the first point
    const RunEvaluation checked = evaluateRun(in, RunCounting::CheckedRuns);
    EXPECT_EQ(checked.actualTrips, 0);
    const QStringList row = checkedRunRow(1, in, checked);
    EXPECT_EQ(row[3], QStringLiteral("00:00:00"));
    EXPECT_EQ(row[4], QStringLiteral("00:00:00"));
    EXPECT_EQ(row[6], QStringLiteral("4/0"));
}

// A layover: two consecutive points of the same name; a standing gap inside
// it is no unplanned stop, one outside it (ignition off, standing, then
// speed exactly 1) is, when longer than minStopSeconds.
TEST(RunEvaluation, LayoversUnplannedStopsMileageAndFuel)
{
    RunEvaluationInput in = baseRun();
    in.points = {point("Депо", 8, 0, false, 0), point("Депо", 9, 0, false, 0), point("B", 12, 0, true, kFar)};
    in.minStopSeconds = 60;
    in.positions = {
        pos(at(8, 0), 0, 0, 0, 1),                                 // A on time: first judged
        pos(at(8, 20), 0, 0, 1, 2), pos(at(8, 40), 0, 1, 1, 3),    // standing inside the layover
        pos(at(10, 0), kFar / 2, 0, 1, 4), pos(at(10, 30), kFar / 2, 1, 1, 5),  // a 30-minute stop
        pos(at(11, 0), kFar / 2, 0, 1, 6), pos(at(11, 0, 30), kFar / 2, 1, 1, 7),  // 30 s: too short
        pos(at(12, 1), kFar, 20, 0, 8),                           // B on time: last judged
        pos(at(13, 0), 5 * kFar, 20, 0, 9),                        // after the last judged position
    };
    in.fuel = {pos(at(7, 30), 0, 900), pos(at(8, 0), 0, 800), pos(at(12, 0), 0, 500), pos(at(13, 0), 0, 100)};
    const RunEvaluation e = evaluateRun(in, RunCounting::SingleRun);
    EXPECT_EQ(e.run.points[0].status, SchedOnTime);
    EXPECT_EQ(e.run.points[1].status, SchedMissed);
    EXPECT_EQ(e.run.points[2].status, SchedOnTime);
    EXPECT_NEAR(e.layovers, 60 * kMinute, 1e-9);
    EXPECT_NEAR(e.stops, 30 * kMinute, 1e-9);
    EXPECT_NEAR(e.mileageKm, 1.11, 0.01);  // from A to B only
    EXPECT_EQ(e.fuelStart, 80);
    EXPECT_EQ(e.fuelEnd, 50);
    EXPECT_DOUBLE_EQ(e.departure, at(8, 0));
    EXPECT_DOUBLE_EQ(e.arrival, at(12, 1));
    EXPECT_NEAR(e.onLine, e.arrival - e.departure - e.layovers - e.stops, 1e-12);
    EXPECT_NEAR(e.onDuty, in.run.stop - in.run.start - e.layovers, 1e-12);

}

TEST(RunEvaluation, ARunWithoutPositionsKeepsItsLayoversInTheTimeOnDuty)
{
    RunEvaluationInput in = baseRun();
    in.points = {point("Депо", 8, 0, false), point("Депо", 9, 0, true)};
    const RunEvaluation e = evaluateRun(in, RunCounting::CheckedRuns);
    EXPECT_EQ(e.mileageKm, 0);
    EXPECT_EQ(e.fuelStart, 0);
    EXPECT_EQ(e.fuelEnd, 0);
    const QStringList row = checkedRunRow(3, in, e);
    EXPECT_EQ(row, (QStringList{"3", "А123ВС", "Маршрут 1", "00:00:00", "00:00:00", "0", "1/0",
                                SecToLen2(in.run.stop - in.run.start - 60 * kMinute), SecToLen2(-60 * kMinute),
                                "25/0", "0/0"}));
}

TEST(RunEvaluation, LabelsAndHeaderLines)
{
    RunEvaluationInput in = baseRun();
    in.positions = {pos(at(8, 0)), pos(at(12, 0), kFar)};
    const RunEvaluation e = evaluateRun(in, RunCounting::SingleRun);
    const QStringList l = runLabels(in, e);
    EXPECT_EQ(l[0], QStringLiteral("А123ВС"));
    EXPECT_EQ(l[1], QStringLiteral("Маршрут 1"));
    EXPECT_EQ(l[2], QStringLiteral("1.11"));
    EXPECT_EQ(l[3], QStringLiteral("05-03-2024 08:00:00"));
    EXPECT_EQ(l[4], QStringLiteral("05-03-2024 12:00:00"));
    EXPECT_EQ(l[5], SecToLen(4.0 / 24));
    EXPECT_EQ(l[6], QStringLiteral("4 / 1"));
    EXPECT_EQ(l[7], QStringLiteral("0.33"));  // 30 l / 100 km over 1.11 km
    EXPECT_EQ(l[11], QStringLiteral("25"));
    const QStringList h = runHeaderLines(l);
    ASSERT_EQ(h.size(), 13);
    EXPECT_EQ(h[0], QStringLiteral("Гос.номер авто: А123ВС"));
    EXPECT_EQ(h[3], QStringLiteral("Кол-во рейсов (план/факт): 4 / 1"));
    EXPECT_EQ(h[4], QStringLiteral("Время выезда: 05-03-2024 08:00:00"));
    EXPECT_EQ(h[8], QStringLiteral("Расход топлива план.(л): 25"));
    EXPECT_EQ(h[12], QString());
    EXPECT_EQ(resetRunLabels()[6], QStringLiteral("0 / 0"));
    // A missed point's row.
    EXPECT_EQ(runPointRows(e)[2], (QStringList{"C", "18:00:00", "---", "Точка не пройдена!"}));
}

// A run whose schedule lost its points, or whose object is gone, is
// evaluated without a throw from what is left.
TEST(RunEvaluation, WhatIsLeftOfADeletedScheduleOrObject)
{
    RunEvaluationInput in = baseRun();
    in.points.clear();
    in.gosNumber.clear();
    in.positions = {pos(at(8, 0))};
    const RunEvaluation e = evaluateRun(in, RunCounting::SingleRun);
    EXPECT_TRUE(e.run.points.isEmpty());
    EXPECT_EQ(e.plannedTrips, 0);
    EXPECT_EQ(runLabels(in, e)[0], QString());
}

}  // namespace
}  // namespace corvane
