/*
 * Checks the conversion between stored moments and local wall time, both held as doubles that
 * count days, so that an hour is 1/24 and a second 1/86400. The tests build on each other: first
 * the switch moments of summer time, then the one-hour correction that depends on them, then the
 * whole way from stored to local and back. The last two tests check the zone offset that this
 * conversion takes, once for named zones and once for the TZ variable of the process. Offsets are
 * in days and negative to the east, so local time is the stored time minus the offset.
 */
#include "shell/local_time.h"
#include "tests/shell/qt_print.h"

#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

#include "shell/daycount.h"

namespace corvane {
namespace CORVANE_TU {

constexpr double kHour = 1.0 / 24;
constexpr double kSecond = 1.0 / 86400;

double at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, 0);
}

TEST(LocalTime, SummerTimeRunsFromTheLastSundayOfMarchToTheLastOfOctober)
{
    struct Case {
        int year;
        int marchDay;
        int octoberDay;
    };
    // 2013: 31 March is a Sunday; 2010: 31 October is a Sunday.
    const Case cases[] = {{2013, 31, 27}, {2010, 28, 31}, {2012, 25, 28}, {2021, 28, 31}};
    for (const Case& c : cases) {
        // The start is 02:00 and the end 03:00 of local time; both are compared exactly, so they
        // must come out as the very double that at() builds.
        EXPECT_EQ(summerTimeStart(c.year), at(c.year, 3, c.marchDay, 2)) << c.year;
        EXPECT_EQ(summerTimeEnd(c.year), at(c.year, 10, c.octoberDay, 3)) << c.year;
        const double start = summerTimeStart(c.year);
        const double end = summerTimeEnd(c.year);
        // Both ends are exclusive: 02:00:00 in March is still winter, one second later is summer,
        // and 03:00:00 in October is winter again.
        EXPECT_FALSE(isSummerTime(start)) << c.year;
        EXPECT_TRUE(isSummerTime(start + kSecond)) << c.year;
        EXPECT_TRUE(isSummerTime(end - kSecond)) << c.year;
        EXPECT_FALSE(isSummerTime(end)) << c.year;
        // A week earlier in March and a week later in October: no summer time.
        EXPECT_FALSE(isSummerTime(start - 7 + kHour)) << c.year;
        EXPECT_FALSE(isSummerTime(end + 7 - kHour)) << c.year;
    }
    EXPECT_TRUE(isSummerTime(at(2013, 7, 1, 12)));
    EXPECT_FALSE(isSummerTime(at(2013, 1, 15, 12)));
}

