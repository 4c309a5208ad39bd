// The movement report's event table and the order of its event list.
#include "analysis/report1_table.h"
#include "monitor/point_order.h"
#include "shell/geo_math.h"
#include "tests/monitor/track_fixture.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <cmath>

namespace corvane {
namespace CORVANE_TU {

using test::at;

struct Ev {
    qint64 sec = 0;
    int code = 255;
    double lon = 37.0;
    QString name;         // a place's name (flag 1); empty: none
    double minutes = 0;   // standstills: duration
    int starter = 0;
};

// The event list newest first from events given oldest first.
TrackPoints events(const std::vector<Ev>& oldestFirst)
{
    TrackPoints e;
    for (auto it = oldestFirst.rbegin(); it != oldestFirst.rend(); ++it) {
        TrackPoint p;
        p.t = at(it->sec);
        p.lon = it->lon;
        p.lat = 55.0;
        p.message = quint8(it->code);
        p.starter = quint8(it->starter);
        p.named = it->name.isEmpty() ? 0 : 1;
        if (p.isStandstill())
            p.lcontr = it->minutes / 1440.0;
        if (it->name.isEmpty())
            p.place = p.isStandstill() ? 0 : TrackPoint::kCoordinatesPlace;
        else
            e.setContr(p, it->name);
        e.push_back(p);
    }
    return e;
}

QStringList names(const Report1Table& t)
{
    QStringList out;
    for (const rep1Row& r : t.rows)
        out << r.name;
    return out;
}

// A route: the shift start at A, two plain points, a stop, a control
// point B, a parking, three more plain points.
std::vector<Ev> route()
{
    return {
        {.sec = 0, .lon = 37.00, .name = QStringLiteral("A")},
        {.sec = 60, .lon = 37.01},
        {.sec = 120, .lon = 37.02},
        {.sec = 150, .code = 253, .lon = 37.02, .minutes = 1},
        {.sec = 240, .lon = 37.03, .name = QStringLiteral("B")},
        {.sec = 300, .code = 254, .lon = 37.03, .minutes = 10},
        {.sec = 960, .lon = 37.04},
        {.sec = 1020, .lon = 37.05},
        {.sec = 1080, .lon = 37.06},
    };
}

TEST(Report1Table, WithTheDefaultsNoPlainPointShows)
{
    const TrackPoints e = events(route());
    const Report1Table t = report1Table(e, 100, e.size() - 1, {}, 1);
    // The shift start stands at the oldest position, which is also a row
    // of its own.
    ASSERT_EQ(t.rows.size(), 5u);
    EXPECT_EQ(t.rows[0].state, Rep1State::ShiftStart);
    EXPECT_EQ(t.rows[1].state, Rep1State::ControlPoint);
    EXPECT_EQ(t.rows[2].state, Rep1State::Stop);
    EXPECT_EQ(t.rows[3].state, Rep1State::ControlPoint);
    EXPECT_EQ(t.rows[4].state, Rep1State::Parking);
    EXPECT_EQ(names(t), (QStringList{QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("Остановка"),
                                     QStringLiteral("B"), QStringLiteral("Стоянка")}));
}

TEST(Report1Table, BlocksFoldARunOfPointsIntoOneMovementRow)
{
    std::vector<Ev> r = {{.sec = 0, .name = QStringLiteral("A")}};
    for (int i = 1; i <= 5; ++i)
        r.push_back({.sec = 60 * i, .lon = 37.0 + 0.01 * i});
    const TrackPoints e = events(r);
    const Report1Table t =
        report1Table(e, 100, e.size() - 1, {.chRunControl = false, .chBlock = true}, 1);
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(t.rows[1].state, Rep1State::ControlPoint);
    const rep1Row& block = t.rows[2];
    EXPECT_EQ(block.state, Rep1State::Point);
    EXPECT_EQ(block.name, QStringLiteral("Движение"));
    EXPECT_DOUBLE_EQ(block.start, at(60));
    EXPECT_DOUBLE_EQ(block.end, at(300));
    EXPECT_NEAR(block.duration, 240.0 / 86400, 1e-9);
    // Without blocks the five points are five rows.
    EXPECT_EQ(report1Table(e, 100, e.size() - 1, {.chRunControl = false}, 1).rows.size(), 7u);
}

TEST(Report1Table, AStopRightAfterTheShiftStartIsHidden)
{
    // The object stood at the period's start: the oldest event is a stop,
    // which becomes the shift start, and its own row is not shown.
    const TrackPoints e = events({{.sec = 0, .code = 253, .minutes = 1},
                                  {.sec = 120, .lon = 37.1, .name = QStringLiteral("B")},
                                  {.sec = 200, .code = 253, .lon = 37.1, .minutes = 1}});
    const Report1Table t = report1Table(e, 100, e.size() - 2, {}, 1);
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(t.rows[0].state, Rep1State::ShiftStart);
    EXPECT_EQ(t.rows[1].name, QStringLiteral("B"));
    EXPECT_EQ(t.rows[2].state, Rep1State::Stop);
    // The shift start shows the moment of the oldest position with the
    // ignition on.
    EXPECT_DOUBLE_EQ(t.rows[0].start, at(120));
}

TEST(Report1Table, StopsAndParkingsAreNumberedTogether)
{
    const TrackPoints e = events({{.sec = 0, .name = QStringLiteral("A")},
                                  {.sec = 60, .lon = 37.01, .name = QStringLiteral("B")},
                                  {.sec = 100, .code = 254, .minutes = 30},
                                  {.sec = 2000, .code = 253, .minutes = 1},
                                  {.sec = 2100, .code = 253, .minutes = 1}});
    const ReportGrid g = report1Grid(report1Table(e, 100, e.size() - 1, {}, 1).rows, {}, false);
    ASSERT_EQ(g.rowCount(), 7);
    EXPECT_EQ(g.cell(4, 0), QStringLiteral("Стоянка (1)"));
    EXPECT_EQ(g.cell(5, 0), QStringLiteral("Остановка (2)"));
    EXPECT_EQ(g.cell(6, 0), QStringLiteral("Остановка (3)"));
    EXPECT_EQ(g.cell(0, 0), QStringLiteral("Сообщение"));
}

TEST(Report1Table, NoDistancePassesTheMileageAndTheLastRowShowsIt)
{
    const TrackPoints e = events(route());
    // The straight-line legs add up to more than a mileage of 2 km.
    const double m = 2.0;
    const Report1Table t = report1Table(e, m, e.size() - 1, {.chRunControl = false}, 1);
    for (const rep1Row& r : t.rows)
        EXPECT_LE(r.mileage, m) << r.name.toStdString();
    EXPECT_DOUBLE_EQ(t.rows.back().mileage, m);
    EXPECT_DOUBLE_EQ(t.rows.front().mileage, 0);
    // A stop takes the distance of the row before it.
    for (size_t i = 1; i < t.rows.size(); ++i)
        if (t.rows[i].isStandstill())
            EXPECT_DOUBLE_EQ(t.rows[i].mileage, t.rows[i - 1].mileage);
    // The grid writes it cut to two decimals, with "км".
    const ReportGrid g = report1Grid(t.rows, {}, false);
    EXPECT_EQ(g.cell(g.rowCount() - 1, 2), QStringLiteral("2км"));
}

TEST(Report1Table, OnlyNamedStandstillsStayWithOnlyControl)
{
    // "NEW STATION" holds N, S, E and W but is a place's name.
    const TrackPoints e = events({{.sec = 0, .name = QStringLiteral("A")},
                                  {.sec = 60, .lon = 37.01, .name = QStringLiteral("B")},
                                  {.sec = 100, .code = 253, .name = QStringLiteral("NEW STATION"), .minutes = 1},
                                  {.sec = 300, .code = 253, .minutes = 1},
                                  {.sec = 500, .lon = 37.02},
                                  {.sec = 600, .code = 254, .minutes = 30}});
    TrackPoints coords = e;
    // The parking stands where no place is: its name is its coordinates.
    coords.records().front().place = TrackPoint::kCoordinatesPlace;
    const Report1Table t = report1Table(coords, 100, coords.size() - 1, {.chStopControl = true}, 1);
    EXPECT_EQ(names(t), (QStringList{QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("B"),
                                     QStringLiteral("NEW STATION"), QStringLiteral("Остановка")}));
}

TEST(Report1Table, AControlPointPassedThreeTimesIsOneChoice)
{
    const TrackPoints e = events({{.sec = 0, .name = QStringLiteral("Карьер")},
                                  {.sec = 600, .lon = 37.1, .name = QStringLiteral("Завод")},
                                  {.sec = 1200, .name = QStringLiteral("Карьер")},
                                  {.sec = 1800, .lon = 37.1, .name = QStringLiteral("Завод")},
                                  {.sec = 2400, .name = QStringLiteral("Карьер")}});
    const Report1Table t = report1Table(e, 100, e.size() - 1, {}, 1);
    EXPECT_EQ(t.controlPoints, (QStringList{QStringLiteral("Завод"), QStringLiteral("Карьер")}));
    int passes = 0;
    for (const rep1Row& r : t.rows)
        passes += r.state == Rep1State::ControlPoint && r.name == QStringLiteral("Карьер");
    EXPECT_EQ(passes, 3);
    // One distinct control point gives no choice.
    const TrackPoints one = events({{.sec = 0, .name = QStringLiteral("A")}, {.sec = 60, .name = QStringLiteral("A")}});
    EXPECT_TRUE(report1Table(one, 100, one.size() - 1, {}, 1).controlPoints.isEmpty());
}

TEST(Report1Table, TimesCarryTheDateOnlyOverSeveralDays)
{
    const TrackPoints e = events({{.sec = 3600, .name = QStringLiteral("A")}, {.sec = 7200, .name = QStringLiteral("B")}});
    const std::vector<rep1Row> rows = report1Table(e, 1, e.size() - 1, {}, 1).rows;
    EXPECT_EQ(report1Grid(rows, {}, false).cell(3, 3), QStringLiteral("02:00:00"));
    EXPECT_EQ(report1Grid(rows, {}, true).cell(3, 3), QStringLiteral("05-03-2024 02:00:00"));
    // tzOffset -3 h shows them three hours later.
    EXPECT_EQ(report1Grid(rows, {-3.0 / 24, false, 0}, false).cell(3, 3), QStringLiteral("05:00:00"));
}

// The ordering passes as first written: a sort, then neighbour swaps
// repeated until a pass changes nothing.
void literalOrder(std::vector<TrackPoint>& e)
{
    std::stable_sort(e.begin(), e.end(), [](const TrackPoint& a, const TrackPoint& b) { return a.t > b.t; });
    const auto t6 = [](double x) { return std::trunc(x * 1000000.0); };
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = 1; i < e.size(); ++i)
            if (t6(e[i - 1].t) == t6(e[i].t) && e[i - 1].message > e[i].message) {
                std::swap(e[i - 1], e[i]);
                changed = true;
            }
    }
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = 1; i < e.size(); ++i)
            if (t6(e[i - 1].t) < t6(e[i].t + e[i].lcontr) && e[i - 1].message > e[i].message) {
                std::swap(e[i - 1], e[i]);
                changed = true;
            }
    }
}

TEST(Report1Order, TheFastOrderEqualsTheLiteralPasses)
{
    QRandomGenerator rng(47);
    const int codes[] = {255, 255, 255, 255, 254, 253, 121, 122, 106, 118, 5};
    for (int round = 0; round < 300; ++round) {
        std::vector<TrackPoint> e;
        const int n = 1 + int(rng.bounded(60));
        for (int i = 0; i < n; ++i) {
            TrackPoint p;
            // Moments on a coarse grid so that equal moments are common.
            p.t = at(qint64(rng.bounded(40)) * 30);
            p.message = quint8(codes[rng.bounded(int(std::size(codes)))]);
            p.lcontr = p.isStandstill() ? double(rng.bounded(20)) * 30 / 86400 : 0;
            p.speed = i;  // tells the records apart
            e.push_back(p);
        }
        std::vector<TrackPoint> fast = e;
        order_points(fast);
        std::vector<TrackPoint> slow = e;
        literalOrder(slow);
        ASSERT_EQ(fast.size(), slow.size());
        for (size_t i = 0; i < fast.size(); ++i)
            ASSERT_EQ(fast[i].speed, slow[i].speed) << "round " << round << " index " << i;
    }
}

}  // namespace
}  // namespace corvane
