// The search by radius: the closed-form box against the step-by-step
// search it replaces, strict bounds, radii of 0, text and 30000 km, and
// the result window.
#include "geo/settlement_search.h"
#include "geo/windows/tfmsearchds.h"
#include "shell/geo_math.h"
#include "tests/geo/settlements_fixture.h"

#include <QLineEdit>

#include <cmath>

namespace corvane {
namespace CORVANE_TU {

// The step-by-step search: a trial point moved 0.000001 degree at a time
// along the parallel (or the meridian) until it lies at least R away.
double steppedHalfSize(double lon, double lat, double radiusKm, bool alongParallel)
{
    // Moves one coordinate and keeps the other, so the result is the half width along the parallel
    // or the half height along the meridian.
    double trial = alongParallel ? lon : lat;
    double metres = 0;
    // Ends on the first step that reaches the radius, so the result lies at most 0.000001 degree
    // beyond the exact one. The steps add up: 100 km at latitude 80 is over 5 degrees of
    // longitude, some five million turns.
    while (metres < radiusKm * 1000) {
        trial += 0.000001;
        metres = 1000 * (alongParallel ? length_coords(lon, lat, trial, lat) : length_coords(lon, lat, lon, trial));
    }
    return std::abs(trial - (alongParallel ? lon : lat));
}

TEST(SettlementSearch, TheClosedFormBoxHoldsTheSteppedBoxAndExceedsItByAtMostOneStep)
{
    for (double radius : {0.1, 1.0, 10.0, 100.0}) {
        for (double lat : {0.0, 30.0, 55.0, 70.0, 80.0}) {
            const HalfSizes h = settlementHalfSizes(radius, lat);
            const double dLon = steppedHalfSize(37.5, lat, radius, true);
            const double dLat = steppedHalfSize(37.5, lat, radius, false);
            // The closed form may fall short of the stepped size by rounding alone (1e-7) and pass
            // it by no more than one step.
            EXPECT_GE(h.dLon, dLon - 1e-7) << radius << " km at " << lat;
            EXPECT_LE(h.dLon, dLon + 1e-6 + 1e-7) << radius << " km at " << lat;
            EXPECT_GE(h.dLat, dLat - 1e-7) << radius << " km at " << lat;
            EXPECT_LE(h.dLat, dLat + 1e-6 + 1e-7) << radius << " km at " << lat;
        }
    }
    const HalfSizes ten = settlementHalfSizes(10, 55);
    // A degree of latitude is about 111.2 km, so 10 km make 0.0899 degree; along the parallel this
    // is divided by cos 55, about 0.574, which gives 0.157.
    EXPECT_NEAR(ten.dLat, 0.0899, 0.0001);
    EXPECT_NEAR(ten.dLon, 0.157, 0.001);
    EXPECT_EQ(settlementHalfSizes(0, 55).dLon, 0);
    EXPECT_EQ(settlementHalfSizes(-5, 55).dLat, 0);
    // Farther than the parallel reaches: the whole circle of longitude.
    EXPECT_EQ(settlementHalfSizes(8000, 55).dLon, 180);
    // The edges are clamped to the map's limits and not laid at 37.5 plus or minus 180.
    const SettlementBox all = settlementBox(37.5, 55, 30000);
    EXPECT_EQ(all.lonMin, -180);
    EXPECT_EQ(all.lonMax, 180);
    EXPECT_EQ(all.latMin, -90);
    EXPECT_EQ(all.latMax, 90);
}

class SettlementRadius : public test::SettlementsFixture {
protected:
    // Names in the result tree's own order, groups left out.
    QStringList found()
    {
        QStringList out;
        TfmSearchDS* w = searchWindow;
        for (int n : w->browser->tree.order())
            if (w->browser->tree.isBookmark(n))
                out << w->browser->tree.node(n).text;
        return out;
    }
    void SetUp() override
    {
        test::SettlementsFixture::SetUp();
        if (HasFatalFailure())
            return;
        searchWindow = new TfmSearchDS(dir.get());
        dir->setDialogs(nullptr, nullptr, searchWindow);
    }
    TfmSearchDS* searchWindow = nullptr;
};

TEST_F(SettlementRadius, TheBoxIsStrictAndBadRadiiChangeNothing)
{
    // The search is centred on the map's point, which the window reads through curLon() and
    // curLat().
    lon = 37.5;
    lat = 55.0;
    settlement(QStringLiteral("Р"), QStringLiteral("Центр"), 37.5, 55.0);
    settlement(QStringLiteral("Р"), QStringLiteral("Рядом"), 37.55, 55.05);
    settlement(QStringLiteral("Р"), QStringLiteral("Далеко"), 38.5, 55.0);
    // The point exactly opposite the centre, about 20000 km away: nothing on Earth lies farther,
    // so a radius of 30000 has to find it.
    settlement(QStringLiteral("Дальний"), QStringLiteral("Антиподы"), -142.5, -55.0);
    // A box whose edge falls on a settlement: strict bounds leave it out.
    std::vector<SettlementRow> rows;
    // "Центр" lies on the western edge and "Далеко" on the eastern one, so only "Рядом" at 37.55
    // is inside.
    ASSERT_TRUE(readSettlementRows(db(), rows, nullptr, SettlementBox{37.5, 38.5, 54.0, 56.0}));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].city, QStringLiteral("Рядом"));

    dir->edRadius->setText(QStringLiteral("10"));
    ASSERT_TRUE(dir->btSearchClick());
    settleDir();
    EXPECT_EQ(found(), (QStringList{"Рядом", "Центр"})) << "ordered by region and name";

    dir->edRadius->setText(QStringLiteral("abc"));
    EXPECT_FALSE(dir->btSearchClick());
    settleDir();
    EXPECT_EQ(found(), (QStringList{"Рядом", "Центр"})) << "a text that is no number changes nothing";

    dir->edRadius->setText(QStringLiteral("0"));
    ASSERT_TRUE(dir->btSearchClick());
    settleDir();
    // Zero is a valid radius and the search runs, but a box without size holds nothing under
    // strict bounds, not even the settlement at its centre.
    EXPECT_TRUE(found().isEmpty());

    dir->edRadius->setText(QStringLiteral("30000"));
    ASSERT_TRUE(dir->btSearchClick());
    settleDir();
    EXPECT_EQ(found().size(), 4) << "the clamped box holds the whole world";
}

}  // namespace
}  // namespace corvane
