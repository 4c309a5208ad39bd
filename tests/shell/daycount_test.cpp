/*
 * Checks the day count, a double whose whole part is the days since 30 December 1899 and whose
 * fraction is the time of day, against Unix seconds, calendar fields, plain seconds, texts and
 * QDateTime. Before the start day the fraction still counts forwards within the day, so -1.25 is
 * 29 December at 06:00. Encoding an impossible date or time throws ConvertError, while a count
 * that cannot be decoded gives a false, zero, empty or invalid result. Rounding differs between
 * functions, and several cases exist to pin that down.
 */
#include "shell/daycount.h"
#include "tests/shell/qt_print.h"

#include <cmath>

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

TEST(DayCount, UnixSeconds)
{
    // Day 25569 is 1 January 1970, so 25569.5 is half of 86400 seconds. The last two rows show
    // rounding to the nearest second: 0.4 goes down to 0 and 0.6 up to 1.
    const std::pair<double, qint64> cases[] = {
        {25569.0, 0},
        {25569.5, 43200},
        {25570.0, 86400},
        {25568.0, -86400},
        {0.0, -2209161600LL},
        // 2038-01-19 03:14:08 and later no longer fit 32 bits.
        {50424.134814814814, 2147483648LL},
        {73051.0, 4102444800LL},  // 2100-01-01
        {25569.0 + 0.4 / 86400, 0},
        {25569.0 + 0.6 / 86400, 1},
    };
    for (const auto& [t, unix] : cases)
        EXPECT_EQ(DateTimeToUnix(t), unix) << t;
    EXPECT_EQ(UnixToDateTime(86400), 25570.0);
    EXPECT_EQ(UnixToDateTime(0), 25569.0);
    EXPECT_EQ(UnixToDateTime(4102444800LL), 73051.0);
    // Most seconds have no exact day fraction in a double, and the rounding on the way back
    // restores them. The largest value is the last second of the year 9999.
    for (qint64 n : {0LL, 1LL, 1363000000LL, 2147483648LL, -1LL, 253402300799LL})
        EXPECT_EQ(DateTimeToUnix(UnixToDateTime(n)), n) << n;
    // The result for NaN equals that for the start of 1970, so a caller cannot tell them apart.
    EXPECT_EQ(DateTimeToUnix(std::nan("")), 0);
}

TEST(DayCount, EncodeAndDecode)
{
    struct Case {
        int y, m, d;
        double days;
    };
    const Case cases[] = {
        {1899, 12, 30, 0}, {1900, 1, 1, 2},      {1970, 1, 1, 25569},
        {2013, 3, 5, 41338}, {2000, 2, 29, 36585}, {1899, 12, 29, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.days) << c.y << "-" << c.m << "-" << c.d;
        int y, m, d;
        // The time lies beyond the whole part, on the far side for negative days.
        ASSERT_TRUE(DecodeDate(c.days < 0 ? c.days - 0.75 : c.days + 0.75, y, m, d));
        // Packs the three fields into one number, 20130305 for 5 March 2013, so a single check
        // covers them.
        EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
    }
    // 2013 is not a leap year, while 29 February 2000 is accepted in the table above.
    EXPECT_THROW(EncodeDate(2013, 2, 29), ConvertError);
    EXPECT_THROW(EncodeDate(2013, 13, 1), ConvertError);
    EXPECT_THROW(EncodeDate(0, 1, 1), ConvertError);
    EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
    // Hours end at 23: midnight at the end of a day is not accepted as 24:00.
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), ConvertError);
    EXPECT_THROW(EncodeTime(1, 60, 0, 0), ConvertError);

    int y, m, d;
    EXPECT_FALSE(DecodeDate(std::nan(""), y, m, d));
    EXPECT_FALSE(DecodeDate(1e10, y, m, d));
    // The variables were not initialised, so this shows that a failed decode still sets the year,
    // to 0.
    EXPECT_EQ(y, 0);
}

TEST(DayCount, DecodeTimeRoundsToTheMillisecondFirst)
{
    struct Case {
        double t;
        int h, m, s, ms;
    };
    // The first row lies a tiny step before noon. Splitting it without rounding first would give
    // 11:59:59.999.
    const Case cases[] = {
        {0.5 - 1e-12, 12, 0, 0, 0},
        {0.5, 12, 0, 0, 0},
        {0.25, 6, 0, 0, 0},
        {41338.0 + (3 * 3600 + 5 * 60 + 9) / 86400.0, 3, 5, 9, 0},
        {(1000.0 * 86399 + 999) / 86400000, 23, 59, 59, 999},
        {0.5 + 0.4 / 86400000, 12, 0, 0, 0},
        {0.5 + 0.6 / 86400000, 12, 0, 0, 1},
        {0.99999999999, 0, 0, 0, 0},  // rounds into the next day
        {-1.25, 6, 0, 0, 0},          // 29 December 1899, 06:00
    };
    for (const Case& c : cases) {
        int h, m, s, ms;
        DecodeTime(c.t, h, m, s, ms);
        // The extra parentheses keep the macro from splitting its arguments at the commas inside
        // the braces.
        EXPECT_EQ((QList<int>{h, m, s, ms}), (QList<int>{c.h, c.m, c.s, c.ms})) << c.t;
    }
    int y, mo, d;
    // The date has to round in the same way as the time. Otherwise this moment would be read as
    // 00:00 on the 30th, a whole day early.
    ASSERT_TRUE(DecodeDate(0.99999999999, y, mo, d));
    EXPECT_EQ(d, 31);  // the day the rounded time falls on
}

