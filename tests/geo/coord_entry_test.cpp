// Coordinate entry in three notations: the position a page gives, the
// hemispheres' signs, the other pages rewritten, a text that is not a number.
#include "geo/coord_entry.h"
#include "shell/numtext.h"

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// Fills a CoordPages with texts, has one of fromPage1, fromPage2 or fromPage3 read it, and checks
// both the signed result and the texts that call wrote back into the same object. Fields a case
// leaves alone keep their start values, so a case that sets only a latitude still yields a full
// position. The helper turns a rewritten text back into a number, so most checks compare values
// rather than formatting.
double num(const QString& s)
{
    return parseDouble(s);
}

TEST(CoordEntry, PagesGiveThePositionAndRewriteTheOthers)
{
    struct Case {
        const char* what;
        int page;
        CoordPages in;
        double lon, lat;  // expected signed position
        // page 1 latitude, page 2 latitude (degrees, minutes, seconds)
        double p1deg, p1min, p2deg, p2min, p2sec;
    };
    std::vector<Case> cases;
    {
        CoordPages p;
        p.edLat3 = QStringLiteral("40.25");
        p.edLon3 = QStringLiteral("30.5");
        cases.push_back({"decimal 40.25 N", 3, p, 30.5, 40.25, 40, 15, 40, 15, 0});
    }
    {
        CoordPages p;
        p.edLat11 = QStringLiteral("40");
        p.edLat12 = QStringLiteral("15");
        p.cbLat1 = 1;  // S
        p.edLon11 = QStringLiteral("30");
        p.edLon12 = QStringLiteral("30");
        // The boxes count opposite ways: index 1 negates a latitude, but index 0 negates a
        // longitude.
        p.cbLon1 = 0;  // W
        cases.push_back({"S and W negative, digits positive", 1, p, -30.5, -40.25, 40, 15, 40, 15, 0});
    }
    {
        CoordPages p;
        p.edLat11 = QStringLiteral("55");
        p.edLat12 = QStringLiteral("9.5");
        // The longitude comes from the start texts, 59 degrees 40.741 minutes.
        cases.push_back({"9.5 minutes", 1, p, 59 + 40.741 / 60, okr(55 + 9.5 / 60), 55, 9.5, 55, 9, 30});
    }
    {
        CoordPages p;
        p.edLat21 = QStringLiteral("55");
        p.edLat22 = QStringLiteral("9");
        p.edLat23 = QStringLiteral("30");
        p.cbLat2 = 1;
        cases.push_back({"d-m-s page", 2, p, okr(59 + 40.0 / 60 + 44.46 / 3600), -okr(55 + 9.5 / 60), 55, 9.5, 55, 9, 30});
    }
    for (Case& c : cases) {
        // The call rewrites its argument, so it works on a copy and c.in stays available for
        // comparing the boxes below.
        CoordPages p = c.in;
        const CoordEntryResult r = c.page == 1 ? fromPage1(p) : c.page == 2 ? fromPage2(p) : fromPage3(p);
        ASSERT_TRUE(r.complete()) << c.what;
        EXPECT_NEAR(*r.lon, okr(c.lon), 1e-9) << c.what;
        EXPECT_NEAR(*r.lat, c.lat, 1e-9) << c.what;
        if (c.page != 1) {
            EXPECT_NEAR(num(p.edLat11), c.p1deg, 1e-9) << c.what;
            EXPECT_NEAR(num(p.edLat12), c.p1min, 1e-4) << c.what;
        }
        if (c.page != 2) {
            EXPECT_EQ(num(p.edLat21), c.p2deg) << c.what;
            EXPECT_EQ(num(p.edLat22), c.p2min) << c.what;
            // The seconds must come from the uncut entry: 55.158333, the cut latitude, would give
            // 29.9988 instead of 30 and miss this tolerance.
            EXPECT_NEAR(num(p.edLat23), c.p2sec, 1e-4) << c.what;
        }
        if (c.page != 3) {
            EXPECT_FALSE(p.edLat3.startsWith(QLatin1Char('-'))) << c.what;
            // The decimal page, by contrast, shows the cut value: an uncut 55.1583333 would be off
            // by about 3e-7.
            EXPECT_NEAR(num(p.edLat3), std::fabs(c.lat), 1e-9) << c.what;
        }
        // The hemisphere boxes of the other pages stay as they were.
        EXPECT_EQ(p.cbLat3, c.in.cbLat3) << c.what;
        EXPECT_EQ(p.cbLat2, c.in.cbLat2) << c.what;
    }
}

TEST(CoordEntry, TheStartTextsAgree)
{
    CoordPages p;
    const CoordEntryResult r = fromPage3(p);
    ASSERT_TRUE(r.complete());
    EXPECT_DOUBLE_EQ(*r.lat, 55.151333);
    EXPECT_EQ(p.edLat21, QStringLiteral("55"));
    EXPECT_EQ(p.edLat22, QStringLiteral("9"));
    // 0.151333 degrees is 9.07998 minutes, and 0.07998 minutes is 4.7988 seconds, hence the wider
    // tolerance around 4.8.
    EXPECT_NEAR(num(p.edLat23), 4.8, 2e-3);
    EXPECT_NEAR(num(p.edLat12), 9.07998, 1e-6);
}

TEST(CoordEntry, ATextThatIsNotANumberStopsWhereItIsRead)
{
    {
        CoordPages p;
        p.edLat3 = QStringLiteral("abc");
        const CoordPages before = p;
        const CoordEntryResult r = fromPage3(p);
        EXPECT_FALSE(r.complete());
        ASSERT_TRUE(r.lon) << "the longitude was read before the latitude";
        EXPECT_DOUBLE_EQ(*r.lon, 59.679017);
        EXPECT_FALSE(r.lat);
        EXPECT_EQ(p.edLat11, before.edLat11) << "no page is rewritten";
        EXPECT_EQ(p.edLat21, before.edLat21);
    }
    {
        CoordPages p;
        // Only a longitude text is spoilt, yet the latitude stays empty too, because reading ends
        // at the first failure.
        p.edLon12 = QString();
        const CoordEntryResult r = fromPage1(p);
        EXPECT_FALSE(r.lon);
        EXPECT_FALSE(r.lat);
    }
    {
        CoordPages p;
        // A decimal comma is refused, not read as 1.5.
        p.edLon23 = QStringLiteral("1,5");
        EXPECT_FALSE(fromPage2(p).lon);
    }
}

TEST(CoordEntry, ValuesAreCutToSixDecimalsTowardZero)
{
    CoordPages p;
    p.edLat3 = QStringLiteral("10.1234569");
    // Rounding would give 21 here and 10.123457 above, so both inputs tell cutting from rounding.
    p.edLon3 = QStringLiteral("20.9999999");
    const CoordEntryResult r = fromPage3(p);
    ASSERT_TRUE(r.complete());
    EXPECT_DOUBLE_EQ(*r.lat, 10.123456);
    EXPECT_DOUBLE_EQ(*r.lon, 20.999999);
}

}  // namespace
}  // namespace corvane
