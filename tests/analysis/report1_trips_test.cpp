// Trips between two control points of the movement report.
#include "analysis/report1_trips.h"
#include "shell/daycount.h"

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// One stop for the case table: a point name and the mileage at which it was reached. Times are
// left out because rows() makes them up.
struct Visit {
    const char* name;
    double km;
};

// Gives each visit the ControlPoint state and a zero-length stay, ten minutes after the one
// before, so the first is at 00:10 and the second at 00:20.
std::vector<rep1Row> rows(const std::vector<Visit>& visits)
{
    std::vector<rep1Row> out;
    int minute = 0;
    for (const Visit& v : visits) {
        rep1Row r;
        r.state = Rep1State::ControlPoint;
        r.name = QString::fromUtf8(v.name);
        r.mileage = v.km;
        // The counter grows before the division by the 1440 minutes of a day, so no row falls on
        // midnight itself.
        r.start = r.end = EncodeDate(2024, 3, 1) + (minute += 10) / 1440.0;
        out.push_back(r);
    }
    return out;
}

TEST(Report1Trips, TheTableOfCases)
{
    struct Case {
        std::vector<Visit> visits;
        bool onePoint;
        // Expected trip lengths in km, in order, cut to two decimals and not rounded: 12.345 gives
        // 12.34.
        std::vector<double> trips;
    };
    const Case cases[] = {
        // The second A within 1 km is the same visit.
        {{{"A", 0}, {"A", 0.5}, {"B", 10}, {"A", 20}}, false, {10, 10}},
        {{{"A", 0}, {"B", 1.0}}, false, {1}},
        {{{"A", 0}, {"B", 0.999}}, false, {}},  // 0.99 after the cut
        {{{"A", 0}, {"A", 5}}, false, {}},
        {{{"A", 0}, {"A", 5}}, true, {5}},
        {{{"C", 0}, {"D", 5}}, false, {}},  // neither point
        // A standstill row bearing the name counts like the control point.
        {{{"A", 0}, {"x", 3}, {"B", 12.345}}, false, {12.34}},
    };
    for (const Case& c : cases) {
        const std::vector<Rep1Trip> t =
            report1Trips(rows(c.visits), QStringLiteral("A"), QStringLiteral("B"), c.onePoint, {});
        // Must be fatal, since the loop below indexes c.trips by the size of t.
        ASSERT_EQ(t.size(), c.trips.size()) << c.visits.size() << " visits, onePoint " << c.onePoint;
        for (size_t i = 0; i < t.size(); ++i)
            EXPECT_DOUBLE_EQ(t[i].km, c.trips[i]);
    }
}

TEST(Report1Trips, TheBlockOfLines)
{
    // The offset is in days and is subtracted: with -3 h the stored 00:10 is printed as 03:10.
    const std::vector<Rep1Trip> t = report1Trips(rows({{"A", 0}, {"B", 10}}), QStringLiteral("A"),
                                                 QStringLiteral("B"), false, {-3.0 / 24, false, 0});
    const QStringList l = report1TripLines(t, QStringLiteral("A"), QStringLiteral("B"));
    const QString stars(55, QLatin1Char('*'));
    const QString minus(55, QLatin1Char('-'));
    EXPECT_EQ(l, (QStringList{QString(), stars, QStringLiteral("Рейсы по контрольным точкам."),
                              QStringLiteral("Точка 1:\"A\""), QStringLiteral("Точка 2:\"B\""), minus,
                              QStringLiteral("\"A\" 01-03-2024 03:10:00 - \"B\" 01-03-2024 03:20:00 (10 km)"), minus,
                              QStringLiteral("Всего рейсов:1"), stars}));
    const QStringList none = report1TripLines({}, QStringLiteral("A"), QStringLiteral("B"));
    // The total stands just above the closing stars even with no trips. value() gives an empty
    // string for an index out of range, so a list that is too short fails here and does not crash.
    EXPECT_EQ(none.value(none.size() - 2), QStringLiteral("Всего рейсов:0"));
}

}  // namespace
}  // namespace corvane