TEST(DayCount, SecondsAndDayCounts)
{
    EXPECT_EQ(SecondToTime(0), 0.0);
    EXPECT_EQ(SecondToTime(43200), 0.5);
    EXPECT_EQ(SecondToTime(86400 * 2 + 21600), 2.25);
    // The largest 32-bit value is 49710 days of 86400 seconds and 23295 seconds more; taken as
    // signed it would turn negative.
    EXPECT_EQ(SecondToTime(4294967295U), 49710.0 + 23295.0 / 86400);

    // Whole days count too: 2.25 is 2 * 86400 + 21600 = 194400. The value is rounded to the
    // millisecond and then cut to seconds, so 3723.999 seconds stay 3723, while the last row
    // reaches the full day.
    const std::pair<double, qint64> cases[] = {
        {0.0, 0},
        {0.5, 43200},
        {2.25, 194400},
        {SecondToTime(3723), 3723},
        {(3723.999) / 86400, 3723},  // milliseconds dropped
        {41338.5, 41338LL * 86400 + 43200},  // beyond 32 bits
        {0.99999999999, 86400},
    };
    for (const auto& [t, seconds] : cases)
        EXPECT_EQ(timetosec(t), seconds) << t;
    // A second is rarely an exact fraction of a day. Without the millisecond rounding some of
    // these could come back one too small.
    for (quint32 n : {1U, 59U, 3599U, 86399U, 86401U, 1000000U})
        EXPECT_EQ(timetosec(SecondToTime(n)), n) << n;
}

TEST(DayCount, DateTexts)
{
    // Carries a time of 18:00, which must not affect the date texts.
    const double march5 = EncodeDate(2013, 3, 5) + 0.75;
    EXPECT_EQ(dec_date(march5), QStringLiteral("2013-03-05"));
    EXPECT_EQ(Monthstr(march5), QStringLiteral("05-мар-13"));
    EXPECT_EQ(dec_date(EncodeDate(1999, 12, 31)), QStringLiteral("1999-12-31"));
    // The year is cut to two digits and zeros are kept, so 2000 is written as 00.
    EXPECT_EQ(Monthstr(EncodeDate(2000, 1, 9)), QStringLiteral("09-янв-00"));
    EXPECT_EQ(Monthstr(EncodeDate(2021, 12, 25)), QStringLiteral("25-дек-21"));
    EXPECT_EQ(dec_date(std::nan("")), QString());
    EXPECT_EQ(Monthstr(1e12), QString());

    const char16_t* names[] = {u"янв", u"фев", u"мар", u"апр", u"май", u"июн",
                               u"июл", u"авг", u"сен", u"окт", u"ноя", u"дек"};
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(monthShortName(m), QString::fromUtf16(names[m - 1]));
    // Months run from 1 to 12, and the numbers on either side give an empty name.
    EXPECT_EQ(monthShortName(0), QString());
    EXPECT_EQ(monthShortName(13), QString());
}

TEST(DayCount, QDateTimeConversionsKeepTheFields)
{
    const QDateTime utc(QDate(2013, 3, 5), QTime(18, 30, 15, 250), Qt::UTC);
    const double t = toDayCount(utc);
    // Allows for the last bits of the double, as the expected sum may round differently from the
    // conversion.
    EXPECT_DOUBLE_EQ(t, 41338.0 + (18 * 3600 + 30 * 60 + 15.25) / 86400);
    EXPECT_EQ(fromDayCount(t), utc);
    EXPECT_EQ(fromDayCount(t).timeSpec(), Qt::UTC);

    // A local or offset date-time is read as it stands, without shifting.
    const QDateTime offset(QDate(2013, 3, 5), QTime(18, 30, 15, 250), Qt::OffsetFromUTC, 3 * 3600);
    // Shifting to UTC would read 15:30:15 and miss this value by 0.125 of a day.
    EXPECT_EQ(toDayCount(offset), t);

    const QDateTime before(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC);
    EXPECT_EQ(toDayCount(before), -1.25);
    EXPECT_EQ(fromDayCount(-1.25), before);

    // An invalid date-time becomes 0, which is also the count of 30 December 1899, so the invalid
    // state is lost on the way.
    EXPECT_EQ(toDayCount(QDateTime()), 0.0);
    EXPECT_FALSE(fromDayCount(std::nan("")).isValid());

    const double now = Now();
    const double expected = toDayCount(QDateTime::currentDateTime());
    // Both clocks read local time, one after the other; the five seconds allow for a slow run
    // between them.
    EXPECT_NEAR(now, expected, 5.0 / 86400);
}

}  // namespace
}  // namespace corvane