TEST(LocalTime, CorrectDate)
{
    const double january = at(2013, 1, 15, 10);
    const double july = at(2013, 7, 15, 10);
    struct Case {
        double t;
        double now;
        double correction;
    };
    // The correction is the summer state of t less that of now, in hours: July seen from January
    // gives +1, January seen from July gives -1, and equal states give 0.
    const Case cases[] = {
        {july, january, kHour},
        {january, july, -kHour},
        {july, july, 0},
        {january, january, 0},
        // now's state counts, not now's year: July of another year in July.
        {at(2009, 7, 1), july, 0},
        {at(2013, 3, 31, 2, 0, 1), january, kHour},
        {at(2013, 3, 31, 2), january, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(correct_date(c.t, true, c.now), c.correction) << c.t << " " << c.now;
        EXPECT_EQ(correct_date(c.t, false, c.now), 0.0);
    }
    // The third argument is left out here: with the flag false the result does not depend on now.
    EXPECT_EQ(correct_date(july, false), 0.0);
}

TEST(LocalTime, StoredToLocalAndBack)
{
    const double moscow = -180.0 / 1440;  // three hours east, no daylight time
    // Berlin's offset as taken in July, with the summer hour already in it: 60 + 60 minutes east.
    const double berlinSummer = -120.0 / 1440;
    const double january = at(2013, 1, 15, 10);
    const double july = at(2013, 7, 15, 10);
    struct Case {
        double stored;
        double tzOffset;
        bool seasonal;
        double now;
        double local;
    };
    const Case cases[] = {
        {at(2013, 3, 5, 12), moscow, false, july, at(2013, 3, 5, 15)},
        {at(2013, 3, 5, 22), moscow, false, july, at(2013, 3, 6, 1)},
        // Started in summer: winter moments show one hour less.
        {at(2013, 7, 5, 12), berlinSummer, true, july, at(2013, 7, 5, 14)},
        {at(2013, 1, 5, 12), berlinSummer, true, july, at(2013, 1, 5, 13)},
        // Started in winter (offset one hour): summer moments one hour more.
        {at(2013, 7, 5, 12), -60.0 / 1440, true, january, at(2013, 7, 5, 14)},
    };
    for (const Case& c : cases) {
        const double local = storedToLocal(c.stored, c.tzOffset, c.seasonal, c.now);
        // An hour has no exact binary fraction of a day, so sums may differ in the last bits; 1e-9
        // of a day is under a tenth of a millisecond.
        EXPECT_NEAR(local, c.local, 1e-9) << c.stored;
        EXPECT_NEAR(localToStored(local, c.tzOffset, c.seasonal, c.now), c.stored, 1e-9)
            << c.stored;
    }
}

TEST(LocalTime, LocalToStoredInvertsAroundTheSwitches)
{
    const double winterOffset = -60.0 / 1440;
    const double january = at(2013, 1, 15, 10);
    const double july = at(2013, 7, 15, 10);
    // Offset and now go in pairs by k: one hour with January, two hours with July, because the
    // offset already holds the summer state of now.
    const double tz[] = {winterOffset, winterOffset - kHour};
    const double nows[] = {january, july};
    for (int k = 0; k < 2; ++k) {
        for (double edge : {summerTimeStart(2013), summerTimeEnd(2013)}) {
            for (int minutes = -150; minutes <= 150; minutes += 10) {
                // Adding the offset undoes its subtraction in storedToLocal, so the steps run 150
                // minutes to either side of the switch and cover the skipped and the repeated
                // hour.
                const double stored = edge + tz[k] + minutes / 1440.0;
                const double local = storedToLocal(stored, tz[k], true, nows[k]);
                const double back = localToStored(local, tz[k], true, nows[k]);
                // Either the same moment or the other reading of a repeated hour.
                EXPECT_NEAR(storedToLocal(back, tz[k], true, nows[k]), local, 1e-9)
                    << k << " " << minutes;
            }
        }
    }
    // Far from a switch no local time is read two ways, so here the trip must give back the very
    // same moment.
    const double mid = at(2013, 5, 1, 12);
    EXPECT_NEAR(localToStored(storedToLocal(mid, winterOffset, true, january), winterOffset,
                              true, january),
                mid, 1e-9);
}

TEST(LocalTime, TzOffsetOfZones)
{
    const QDateTime january(QDate(2020, 1, 15), QTime(12, 0), Qt::UTC);
    const QDateTime july(QDate(2020, 7, 15), QTime(12, 0), Qt::UTC);
    struct Case {
        const char* zone;
        // Refers to january or july above, which must outlive the table.
        const QDateTime& at;
        bool seasonal;
        double offset;
    };
    const Case cases[] = {
        {"Europe/Moscow", january, true, -180.0 / 1440},
        {"Europe/Moscow", july, true, -180.0 / 1440},
        {"Asia/Kolkata", july, true, -330.0 / 1440},
        {"Pacific/Honolulu", july, true, 600.0 / 1440},
        {"UTC", july, true, 0},
        {"Europe/Berlin", january, true, -60.0 / 1440},
        {"Europe/Berlin", july, true, -60.0 / 1440 - kHour},
        {"Europe/Berlin", july, false, -60.0 / 1440},
        {"America/New_York", july, true, 300.0 / 1440 - kHour},
    };
    for (const Case& c : cases) {
        const QTimeZone zone(c.zone);
        // A zone unknown to the system's zone data ends the test here instead of showing up as a
        // wrong offset.
        ASSERT_TRUE(zone.isValid()) << c.zone;
        EXPECT_NEAR(tzOffsetOf(zone, c.at, c.seasonal), c.offset, 1e-12) << c.zone;
    }
}

TEST(LocalTime, SystemTzOffsetFollowsTheWorkstationZone)
{
    const QByteArray saved = qgetenv("TZ");
    // Asked separately, because qgetenv gives an empty array both for an empty TZ and for one that
    // is not set.
    const bool hadTz = qEnvironmentVariableIsSet("TZ");
    // Kolkata has no summer time, so the expected offset holds on whatever day the test runs.
    qputenv("TZ", "Asia/Kolkata");
    tzset();
    // Taken before TZ is put back and checked only afterwards, so that later tests in the process
    // find the original zone.
    const double offset = systemTzOffset(true);
    if (hadTz)
        qputenv("TZ", saved);
    else
        qunsetenv("TZ");
    tzset();
    EXPECT_NEAR(offset, -330.0 / 1440, 1e-12);
}

}  // namespace
}  // namespace corvane
